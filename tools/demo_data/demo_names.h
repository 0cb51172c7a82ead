#pragma once

#include <QRandomGenerator>
#include <QString>

// Pieces of plausible Pakistani member data, drawn from a seeded generator so
// that one seed always gives the same gym.
namespace DemoNames {

enum class Gender { Male, Female };

QString fullName(QRandomGenerator &rng, Gender gender);
// "03XX-XXXXXXX" with a real network code.
QString mobilePhone(QRandomGenerator &rng);
// "XXXXX-XXXXXXX-X"; the last digit is odd for men and even for women.
QString cnic(QRandomGenerator &rng, Gender gender);
QString memberNote(QRandomGenerator &rng);
// A random version-4 UUID in its 36-character form.
QString uuid(QRandomGenerator &rng);

} // namespace DemoNames

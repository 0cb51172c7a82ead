#pragma once

#include <QString>

struct Member;
class QWidget;

// The fee reminder over WhatsApp, as the profile, the due list and the
// notification center send it. A member counts as reminded only once the
// chat link was handed to the system: when it was not (no usable phone
// number, nothing to open the link), a red bar says so and nothing is marked.
namespace FeeReminder {

// Composes the reminder from the templates, opens it and marks the member
// reminded. True when it was sent. Throws DatabaseError when a template
// cannot be read or the mark cannot be written.
bool send(QWidget *anyWidgetInWindow, const Member &member, const QString &gymName);

// "Could not open WhatsApp for NAME (phone) — the reminder was not sent."
QString notSentText(const Member &member, const QString &what = QStringLiteral("reminder"));

} // namespace FeeReminder

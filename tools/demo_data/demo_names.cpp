/*
 * Composes names, phone numbers, identity numbers, notes and UUIDs by picking from constant tables
 * and filling in random digits. The generator passed in by reference is the only source of chance,
 * and each call advances it; nothing else is kept between calls. The order and number of calls
 * therefore shape later values, as does the length of a table. Results are not checked against
 * earlier ones, so duplicates can occur.
 */
#include "demo_names.h"

#include <QByteArray>
#include <QUuid>

#include <array>
#include <iterator>

namespace {

// The array size is deduced from the entries and pick() reads it, so a name can be added here
// alone, though that changes what a given seed produces.
constexpr std::array kMaleFirst{
    "Muhammad", "Ahmed",    "Ali",    "Hassan",  "Hussain", "Usman",  "Bilal",  "Hamza",  "Umar",    "Zain",
    "Fahad",    "Imran",    "Kamran", "Adnan",   "Asad",    "Faisal", "Junaid", "Saad",   "Talha",   "Waqas",
    "Shahzad",  "Zeeshan",  "Arslan", "Danish",  "Haris",   "Irfan",  "Nadeem", "Rizwan", "Sohail",  "Tariq",
    "Yasir",    "Abdullah", "Ayaan",  "Ibrahim", "Moiz",    "Noman",  "Owais",  "Qasim",  "Salman",  "Shoaib",
    "Taimoor",  "Umair",    "Waleed", "Awais",   "Babar",   "Farhan", "Ghulam", "Jawad",  "Khurram", "Mubashir",
};

constexpr std::array kFemaleFirst{
    "Ayesha", "Fatima", "Zainab", "Maryam", "Hira",   "Sana",  "Amna",    "Iqra",  "Mahnoor", "Sadia",
    "Nimra",  "Rabia",  "Saba",   "Areeba", "Bushra", "Hina",  "Kiran",   "Laiba", "Mehwish", "Nida",
    "Rida",   "Samina", "Tahira", "Uzma",   "Anum",   "Farah", "Javeria", "Komal", "Madiha",  "Sidra",
};

// Shared by men and women.
constexpr std::array kLast{
    "Khan",   "Ahmed",  "Ali",    "Hussain",  "Malik",  "Sheikh",  "Qureshi", "Chaudhry", "Butt",  "Raza",
    "Shah",   "Iqbal",  "Javed",  "Siddiqui", "Abbasi", "Mirza",   "Rana",    "Akhtar",   "Anwar", "Aslam",
    "Baig",   "Bhatti", "Cheema", "Farooq",   "Gill",   "Hashmi",  "Jutt",    "Kazmi",    "Memon", "Niazi",
    "Rehman", "Saeed",  "Tariq",  "Zafar",    "Awan",   "Durrani", "Gondal",  "Khattak",  "Lodhi", "Sandhu",
};

// Mobile network codes in use: Jazz, Zong, Warid (now Jazz), Ufone, Telenor.
constexpr std::array kNetworkCodes{
    "0300", "0301", "0302", "0303", "0304", "0305", "0306", "0307", "0308", "0309", "0310",
    "0311", "0312", "0313", "0314", "0315", "0316", "0317", "0318", "0320", "0321", "0322",
    "0323", "0324", "0325", "0330", "0331", "0332", "0333", "0334", "0335", "0336", "0337",
    "0340", "0341", "0342", "0343", "0344", "0345", "0346", "0347", "0348", "0349",
};

// District codes of the places a big-city gym draws from.
constexpr std::array kCnicAreas{
    "35202", "35201", "35200", "42101", "42201", "42301", "61101", "37405", "33100", "17301", "36302", "34101",
};

constexpr std::array kNotes{
    "Knee injury, avoid heavy squats",
    "Prefers evening shift",
    "Student discount approved",
    "Personal training on Mon/Wed/Fri",
    "Referred by a friend",
    "Back pain — light weights only",
    "Wants a diet plan",
    "Pays through brother's account",
};

// bounded() excludes its limit, so the index stays inside the table, which must not be empty. The
// pointer returned is to a string literal and stays valid for the whole run.
template<typename Array> const char *pick(QRandomGenerator &rng, const Array &values)
{
    return values[rng.bounded(static_cast<quint32>(std::size(values)))];
}

// Built digit by digit as text, so leading zeros survive and the length is always count.
QString digits(QRandomGenerator &rng, int count)
{
    QString text;
    text.reserve(count);
    for (int i = 0; i < count; ++i)
        text.append(QLatin1Char(static_cast<char>('0' + rng.bounded(10))));
    return text;
}

} // namespace

namespace DemoNames {

QString fullName(QRandomGenerator &rng, Gender gender)
{
    // This draw is spent even when the branch below drops it for another given name, so moving it
    // would change the names that follow.
    const char *first = gender == Gender::Male ? pick(rng, kMaleFirst) : pick(rng, kFemaleFirst);
    // A share of men carry "Muhammad" before a second given name, as is common.
    if (gender == Gender::Male && rng.bounded(100) < 12)
        return QStringLiteral("Muhammad %1 %2")
            .arg(QLatin1String(pick(rng, kMaleFirst)), QLatin1String(pick(rng, kLast)));
    return QLatin1String(first) + QLatin1Char(' ') + QLatin1String(pick(rng, kLast));
}

QString mobilePhone(QRandomGenerator &rng)
{
    return QLatin1String(pick(rng, kNetworkCodes)) + QLatin1Char('-') + digits(rng, 7);
}

QString cnic(QRandomGenerator &rng, Gender gender)
{
    // A draw of 0 to 4 becomes 1, 3, 5, 7 or 9, and women get one less: a draw of 3 gives 7 for a
    // man and 6 for a woman.
    const int odd = static_cast<int>(rng.bounded(5)) * 2 + 1;
    const int last = gender == Gender::Male ? odd : odd - 1;
    return QLatin1String(pick(rng, kCnicAreas)) + QLatin1Char('-') + digits(rng, 7) + QLatin1Char('-') +
           QString::number(last);
}

QString memberNote(QRandomGenerator &rng)
{
    // The notes contain a dash outside Latin-1, so they are decoded as UTF-8, unlike the names.
    return QString::fromUtf8(pick(rng, kNotes));
}

// Built by hand because QUuid::createUuid() draws from the system's generator and would ignore the
// seed.
QString uuid(QRandomGenerator &rng)
{
    // May start uninitialized because the loop writes all 16 bytes.
    QByteArray bytes(16, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = static_cast<char>(rng.bounded(256));
    // Keeps the low four bits and sets the high four to 4: 0xAB becomes 0x4B.
    bytes[6] = static_cast<char>((bytes[6] & 0x0F) | 0x40); // version 4
    // Fixes only the top two bits to 10: 0xFF becomes 0xBF, so the fourth group starts with 8, 9,
    // a or b.
    bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

} // namespace DemoNames

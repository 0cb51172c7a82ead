/*
 * Recognises the columns of an imported table by their headers and turns single cells into typed
 * values. A header is normalized and looked up in one fixed table of names, which also supplies
 * the labels and the order of the fields. The parse functions are independent of each other and
 * keep no state between calls. Dates, roll numbers and amounts that cannot be read come back as
 * nullopt, so the caller can tell them from real values, while an unreadable phone is an empty
 * string and an unrecognised yes is false.
 */
#include "import/import_fields.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

struct FieldInfo
{
    ImportField field;
    const char *label;
    QStringList names; // as normalize() leaves them
};

// The one table behind all(), label() and match(). Its order is the order all() returns, and the
// first entry holding a name wins, so a name should stand under one field only. Names are compared
// whole with a normalized header: one written here with capitals, punctuation or double spaces
// would never match.
const QList<FieldInfo> &fieldInfos()
{
    static const QList<FieldInfo> infos = {
        {ImportField::Name,
         "Name",
         {"name", "naam", "nam", "full name", "member name", "member", "customer name", "poora naam", "pura naam"}},
        {ImportField::Phone,
         "Phone",
         {"phone", "phone no", "phone number", "mobile", "mobile no", "mobile number", "whatsapp", "whatsapp no",
          "whatsapp number", "cell", "cell no", "contact", "contact no", "contact number", "number", "fon",
          "mobile phone"}},
        {ImportField::Cnic,
         "CNIC",
         {"cnic", "cnic no", "cnic number", "id card", "id card no", "nic", "shanakhti card"}},
        {ImportField::Roll,
         "Roll no",
         {"roll", "roll no", "roll number", "rollno", "member no", "membership no", "card no", "reg no"}},
        {ImportField::Plan, "Plan", {"plan", "package", "plan name", "package name", "membership", "membership plan"}},
        {ImportField::MonthlyFee,
         "Monthly fee",
         {"fee", "fees", "monthly fee", "monthly fees", "mahana fee", "mahana fees", "maahana fee", "amount",
          "monthly amount", "price"}},
        {ImportField::JoiningFee,
         "Joining fee",
         {"joining fee", "joining fees", "admission fee", "admission", "registration fee", "dakhla fee"}},
        {ImportField::JoinDate,
         "Join date",
         {"join date", "joining date", "joined", "joined on", "date of joining", "start date", "admission date",
          "date joined", "shamooliat", "shamooliyat"}},
        {ImportField::Expiry,
         "Expiry date",
         {"expiry", "expiry date", "expires", "expires on", "expire", "valid till", "valid until", "valid upto",
          "valid up to", "end date", "due date", "next due", "akhri tareekh"}},
        {ImportField::Status, "Status", {"status", "state"}},
        {ImportField::Notes, "Notes", {"notes", "note", "remarks", "remark", "comments", "comment", "tafseel"}},
        {ImportField::PaidToday,
         "Paid today",
         {"paid today", "paid", "fee paid", "fees paid", "ada", "fee ada", "jama", "fee jama", "paid now"}},
    };
    return infos;
}

// Lower case, words only: "Roll No." and "roll_no" and "ROLL #" all become
// "roll no"; anything in brackets goes ("Amount (PKR)").
QString normalize(const QString &header)
{
    static const QRegularExpression brackets(QStringLiteral("\\([^)]*\\)"));
    static const QRegularExpression nonWord(QStringLiteral("[^\\p{L}\\p{N}#]+"));
    QString text = header.toLower();
    text.remove(brackets);
    // This must come before the non-word pass, which keeps "#" as it is. "ROLL #" becomes "roll
    // no" once the spaces are tidied.
    text.replace(QLatin1Char('#'), QStringLiteral(" no "));
    text.replace(nonWord, QStringLiteral(" "));
    text = text.simplified();
    // "Roll No #" has by now become "roll no no"; this folds it back to "roll no".
    text.replace(QStringLiteral("no no"), QStringLiteral("no"));
    return text;
}

} // namespace

QList<ImportField> ImportFields::all()
{
    QList<ImportField> fields;
    for (const FieldInfo &info : fieldInfos())
        fields.append(info.field);
    return fields;
}

QString ImportFields::label(ImportField field)
{
    for (const FieldInfo &info : fieldInfos()) {
        if (info.field == field)
            return QString::fromLatin1(info.label);
    }
    // Skip has no entry in the table, so it gets its text here.
    return QStringLiteral("Skip");
}

ImportField ImportFields::match(const QString &header)
{
    const QString text = normalize(header);
    if (text.isEmpty())
        return ImportField::Skip;
    for (const FieldInfo &info : fieldInfos()) {
        if (info.names.contains(text))
            return info.field;
    }
    // An unknown header is not an error; its column is simply left out.
    return ImportField::Skip;
}

// Returns exactly one field per column, in column order. Columns beyond the end of the header row
// become Skip.
QList<ImportField> ImportFields::matchHeaders(const QList<ImportCell> &header, qsizetype columns)
{
    QList<ImportField> fields;
    for (qsizetype column = 0; column < columns; ++column) {
        ImportField field = column < header.size() ? match(header.at(column).text) : ImportField::Skip;
        // Each field is given to one column at most, and the leftmost keeps it: with the headers
        // "Fee" and "Amount", the first becomes MonthlyFee and the second Skip. Skip itself may
        // repeat.
        if (fields.contains(field))
            field = ImportField::Skip;
        fields.append(field);
    }
    return fields;
}

// Converts a spreadsheet's day count to a date, dropping the time held in the fraction. In the
// 1900 system 59 is 1900-02-28, 61 is 1900-03-01 and 45292 is 2024-01-01; in the 1904 system 1 is
// 1904-01-02.
std::optional<QDate> ImportFields::dateFromSerial(double serial, bool date1904)
{
    // The finite and range checks come first because converting NaN or a huge double to qint64 is
    // undefined.
    if (!std::isfinite(serial) || serial < 1 || serial >= 2958466) // up to 9999-12-31
        return std::nullopt;
    const auto day = qint64(std::floor(serial));
    if (date1904)
        return QDate(1904, 1, 1).addDays(day);
    // Serial 60 is 29 February 1900, a day that never was (Lotus's error,
    // kept by Excel); from 61 on the count is one day ahead.
    if (day == 60)
        return std::nullopt;
    return day < 60 ? QDate(1899, 12, 31).addDays(day) : QDate(1899, 12, 30).addDays(day);
}

// Tries the cell as a serial number, then as a written date, then as a serial in text form. Text
// without a match gives nullopt.
std::optional<QDate> ImportFields::parseDate(const ImportCell &cell, bool date1904)
{
    if (cell.kind == ImportCell::Kind::Number)
        return dateFromSerial(cell.number, date1904);
    QString text = cell.text.simplified();
    if (text.isEmpty())
        return std::nullopt;
    // Travik writes "yyyy-MM-dd HH:mm:ss" for its time stamps.
    static const QRegularExpression time(QStringLiteral("[ T]\\d{1,2}:\\d{2}(:\\d{2})?(\\.\\d+)?$"));
    // The formats below must match the whole text, so a trailing time such as " 14:30:00" has to
    // go first.
    text.remove(time);
    // In the numeric forms with the year last, the day comes first: "03/04/2024" is 3 April, not 4
    // March.
    static const QStringList formats = {
        QStringLiteral("yyyy-MM-dd"),  QStringLiteral("dd/MM/yyyy"),  QStringLiteral("d/M/yyyy"),
        QStringLiteral("dd-MM-yyyy"),  QStringLiteral("d-M-yyyy"),    QStringLiteral("dd.MM.yyyy"),
        QStringLiteral("d MMM yyyy"),  QStringLiteral("dd MMM yyyy"), QStringLiteral("d-MMM-yyyy"),
        QStringLiteral("d MMMM yyyy"),
    };
    // A fixed English locale makes month names such as "Jan" read alike whatever language the
    // system uses.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const QString &format : formats) {
        const QDate date = english.toDate(text, format);
        if (date.isValid())
            return date;
    }
    // A serial typed as text ("45292").
    bool ok = false;
    const double serial = text.toDouble(&ok);
    // Seven characters are enough for the largest serial accepted, 2958465; longer digit runs are
    // not taken for dates.
    if (ok && text.size() <= 7)
        return dateFromSerial(serial, date1904);
    return std::nullopt;
}

// Keeps ASCII digits and a plus sign that comes before them, so spaces, dashes and brackets
// disappear. The cell's text is used whatever its kind, and text without digits gives an empty
// string.
QString ImportFields::parsePhone(const ImportCell &cell)
{
    const QString text = cell.text.trimmed();
    QString phone;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 128)
            phone.append(c);
        else if (c == QLatin1Char('+') && phone.isEmpty())
            phone.append(c);
    }
    if (phone == QLatin1String("+"))
        return {};
    // A mobile number that lost its zero in a number cell (or a CSV a
    // spreadsheet saved): ten digits starting with 3.
    if (phone.size() == 10 && phone.startsWith(QLatin1Char('3')))
        phone.prepend(QLatin1Char('0'));
    return phone;
}

std::optional<int> ImportFields::parseRoll(const ImportCell &cell)
{
    if (cell.kind == ImportCell::Kind::Number) {
        // The bounds keep the value within int and also reject NaN; the floor test turns away
        // fractions, so 12.0 is roll 12 and 12.5 is none.
        if (cell.number >= 1 && cell.number <= 1e9 && cell.number == std::floor(cell.number))
            return int(cell.number);
        return std::nullopt;
    }
    QString text = cell.text.trimmed();
    if (text.startsWith(QLatin1Char('#')))
        text = text.mid(1);
    // At most nine digits always fit an int, so toInt() cannot overflow. "#007" gives 7, and "0"
    // is refused below.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int roll = text.toInt();
    return roll >= 1 ? std::optional<int>(roll) : std::nullopt;
}

// Reads an amount of zero or more. Text may carry one currency prefix and commas between groups of
// three digits; a minus sign or other stray text gives nullopt.
std::optional<double> ImportFields::parseMoney(const ImportCell &cell)
{
    if (cell.kind == ImportCell::Kind::Number)
        return std::isfinite(cell.number) && cell.number >= 0 ? std::optional<double>(cell.number) : std::nullopt;
    QString text = cell.text.trimmed().toLower();
    // The longer "rs." must be tried before "rs", or "Rs. 500" would leave ". 500", which the last
    // pattern refuses.
    for (const char *prefix : {"rs.", "rs", "pkr", "₨"}) {
        if (text.startsWith(QString::fromUtf8(prefix))) {
            text = text.mid(QString::fromUtf8(prefix).size()).trimmed();
            break;
        }
    }
    // Commas are removed only where they group thousands: "1,500" becomes 1500, but "1,50" keeps
    // its comma and is refused rather than read as 150.
    static const QRegularExpression grouped(QStringLiteral("^[0-9]{1,3}(,[0-9]{3})+(\\.[0-9]+)?$"));
    if (grouped.match(text).hasMatch())
        text.remove(QLatin1Char(','));
    static const QRegularExpression plain(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    if (!plain.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

// Number and boolean cells count as yes when not zero. Text must equal one of the listed words,
// ignoring case and outer spaces, so a blank or unknown answer means no.
bool ImportFields::parseYes(const ImportCell &cell)
{
    if (cell.kind == ImportCell::Kind::Number || cell.kind == ImportCell::Kind::Boolean)
        return cell.number != 0;
    static const QStringList yes = {QStringLiteral("yes"),  QStringLiteral("y"),    QStringLiteral("true"),
                                    QStringLiteral("1"),    QStringLiteral("paid"), QStringLiteral("haan"),
                                    QStringLiteral("han"),  QStringLiteral("ji"),   QStringLiteral("ha"),
                                    QStringLiteral("done"), QStringLiteral("x"),    QStringLiteral("✓")};
    return yes.contains(cell.text.trimmed().toLower());
}

#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "import/import_table.h"

// The member fields a column of an imported file can fill.
enum class ImportField {
    Skip,
    Name,
    Phone,
    Cnic,
    Roll,
    Plan,
    MonthlyFee,
    JoiningFee,
    JoinDate,
    Expiry,
    Status,
    Notes,
    PaidToday,
};

namespace ImportFields {

// Every field but Skip, in the order the mapping step lists them.
QList<ImportField> all();
// "Name", "Phone", "Join date" ...; "Skip" for Skip.
QString label(ImportField field);

// The field a header names, in English or Roman Urdu ("naam", "mobile no",
// "valid till"); Skip when none.
ImportField match(const QString &header);
// One field per column of the header row; a field goes to its first column
// only, later columns naming it again are skipped.
QList<ImportField> matchHeaders(const QList<ImportCell> &header, qsizetype columns);

// A date in "dd/MM/yyyy", "dd-MM-yyyy", "yyyy-MM-dd", "d MMM yyyy" (also
// with a time after it, as Travik's own exports write) or a spreadsheet
// serial number; absent when it is none of these.
std::optional<QDate> parseDate(const ImportCell &cell, bool date1904 = false);
// The date of a spreadsheet serial in the 1900 (or 1904) date system.
std::optional<QDate> dateFromSerial(double serial, bool date1904 = false);

// A phone as it is stored: the digits and a leading "+" kept, spaces and
// dashes dropped, and the leading zero a number cell lost put back
// (3001234567 -> 03001234567). Empty when the cell holds no digits.
QString parsePhone(const ImportCell &cell);
// A roll number from "7", "#0007" or a number cell; absent when the cell is
// not a whole number of 1 or more.
std::optional<int> parseRoll(const ImportCell &cell);
// A fee in rupees: "2500", "Rs. 2,500", a number cell; absent when unreadable.
std::optional<double> parseMoney(const ImportCell &cell);
// "yes", "haan", "paid", "1", TRUE ... as true.
bool parseYes(const ImportCell &cell);

} // namespace ImportFields

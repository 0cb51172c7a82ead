#pragma once

#include <QList>
#include <QString>

// One cell of a sheet or a CSV file, as the file holds it: no field has been
// given to it yet.
struct ImportCell
{
    enum class Kind { Empty, Text, Number, Boolean };

    Kind kind = Kind::Empty;
    // The text as written; a number in its shortest decimal form ("1500",
    // "3001234567", "45292.5"); "TRUE" or "FALSE" for a boolean.
    QString text;
    // The value of a number or boolean cell.
    double number = 0;

    bool isEmpty() const { return kind == Kind::Empty || text.trimmed().isEmpty(); }

    static ImportCell ofText(const QString &text) { return {text.isEmpty() ? Kind::Empty : Kind::Text, text, 0}; }
    static ImportCell ofNumber(double value);
};

// The rows of the first sheet (or the file), the header row first. Rows may
// be shorter than the widest one; a missing cell is empty.
struct ImportTable
{
    QList<QList<ImportCell>> rows;
    // The workbook counts its date serials from 1904 (old Mac Excel).
    bool date1904 = false;

    ImportCell cell(qsizetype row, qsizetype column) const
    {
        if (row < 0 || row >= rows.size() || column < 0 || column >= rows.at(row).size())
            return {};
        return rows.at(row).at(column);
    }
    qsizetype columnCount() const;
};

namespace ImportSource {
// Reads an .xlsx workbook's first sheet or a CSV file, told apart by their
// first bytes rather than their names. Throws TravikError with a message fit
// to show when the file cannot be read.
ImportTable read(const QString &path);
} // namespace ImportSource

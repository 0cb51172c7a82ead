#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <span>

// What a column of an export holds, so that a spreadsheet file can give each
// cell its proper type. A CSV writes every kind as plain text.
enum class ColumnType {
    Text,     // free text
    Code,     // digits that must stay text: phones, CNIC, roll labels
    Money,    // rupees (REAL)
    Integer,  // a count
    Date,     // "yyyy-MM-dd"
    DateTime, // "yyyy-MM-dd HH:mm:ss"
    Time,     // "HH:mm"
};

struct ExportColumn
{
    QString header;
    ColumnType type = ColumnType::Text;
};

// Receives one export: the columns once, then every row cell by cell in
// column order. Values come as the database gives them (SQL NULL as a null
// QVariant). Failures throw TravikError.
class ExportSink
{
public:
    virtual ~ExportSink() = default;

    // Writes the header row.
    virtual void begin(const QList<ExportColumn> &columns) = 0;
    virtual void addCell(const QVariant &value) = 0;
    // Cells that come back unchanged on many rows (a member's on each of
    // their visits); key names the same cells throughout one export, so a
    // sink may keep them in its own form.
    virtual void addRepeatedCells(quintptr key, std::span<const QVariant> cells)
    {
        Q_UNUSED(key)
        for (const QVariant &cell : cells)
            addCell(cell);
    }
    virtual void endRow() = 0;
};

#pragma once

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVarLengthArray>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <span>

// A row as a column map, for the results that are handed on as maps.
using Row = QVariantMap;
using Rows = QList<QVariantMap>;

// Reads a record's columns by their place in a fixed list of names, from a
// query's current row or from a column map, so each record has one reader
// for both. For a query every name's position is looked up once, not per row.
class RowReader final
{
public:
    using Names = std::span<const char *const>;

    RowReader(const QSqlQuery &query, Names names);
    RowReader(const QVariantMap &map, Names names);

    // An invalid QVariant when the row has no such column.
    QVariant value(int column) const;
    QString text(int column) const { return value(column).toString(); }
    // Absent for SQL NULL and for a missing column.
    std::optional<QString> optionalText(int column) const;

private:
    const QSqlQuery *m_query = nullptr;
    const QVariantMap *m_map = nullptr;
    Names m_names;
    QVarLengthArray<int, 24> m_positions;
};

// Every remaining row of query, each made by read(const RowReader &).
template<typename Read> auto readAll(QSqlQuery &query, RowReader::Names names, Read &&read)
{
    const RowReader reader(query, names);
    QList<decltype(read(reader))> records;
    while (query.next())
        records.append(read(reader));
    return records;
}

// Every remaining row of query as a map from column name to value.
Rows readMaps(QSqlQuery query);
// Every remaining row of query, its columns in the order the statement
// returns them.
QList<QSqlRecord> readRecords(QSqlQuery query);

// A text for a nullable column: SQL NULL when absent.
QVariant nullableText(const std::optional<QString> &text);

/*
 * Reads columns by their place in a name list. For a query, names are resolved to positions once;
 * for a map, each read looks the name up. The reader keeps pointers and a span, not copies, so the
 * query or map and the name array must outlive it.
 */
#include "database/row_reader.h"

RowReader::RowReader(const QSqlQuery &query, Names names)
    : m_query(&query)
    , m_names(names)
{
    // The record already describes the columns before the first next(), so readAll can build its
    // reader ahead of the loop. A name the query lacks is stored as -1.
    const QSqlRecord record = query.record();
    m_positions.reserve(qsizetype(names.size()));
    for (const char *name : names)
        m_positions.append(record.indexOf(QLatin1String(name)));
}

RowReader::RowReader(const QVariantMap &map, Names names)
    : m_map(&map)
    , m_names(names)
{}

QVariant RowReader::value(int column) const
{
    if (m_query != nullptr) {
        const int position = m_positions.value(column, -1);
        return position < 0 ? QVariant() : m_query->value(position);
    }
    return m_map->value(QLatin1String(m_names[std::size_t(column)]));
}

std::optional<QString> RowReader::optionalText(int column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

Rows readMaps(QSqlQuery query)
{
    Rows rows;
    while (query.next()) {
        const QSqlRecord record = query.record();
        Row row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), record.value(i));
        rows.append(row);
    }
    return rows;
}

QList<QSqlRecord> readRecords(QSqlQuery query)
{
    QList<QSqlRecord> records;
    while (query.next())
        records.append(query.record());
    return records;
}

QVariant nullableText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant(QMetaType::fromType<QString>());
}

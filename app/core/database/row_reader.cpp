#include "database/row_reader.h"

#include <QSqlRecord>

RowReader::RowReader(const QSqlQuery &query, Names names)
    : m_query(&query)
    , m_names(names)
{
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

QVariant nullableText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant(QMetaType::fromType<QString>());
}

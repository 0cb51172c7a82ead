#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

// One row of a table that spells an enum's values as the database stores them.
template<typename Enum> struct EnumText
{
    Enum value;
    const char *text;
};

// The stored text of value; empty for a value missing from the table.
template<typename Enum, std::size_t N> QString enumToText(const std::array<EnumText<Enum>, N> &table, Enum value)
{
    for (const EnumText<Enum> &row : table) {
        if (row.value == value)
            return QString::fromLatin1(row.text);
    }
    return {};
}

// The value spelled exactly as text; nullopt for any other text, so a stored
// value this build does not know is never mistaken for a known one.
template<typename Enum, std::size_t N>
std::optional<Enum> enumFromText(const std::array<EnumText<Enum>, N> &table, QStringView text)
{
    for (const EnumText<Enum> &row : table) {
        if (text == QLatin1String(row.text))
            return row.value;
    }
    return std::nullopt;
}

#include "utils/money.h"

#include <QLocale>

#include <cmath>

namespace {

QLocale localeWith(QLocale::NumberOptions options)
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(options);
    return locale;
}

// The C locale's number syntax; grouping only where the screen writes it. A
// non-finite value would reach the database as a non-finite REAL.
std::optional<double> parseFinite(const QString &text, bool groupSeparators)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    static const QLocale grouped = localeWith(QLocale::DefaultNumberOptions);
    static const QLocale plain = localeWith(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = (groupSeparators ? grouped : plain).toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

namespace Money {

std::optional<double> parseAmount(const QString &text)
{
    const std::optional<double> value = parseFinite(text, false);
    if (!value || !(*value > 0.0))
        return std::nullopt;
    return value;
}

std::optional<double> parseBound(const QString &text)
{
    return parseFinite(text, true);
}

std::optional<double> parseNumber(const QString &text)
{
    return parseFinite(text, false);
}

} // namespace Money

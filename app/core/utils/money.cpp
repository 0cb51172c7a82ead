/*
 * Reads typed amounts through one shared parser, then lets each entry point add its own range
 * test. The error functions repeat the test of the matching parse function, so a message is empty
 * when that parse succeeds; a blank bound also gives no message.
 */
#include "utils/money.h"

#include <QLocale>

#include <cmath>

namespace {

// The one reading behind every entry point: the C locale's number syntax,
// thousands separators only at their places, after an optional rupee prefix.
// A non-finite value would reach the database as a non-finite REAL.
std::optional<double> parseFinite(const QString &text)
{
    QString trimmed = text.trimmed();
    if (trimmed.startsWith(QStringLiteral("Rs"), Qt::CaseInsensitive)) {
        // "Rs. 2,500" loses "Rs", then the dot, then the blank, leaving "2,500"; a prefix alone
        // leaves nothing and is refused below.
        trimmed.remove(0, 2);
        if (trimmed.startsWith(QLatin1Char('.')))
            trimmed.remove(0, 1);
        trimmed = trimmed.trimmed();
    } else if (trimmed.startsWith(QChar(0x20A8))) {
        trimmed = trimmed.mid(1).trimmed();
    }
    if (trimmed.isEmpty())
        return std::nullopt;
    static const QLocale locale = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        return c;
    }();
    bool ok = false;
    const double value = locale.toDouble(trimmed, &ok);
    // A successful read may still be infinite or NaN, so ok alone does not decide.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

const QString &unreadable()
{
    static const QString text = QStringLiteral("Enter an amount, e.g. 2,500");
    return text;
}

} // namespace

namespace Money {

std::optional<double> parseAmount(const QString &text)
{
    const std::optional<double> value = parseFinite(text);
    // Zero is refused here, though parseFee accepts it.
    if (!value || !(*value > 0.0))
        return std::nullopt;
    return value;
}

std::optional<double> parseBound(const QString &text)
{
    return parseFinite(text);
}

std::optional<double> parseNumber(const QString &text)
{
    return parseFinite(text);
}

std::optional<double> parseFee(const QString &text)
{
    const std::optional<double> value = parseFinite(text);
    // Negative zero passes this test because -0.0 < 0.0 is false, and is then turned into plain 0.
    if (!value || *value < 0.0)
        return std::nullopt;
    // -0 reads as 0.
    return *value == 0.0 ? 0.0 : *value;
}

QString amountError(const QString &text)
{
    const std::optional<double> value = parseFinite(text);
    if (!value)
        return unreadable();
    return *value > 0.0 ? QString() : QStringLiteral("Enter an amount above 0");
}

QString feeError(const QString &text)
{
    const std::optional<double> value = parseFinite(text);
    if (!value)
        return unreadable();
    return *value >= 0.0 ? QString() : QStringLiteral("Enter 0 or more");
}

QString boundError(const QString &text)
{
    // A blank field gives no message although parseBound returns nullopt for it.
    if (text.trimmed().isEmpty() || parseFinite(text))
        return {};
    return unreadable();
}

} // namespace Money

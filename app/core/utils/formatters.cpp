/*
 * Converts between stored date texts, moments and the strings shown on screen, and formats
 * amounts, counts and sizes. Whatever depends on the current time reads it through Clock, so a
 * pinned clock moves it too. Day counts and month steps first read their text with parseDateTime
 * and work in local time; text that cannot be read comes back unchanged or as a marker value
 * instead of raising an error.
 */
#include "utils/formatters.h"

#include "utils/clock.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// Fixed so that month names and size units stay English whatever the system language.
const QLocale &english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

constexpr qint64 kMsecsPerDay = 86'400'000;
} // namespace

QString DateHelper::nowIso()
{
    return toIso(Clock::now());
}

QString DateHelper::nowFull()
{
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString DateHelper::currentTime()
{
    return Clock::now().toString(QStringLiteral("HH:mm"));
}

QString DateHelper::toIso(const QDateTime &moment)
{
    // Local first: a moment late in the UTC evening can already belong to the next local day.
    return moment.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString DateHelper::toIso(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString DateHelper::toDisplay(const QString &dateText)
{
    // Lenient: year-month-day at the start, anything after the day ignored.
    static const QRegularExpression leading(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})"));
    const auto match = leading.match(dateText);
    if (!match.hasMatch())
        return dateText;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // The pattern admits impossible days: "2024-02-30" fails here and is returned as it came,
    // while "2024-3-5 10:00" becomes "05 Mar 2024".
    if (!date.isValid())
        return dateText;
    return english().toString(date, QStringLiteral("dd MMM yyyy"));
}

bool DateHelper::isToday(const QString &dateText)
{
    // Compares text, so only the bare yyyy-MM-dd form matches; a date followed by a time does not.
    return dateText == nowIso();
}

std::optional<QDateTime> DateHelper::parseDateTime(const QString &text)
{
    // Anchored at both ends, with two-digit month and day, so stray trailing text is refused,
    // unlike in toDisplay.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"
                                                           "(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,9}))?)?)?"
                                                           "(Z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (match.capturedLength(4) > 0) {
        int msecs = 0;
        // Keeps milliseconds only: a fraction of "5" is padded to 500, "123456" is cut to 123.
        if (match.capturedLength(7) > 0)
            msecs = match.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
        time = QTime(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.capturedLength(6) > 0 ? match.captured(6).toInt() : 0, msecs);
        if (!time.isValid())
            return std::nullopt;
    }
    const QString zone = match.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time);
    if (zone == QLatin1String("Z"))
        return QDateTime(date, time, QTimeZone::utc()).toLocalTime();
    // "+05:30" becomes "0530", giving 5 * 3600 + 30 * 60 = 19800 seconds east of UTC; "-05" has no
    // minutes and gives -18000.
    QString digits = zone.mid(1);
    digits.remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
    const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
    return QDateTime(date, time, QTimeZone(sign * (hours * 3600 + minutes * 60))).toLocalTime();
}

qint64 DateHelper::wholeDaysBetween(const QDateTime &from, const QDateTime &to)
{
    // Measured on the local wall clock: a daylight-saving shift must not turn
    // ten calendar days into nine days and 23 hours.
    const auto wallClock = [](const QDateTime &moment) {
        const QDateTime local = moment.toLocalTime();
        // The local date and time relabelled as UTC, where a day has 24 hours: midnight to
        // midnight across a 23-hour local day still gives 86,400,000 ms, one day.
        return QDateTime(local.date(), local.time(), QTimeZone::utc());
    };
    return wallClock(from).msecsTo(wallClock(to)) / kMsecsPerDay; // integer division truncates toward zero
}

QDateTime DateHelper::todayMidnight()
{
    return QDateTime(Clock::today(), QTime(0, 0));
}

QString DateHelper::monthAbbr(int month)
{
    static const std::array<const char *, 12> names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12)
        return {};
    return QString::fromLatin1(names[static_cast<std::size_t>(month - 1)]);
}

int DateHelper::daysUntil(const QString &dateText)
{
    const auto moment = parseDateTime(dateText);
    // Unreadable text yields -1, the same number as yesterday's date, so a caller cannot tell the
    // two apart.
    if (!moment)
        return -1;
    return static_cast<int>(wholeDaysBetween(todayMidnight(), *moment));
}

QString DateHelper::addMonths(const QString &dateText, int months)
{
    const auto moment = parseDateTime(dateText);
    if (!moment)
        return dateText;
    const QDate date = moment->date();
    // Counted in 64 bits: any int of months neither overflows nor loops. A
    // date past the years "yyyy-MM-dd" can hold stops at its first or last
    // day, so the text written always reads back.
    const qint64 index = qint64(date.year()) * 12 + (date.month() - 1) + months;
    // In this count January of year 1 is 12 and December 9999 is 119999.
    constexpr qint64 kFirst = 1 * 12;
    constexpr qint64 kLast = 9999 * 12 + 11;
    if (index < kFirst)
        return toIso(QDate(1, 1, 1));
    if (index > kLast)
        return toIso(QDate(9999, 12, 31));
    // The index is positive here, so division and remainder give year and month directly:
    // 2024-01-31 plus 1 month is 24289, which is year 2024, month 2, and the day is cut from 31 to
    // 29.
    const int year = int(index / 12);
    const int month = int(index % 12) + 1;
    const int last = QDate(year, month, 1).daysInMonth();
    return toIso(QDate(year, month, std::min(date.day(), last)));
}

QString CurrencyFormatter::format(double amount)
{
    // "#,##0": a comma between every three digits. Grouped by hand because
    // some locale data groups Pakistani numbers in lakhs.
    const double whole = std::round(amount); // halves away from zero
    const bool negative = whole < 0;
    // fabs also drops the sign of a negative zero: -0.4 rounds to -0 and prints as "Rs. 0".
    const QString digits = QString::number(std::fabs(whole), 'f', 0);
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3 + 1);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma falls where a multiple of three digits remains: for 1234567 that is before index
        // 1 and index 4, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped.append(QLatin1Char(','));
        grouped.append(digits.at(i));
    }
    return QStringLiteral("Rs. ") + (negative ? QStringLiteral("-") : QString()) + grouped;
}

QString TextFormat::isolate(const QString &userText)
{
    return QChar(0x2068) + userText + QChar(0x2069);
}

QString TextFormat::plural(qint64 count, const QString &one, const QString &many)
{
    const QString word = count == 1 ? one : (many.isEmpty() ? one + QLatin1Char('s') : many);
    return QString::number(count) + QLatin1Char(' ') + word;
}

QString TextFormat::fileSize(qint64 bytes)
{
    // One decimal, so 1536 bytes reads "1.5 kB".
    return english().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString TextFormat::clockTime(const QDateTime &moment)
{
    return moment.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString TextFormat::moment(const QDateTime &moment)
{
    return english().toString(moment.toLocalTime(), QStringLiteral("dd MMM yyyy, HH:mm"));
}

/*
 * Turns an attendance row into a value and works out how long the visit lasted. Times stay texts
 * as stored and are parsed only when a duration is asked for, so an unreadable one costs the
 * duration and not the row. The label builds on that duration and falls back to the check-in time,
 * then to a dash.
 */
#include "attendance/attendance.h"

#include <QStringList>

#include "database/row_reader.h"
#include "utils/text_enum.h"

namespace {

constexpr std::array<EnumText<ToggleAnswer>, 3> kAnswerTexts{{
    {ToggleAnswer::In, "in"},
    {ToggleAnswer::Out, "out"},
    {ToggleAnswer::None, "none"},
}};

// "HH:mm" as minutes since midnight; absent unless it is two integers.
std::optional<int> minutesOf(const QString &time)
{
    const QStringList parts = time.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    bool hoursOk = false;
    bool minutesOk = false;
    const int hours = parts.at(0).toInt(&hoursOk);
    const int minutes = parts.at(1).toInt(&minutesOk);
    if (!hoursOk || !minutesOk)
        return std::nullopt;
    // "09:15" gives 555. Neither part is held to a clock's range, so callers must cope with values
    // beyond one day.
    return hours * 60 + minutes;
}

} // namespace

QString toggleAnswerText(ToggleAnswer answer)
{
    return enumToText(kAnswerTexts, answer);
}

std::optional<ToggleAnswer> toggleAnswerFromText(QStringView text)
{
    return enumFromText(kAnswerTexts, text);
}

Attendance Attendance::read(const RowReader &row)
{
    Attendance a;
    a.memberId = row.value(MemberId).toLongLong();
    a.checkedInAt = row.optionalText(CheckedInAt);
    a.checkedOutAt = row.optionalText(CheckedOutAt);
    return a;
}

Attendance Attendance::fromMap(const QVariantMap &map)
{
    return read(RowReader(map, kColumns));
}

std::optional<int> Attendance::sessionDuration() const
{
    if (!checkedInAt || !checkedOutAt)
        return std::nullopt;
    const auto in = minutesOf(*checkedInAt);
    const auto out = minutesOf(*checkedOutAt);
    if (!in || !out)
        return std::nullopt;
    const int minutes = *out - *in;
    if (minutes >= 0)
        return minutes;
    // An earlier check-out closes a visit begun the evening before, as long
    // as the desk would still have closed it then (under 12 hours).
    const int overnight = minutes + 24 * 60;
    // 23:50 to 00:20 is 20 - 1430 = -1410, plus 1440 makes 30. 09:00 to 08:00 makes 1380, over the
    // limit of 720, and has no duration. The sum stays negative only when the check-in text lies
    // more than a day past the check-out.
    if (overnight < 0 || overnight >= kOvernightMinutes)
        return std::nullopt;
    return overnight;
}

QString Attendance::durationLabel() const
{
    if (const auto minutes = sessionDuration()) {
        const int hours = *minutes / 60;
        const int rest = *minutes % 60;
        if (hours == 0)
            return QString::number(rest) + QLatin1Char('m');
        return QStringLiteral("%1h %2m").arg(hours).arg(rest);
    }
    if (checkedInAt)
        return QStringLiteral("In: ") + *checkedInAt;
    return QStringLiteral("—");
}

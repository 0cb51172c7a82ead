#pragma once

#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

class RowReader;

// What one tap on a member did: checked in ("in"), checked out ("out"), or
// removed the day's row ("none").
enum class ToggleAnswer { In, Out, None };

QString toggleAnswerText(ToggleAnswer answer);
// nullopt for any other text.
std::optional<ToggleAnswer> toggleAnswerFromText(QStringView text);

// One member's visit on one day; times are local "HH:mm" texts.
struct Attendance
{
    qint64 memberId = 0;
    std::optional<QString> checkedInAt;
    std::optional<QString> checkedOutAt;

    enum Column { MemberId, CheckedInAt, CheckedOutAt, ColumnCount };
    static constexpr std::array<const char *, ColumnCount> kColumns{"member_id", "checked_in_at", "checked_out_at"};

    // Reads member_id, checked_in_at and checked_out_at of an attendance row.
    static Attendance fromMap(const QVariantMap &map);
    static Attendance read(const RowReader &row);

    // The longest visit a check-out may close past midnight.
    static constexpr int kOvernightMinutes = 12 * 60;

    // Minutes between check-in and check-out; absent without both times and
    // for a time that is not "H:M". A check-out that reads earlier is a visit
    // over midnight (23:50 to 00:20 is 30 minutes) when that makes it shorter
    // than kOvernightMinutes, else absent.
    std::optional<int> sessionDuration() const;
    // "45m", "1h 5m"; without a duration "In: 09:15", or "—" without a check-in.
    QString durationLabel() const;

    friend bool operator==(const Attendance &, const Attendance &) = default;
};

// A visit with the member fields the daily list shows.
struct AttendanceWithMember
{
    Attendance attendance;
    QString fullName;
    QString plan;
    int rollNo = 0; // 0 when the row has none

    friend bool operator==(const AttendanceWithMember &, const AttendanceWithMember &) = default;
};

#include "attendance/attendance_repository.h"

#include <algorithm>
#include <array>

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include "utils/database_error.h"
#include "database/database_helper.h"
#include "database/row_reader.h"
#include "utils/clock.h"
#include "utils/formatters.h"

namespace {

const QString kAttendance = QStringLiteral("attendance");
const QString kByMemberAndDate = QStringLiteral("member_id = ? AND date = ?");

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

void insertCheckIn(qint64 memberId, const QString &date, const QString &time)
{
    db().insert(kAttendance, {{QStringLiteral("member_id"), memberId},
                              {QStringLiteral("date"), date},
                              {QStringLiteral("checked_in_at"), time}});
}

// One statement prepared once and run for every member, in one transaction.
void insertBatch(const QList<qint64> &memberIds, const QString &date, const QString &time)
{
    db().transaction([&] {
        QSqlQuery query(db().database());
        if (!query.prepare(QStringLiteral("INSERT INTO attendance (member_id, date, checked_in_at) VALUES (?, ?, ?)")))
            throw DatabaseError(query.lastError().text());
        for (const qint64 id : memberIds) {
            query.bindValue(0, id);
            query.bindValue(1, date);
            query.bindValue(2, time);
            if (!query.exec())
                throw DatabaseError(query.lastError().text());
        }
    });
}

} // namespace

std::optional<QVariantMap> AttendanceRepository::getRecord(qint64 memberId, const QString &date) const
{
    const Rows rows = db().rawQuery(QStringLiteral("SELECT * FROM attendance WHERE member_id = ? AND date = ? LIMIT 1"),
                                    {memberId, date});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QString AttendanceRepository::toggle(qint64 memberId, const QString &date) const
{
    const auto record = getRecord(memberId, date);
    const QString now = DateHelper::currentTime();
    if (!record) {
        insertCheckIn(memberId, date, now);
        return QStringLiteral("in");
    }
    if (record->value(QStringLiteral("checked_out_at")).isNull()) {
        db().update(kAttendance, {{QStringLiteral("checked_out_at"), now}}, kByMemberAndDate, {memberId, date});
        return QStringLiteral("out");
    }
    db().remove(kAttendance, kByMemberAndDate, {memberId, date});
    return QStringLiteral("none");
}

QList<AttendanceWithMember> AttendanceRepository::getAttendanceForDate(const QString &date) const
{
    QSqlQuery query = db().exec(QStringLiteral("SELECT a.*, m.full_name, m.phone, m.plan, m.roll_no "
                                               "FROM attendance a JOIN members m ON m.id = a.member_id "
                                               "WHERE a.date = ? ORDER BY a.checked_in_at ASC"),
                                {date});
    // The visit's own columns first, then the member's.
    enum Column { FullName = Attendance::ColumnCount, Plan, RollNo, ColumnCount };
    static constexpr std::array<const char *, ColumnCount> kColumns{"member_id", "checked_in_at", "checked_out_at",
                                                                    "full_name", "plan",          "roll_no"};
    const QList<AttendanceWithMember> visits = readAll(query, kColumns, [](const RowReader &row) {
        return AttendanceWithMember{Attendance::read(row), row.text(FullName), row.text(Plan),
                                    row.value(RollNo).toInt()};
    });
    return visits;
}

QList<qint64> AttendanceRepository::getCheckedInMemberIds(const QString &date) const
{
    QSqlQuery query = db().exec(QStringLiteral("SELECT member_id FROM attendance WHERE date = ?"), {date});
    QList<qint64> ids;
    while (query.next())
        ids.append(query.value(0).toLongLong());
    return ids;
}

void AttendanceRepository::markAllPresent(const QList<qint64> &memberIds, const QString &date) const
{
    try {
        const QList<qint64> present = getCheckedInMemberIds(date);
        const QSet<qint64> existing(present.cbegin(), present.cend());
        const QString time = DateHelper::currentTime();
        QList<qint64> missing;
        for (const qint64 id : memberIds) {
            if (!existing.contains(id))
                missing.append(id);
        }
        if (!missing.isEmpty())
            insertBatch(missing, date, time);
    } catch (const TravikError &) {
        // The batch was rolled back whole; go member by member instead.
        const QString time = DateHelper::currentTime();
        for (const qint64 id : memberIds) {
            if (!getRecord(id, date))
                insertCheckIn(id, date, time);
        }
    }
}

int AttendanceRepository::getMemberAttendanceCount(qint64 memberId) const
{
    QSqlQuery query =
        db().exec(QStringLiteral("SELECT COUNT(*) as cnt FROM attendance WHERE member_id = ?"), {memberId});
    return query.next() ? query.value(0).toInt() : 0;
}

double AttendanceRepository::getMemberAttendancePercent(qint64 memberId, const QString &joinDate) const
{
    const auto joined = DateHelper::parseDateTime(joinDate);
    if (!joined)
        return 0.0;
    const QDateTime joinMidnight(joined->date(), QTime(0, 0));
    const qint64 days = DateHelper::wholeDaysBetween(joinMidnight, Clock::now()) + 1;
    // A join date ahead of today leaves no days to divide by.
    if (days < 1)
        return 0.0;
    const int count = getMemberAttendanceCount(memberId);
    return std::clamp(static_cast<double>(count) / static_cast<double>(days) * 100.0, 0.0, 100.0);
}

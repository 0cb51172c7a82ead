#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "attendance/attendance.h"

// Daily attendance: at most one row per member and day ("yyyy-MM-dd"), with
// "HH:mm" check-in and check-out times taken from the Clock at the moment of
// the call, whatever day is named. Stateless; calls may throw DatabaseError.
class AttendanceRepository final
{
public:
    AttendanceRepository() = default;

    // The attendance row of that member and day, every column.
    std::optional<QVariantMap> getRecord(qint64 memberId, const QString &date) const;

    // One tap: no row -> checked in ("in"); checked in -> checked out
    // ("out"); checked out -> row removed ("none").
    QString toggle(qint64 memberId, const QString &date) const;

    // The day's visits with member name, plan and roll number, earliest
    // check-in first.
    QList<AttendanceWithMember> getAttendanceForDate(const QString &date) const;
    // Every member with a row that day, checked out or not.
    QList<qint64> getCheckedInMemberIds(const QString &date) const;

    // Checks in every listed member without a row that day, all with the same
    // time and in one transaction; members with a row are left alone. When
    // the batch fails it retries member by member; an error there propagates.
    void markAllPresent(const QList<qint64> &memberIds, const QString &date) const;

    int getMemberAttendanceCount(qint64 memberId) const;
    // Visits per day since joining (the joining day counts) as 0 to 100;
    // 0 when the join date is unreadable.
    double getMemberAttendancePercent(qint64 memberId, const QString &joinDate) const;
};

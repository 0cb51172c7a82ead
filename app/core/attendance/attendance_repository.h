#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

#include "attendance/attendance.h"
#include "members/member.h"

// Daily attendance: at most one row per member and day ("yyyy-MM-dd"), with
// "HH:mm" check-in and check-out times taken from the Clock at the moment of
// the call, whatever day is named. Stateless; calls may throw DatabaseError.
class AttendanceRepository final
{
public:
    AttendanceRepository() = default;

    // The attendance row of that member and day, every column.
    std::optional<QVariantMap> getRecord(qint64 memberId, const QString &date) const;

    // One tap: no row -> checked in; checked in -> checked out; checked out
    // -> row removed.
    ToggleAnswer toggle(qint64 memberId, const QString &date) const;

    // A visit the desk acts on: its day ("yyyy-MM-dd") and its row.
    struct DeskVisit
    {
        QString date;
        Attendance attendance;
    };
    // What a click or scan at the desk did.
    enum class DeskAnswer { CheckedIn, CheckedOut, AlreadyOut };
    struct DeskTap
    {
        DeskAnswer answer = DeskAnswer::CheckedIn;
        DeskVisit visit; // as stored after the tap
    };
    // The visit a tap of the member on date acts on: that day's row; when
    // date is today and has none, the previous day's visit still open and
    // begun less than Attendance::kOvernightMinutes ago (in at 23:50, out at 00:20).
    std::optional<DeskVisit> currentVisit(qint64 memberId, const QString &date) const;
    // A tap at the desk, in one transaction: no current visit -> checked in
    // on date; an open one -> checked out on its own day; one already checked
    // out -> nothing written (removing it is removeVisit, asked for first).
    DeskTap checkInOrOut(qint64 memberId, const QString &date) const;
    // Deletes the member's row of that day.
    void removeVisit(qint64 memberId, const QString &date) const;

    // Every member carrying the roll number, of any status, by id.
    QList<Member> membersWithRoll(int rollNo) const;
    // Changes when anything was written to the database, through this
    // connection or another one, since it was last read.
    QString changeMark() const;

    // The day's visits with member name, plan and roll number, earliest
    // check-in first.
    QList<AttendanceWithMember> getAttendanceForDate(const QString &date) const;
    // Every member with a row that day, checked out or not.
    QList<qint64> getCheckedInMemberIds(const QString &date) const;
    // The member's latest visits, newest day first, at most limit.
    struct MemberVisit
    {
        QString date; // "yyyy-MM-dd"
        Attendance attendance;
        friend bool operator==(const MemberVisit &, const MemberVisit &) = default;
    };
    QList<MemberVisit> getRecentVisits(qint64 memberId, int limit) const;

    // How a mark-all runs on a connection of its own.
    struct MarkAllRun
    {
        QString time; // the check-in time written, "HH:mm"
        // How long another connection may keep the write lock before the
        // run gives up, nothing written.
        std::chrono::milliseconds lockWait{60000};
        // Members written so far and members to write; (0, 0) while waiting
        // for another connection to let go of the database. Called on the
        // thread of the run.
        std::function<void(qint64 done, qint64 total)> progress;
        // Set from another thread: a wait for the lock ends, nothing written.
        const std::atomic_bool *stop = nullptr;
    };

    // Checks in every listed member without a row that day, all with the same
    // time and in one transaction; members with a row are left alone. The
    // write lock is taken first, waiting while another connection holds it.
    // When the batch fails it is retried member by member, again in one
    // transaction; an error there propagates and nothing is written. A lock
    // held past run.lockWait (or a stop) throws TravikError before anything
    // is written. Not inside a DatabaseHelper transaction. Returns how many
    // members were checked in.
    qint64 markAllPresent(const QList<qint64> &memberIds, const QString &date) const;
    // The same through a connection of its own to the database file, so it
    // may run on a worker thread.
    static qint64 markAllPresentInFile(const QString &databasePath, const QList<qint64> &memberIds, const QString &date,
                                       const MarkAllRun &run);

    int getMemberAttendanceCount(qint64 memberId) const;
    // Visits per day since joining (the joining day counts) as 0 to 100;
    // 0 when the join date is unreadable.
    double getMemberAttendancePercent(qint64 memberId, const QString &joinDate) const;
};

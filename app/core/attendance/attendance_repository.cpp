/*
 * Reads and writes attendance rows, for single taps and for marking a whole list present. Desk
 * taps and removals run in a transaction on the shared connection together with their log row, so
 * both land or neither does. Marking many goes through markAllOn, on the shared connection or on
 * one opened for a worker: it takes the write lock, tries one fast batch, and falls back to a
 * slower pass over each member. Times come from the clock once per call, so the row, the log and
 * the answer agree.
 */
#include "attendance/attendance_repository.h"

#include <algorithm>
#include <array>

#include <QElapsedTimer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include "activity/activity_log.h"
#include "database/database_helper.h"
#include "database/row_reader.h"
#include "database/scoped_connection.h"
#include "database/sql.h"
#include "utils/clock.h"
#include "utils/database_error.h"
#include "utils/formatters.h"

namespace {

// Its placeholders come last in the statements that use it, so the member and the date are bound
// after any value being set.
const QString kByMemberAndDate = QStringLiteral("member_id = ? AND date = ?");

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// "Ali Khan (#0007)" for the log; the id alone for a member not stored.
QString memberNamed(const QSqlDatabase &connection, qint64 memberId)
{
    // The name is copied into the log text, so an entry keeps the name the member had when it was
    // written.
    QSqlQuery query =
        Sql::exec(connection, QStringLiteral("SELECT full_name, roll_no FROM members WHERE id = ?"), {memberId});
    if (!query.next())
        return QStringLiteral("member %1").arg(memberId);
    return query.value(0).toString() + QStringLiteral(" (") + Member::rollLabel(query.value(1).toLongLong()) +
           QLatin1Char(')');
}

// Writes on the shared connection, so the log row belongs to the transaction that checkInOrOut has
// open there.
void logVisit(const char *action, const QString &verb, qint64 memberId, const QString &date, const QString &time)
{
    const QSqlDatabase connection = DatabaseHelper::instance().database();
    ActivityLog::append(connection, QLatin1String(action), memberId, std::nullopt,
                        QStringLiteral("%1 %2 on %3 at %4")
                            .arg(verb, memberNamed(connection, memberId), DateHelper::toDisplay(date), time));
}

// A run that marked nobody changed nothing and leaves no log row.
void logMarkAll(const QSqlDatabase &connection, qint64 written, const QString &date)
{
    if (written > 0)
        ActivityLog::append(
            connection, QLatin1String(ActivityLog::Action::MarkAllPresent), std::nullopt, std::nullopt,
            QStringLiteral("Marked %1 present on %2")
                .arg(TextFormat::plural(written, QStringLiteral("member")), DateHelper::toDisplay(date)));
}

// Where a row clashes on a unique key, REPLACE deletes it and inserts a fresh one, so an earlier
// check-out time does not survive.
void insertCheckIn(qint64 memberId, const QString &date, const QString &time)
{
    db().exec(QStringLiteral("INSERT OR REPLACE INTO attendance (member_id, date, checked_in_at) VALUES (?, ?, ?)"),
              {memberId, date, time});
}

// The worker waits for the lock in short steps, so that a stop is seen soon.
constexpr int kWorkerBusyTimeoutMs = 250;
// Progress goes out every this many rows (and at the end).
constexpr qint64 kProgressStep = 256;

// The lock stayed taken for the whole wait, or the wait was stopped.
class LockWaitEnded final : public TravikError
{
public:
    LockWaitEnded()
        : TravikError(QStringLiteral("The database stayed busy in another window or program, so nobody was marked "
                                     "present. Try again in a moment."))
    {}
};

bool isBusy(const QSqlError &error)
{
    bool ok = false;
    // The native code arrives as text; one that is not a number counts as not busy. The low byte
    // holds the primary code: 517 & 0xFF is 5, so an extended busy code is caught as well.
    const int code = error.nativeErrorCode().toInt(&ok);
    // SQLITE_BUSY and SQLITE_LOCKED, with their extended codes.
    return ok && ((code & 0xFF) == 5 || (code & 0xFF) == 6);
}

void reportProgress(const AttendanceRepository::MarkAllRun &run, qint64 done, qint64 total)
{
    // Calling an empty std::function throws, and progress is optional.
    if (run.progress)
        run.progress(done, total);
}

// Runs a statement that fails only while another connection holds the
// database (BEGIN IMMEDIATE, COMMIT), again until it goes through; the
// connection's busy timeout does the waiting between tries.
void execWaitingForLock(const QSqlDatabase &connection, const QString &sql, const AttendanceRepository::MarkAllRun &run)
{
    // The time starts afresh for each statement, so BEGIN and COMMIT may each wait up to lockWait.
    QElapsedTimer waited;
    waited.start();
    bool reported = false;
    for (;;) {
        QSqlQuery query(connection);
        if (query.exec(sql))
            return;
        if (!isBusy(query.lastError()))
            throw DatabaseError(Sql::errorText(query.lastError()));
        if (!reported) {
            reportProgress(run, 0, 0);
            reported = true;
        }
        // Looked at only after a failed try: a statement that goes through at once ignores the
        // stop, and the wait can overrun lockWait by the length of one busy timeout.
        if ((run.stop != nullptr && *run.stop) || waited.elapsed() >= run.lockWait.count())
            throw LockWaitEnded();
    }
}

// Body inside one write transaction taken with the lock: committed when it
// returns, rolled back when it throws.
template<typename Body>
void inWriteTransaction(const QSqlDatabase &connection, const AttendanceRepository::MarkAllRun &run, Body &&body)
{
    // IMMEDIATE takes the write lock now instead of at the first write, so the body's reads stay
    // true until its inserts. It stands outside the try because a failed BEGIN leaves nothing to
    // roll back.
    execWaitingForLock(connection, QStringLiteral("BEGIN IMMEDIATE"), run);
    try {
        body();
        // Inside the try, so that a commit that fails is rolled back too and the connection is not
        // left in an open transaction.
        execWaitingForLock(connection, QStringLiteral("COMMIT"), run);
    } catch (...) {
        // A failure here is ignored so that the caller gets the error that caused the rollback.
        Sql::execIgnoringFailure(connection, QStringLiteral("ROLLBACK"));
        throw;
    }
}

// One query for the whole day; the caller then tests each member against the set without going
// back to the database.
QSet<qint64> presentOn(const QSqlDatabase &connection, const QString &date)
{
    QSqlQuery query = Sql::exec(connection, QStringLiteral("SELECT member_id FROM attendance WHERE date = ?"), {date});
    QSet<qint64> ids;
    while (query.next())
        ids.insert(query.value(0).toLongLong());
    return ids;
}

QSqlQuery prepared(const QSqlDatabase &connection, const QString &sql)
{
    QSqlQuery query(connection);
    if (!query.prepare(sql))
        throw DatabaseError(Sql::errorText(query.lastError()));
    return query;
}

// Works in two passes. The first inserts all missing members as one batch; if it fails for a
// reason other than the lock, the second starts over in a new transaction and looks each member up
// just before inserting.
qint64 markAllOn(const QSqlDatabase &connection, const QList<qint64> &memberIds, const QString &date,
                 const AttendanceRepository::MarkAllRun &run)
{
    qint64 written = 0;
    try {
        // Who is present is read under the lock: nobody can be checked in
        // between the read and the inserts.
        inWriteTransaction(connection, run, [&] {
            const QSet<qint64> existing = presentOn(connection, date);
            QList<qint64> missing;
            // The set is not updated here, so an id listed twice is put in missing twice. Should
            // the second insert be refused, the slower pass copes, as its lookup already sees the
            // row from the first.
            for (const qint64 id : memberIds) {
                if (!existing.contains(id))
                    missing.append(id);
            }
            // One statement prepared once and run for every member.
            QSqlQuery insert = prepared(
                connection, QStringLiteral("INSERT INTO attendance (member_id, date, checked_in_at) VALUES (?, ?, ?)"));
            for (qsizetype i = 0; i < missing.size(); ++i) {
                insert.bindValue(0, missing[i]);
                insert.bindValue(1, date);
                insert.bindValue(2, run.time);
                if (!insert.exec())
                    throw DatabaseError(Sql::errorText(insert.lastError()));
                // For 600 missing members this reports 256, 512 and 600. With none missing the
                // loop does not run and nothing is reported.
                if ((i + 1) % kProgressStep == 0 || i + 1 == missing.size())
                    reportProgress(run, i + 1, missing.size());
            }
            written = missing.size();
            // Logged before the commit, so the entry is rolled back with the inserts.
            logMarkAll(connection, written, date);
        });
        return written;
    } catch (const LockWaitEnded &) {
        // A lock never freed is no reason to try again.
        throw;
    } catch (const TravikError &) {
        // Retried below.
    }
    // The batch was rolled back whole; go member by member instead, still in
    // one transaction, so that a failure leaves nothing half marked.
    inWriteTransaction(connection, run, [&] {
        // The first pass may have set the count before its log row or commit failed, so it starts
        // again from zero.
        written = 0;
        QSqlQuery find =
            prepared(connection, QStringLiteral("SELECT 1 FROM attendance WHERE member_id = ? AND date = ?"));
        QSqlQuery insert = prepared(connection, QStringLiteral("INSERT OR REPLACE INTO attendance (member_id, date, "
                                                               "checked_in_at) VALUES (?, ?, ?)"));
        for (qsizetype i = 0; i < memberIds.size(); ++i) {
            find.bindValue(0, memberIds[i]);
            find.bindValue(1, date);
            if (!find.exec())
                throw DatabaseError(Sql::errorText(find.lastError()));
            const bool present = find.next();
            // Closes the lookup's result before the insert writes to the same table, and frees the
            // statement for the next member.
            find.finish();
            if (!present) {
                insert.bindValue(0, memberIds[i]);
                insert.bindValue(1, date);
                insert.bindValue(2, run.time);
                if (!insert.exec())
                    throw DatabaseError(Sql::errorText(insert.lastError()));
                ++written;
            }
            // Counts members gone through, those already present included, while the batch counts
            // only the missing ones. The total can therefore grow when the second pass takes over.
            if ((i + 1) % kProgressStep == 0 || i + 1 == memberIds.size())
                reportProgress(run, i + 1, memberIds.size());
        }
        logMarkAll(connection, written, date);
    });
    return written;
}

} // namespace

std::optional<QVariantMap> AttendanceRepository::getRecord(qint64 memberId, const QString &date) const
{
    const Rows rows = readMaps(db().exec(
        QStringLiteral("SELECT * FROM attendance WHERE member_id = ? AND date = ? LIMIT 1"), {memberId, date}));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

ToggleAnswer AttendanceRepository::toggle(qint64 memberId, const QString &date) const
{
    // Looks at the named day alone; a visit still open from the evening before is left to
    // currentVisit and the desk.
    const auto record = getRecord(memberId, date);
    const QString now = DateHelper::currentTime();
    if (!record) {
        insertCheckIn(memberId, date, now);
        return ToggleAnswer::In;
    }
    if (record->value(QStringLiteral("checked_out_at")).isNull()) {
        db().exec(QStringLiteral("UPDATE attendance SET checked_out_at = ? WHERE ") + kByMemberAndDate,
                  {now, memberId, date});
        return ToggleAnswer::Out;
    }
    db().exec(QStringLiteral("DELETE FROM attendance WHERE ") + kByMemberAndDate, {memberId, date});
    return ToggleAnswer::None;
}

std::optional<AttendanceRepository::DeskVisit> AttendanceRepository::currentVisit(qint64 memberId,
                                                                                  const QString &date) const
{
    // A row on the day itself wins even when it is checked out, which is how checkInOrOut comes to
    // answer AlreadyOut.
    if (const auto record = getRecord(memberId, date))
        return DeskVisit{date, Attendance::fromMap(*record)};
    const QDateTime now = Clock::now();
    const QDate day = QDate::fromString(date, Qt::ISODate);
    // Only today by the Clock may reach back to the day before. A tap on any other day, or on an
    // unreadable date, finds no visit and so becomes a check-in.
    if (!day.isValid() || day != now.date())
        return std::nullopt;
    const QString before = DateHelper::toIso(day.addDays(-1));
    const auto record = getRecord(memberId, before);
    if (!record)
        return std::nullopt;
    const Attendance visit = Attendance::fromMap(*record);
    // A visit already closed, or one without a check-in time, has nothing to check out of.
    if (visit.checkedOutAt || !visit.checkedInAt)
        return std::nullopt;
    const QTime in = QTime::fromString(*visit.checkedInAt, QStringLiteral("H:m"));
    if (!in.isValid())
        return std::nullopt;
    // In at 23:50 and now 00:20 gives 1800 seconds, well under the limit of 43200. In at 12:00 and
    // now midnight gives exactly 43200 and is refused, so that tap starts a new visit.
    const qint64 since = QDateTime(day.addDays(-1), in).secsTo(now);
    if (since < 0 || since >= qint64(Attendance::kOvernightMinutes) * 60)
        return std::nullopt;
    return DeskVisit{before, visit};
}

AttendanceRepository::DeskTap AttendanceRepository::checkInOrOut(qint64 memberId, const QString &date) const
{
    // The lookup, the write and the log row form one unit; an error in the log undoes the check-in
    // or check-out.
    return db().transaction([&] {
        const QString now = DateHelper::currentTime();
        const std::optional<DeskVisit> visit = currentVisit(memberId, date);
        if (!visit) {
            insertCheckIn(memberId, date, now);
            logVisit(ActivityLog::Action::CheckIn, QStringLiteral("Checked in"), memberId, date, now);
            // Built from the values just written, which saves reading the row back.
            return DeskTap{DeskAnswer::CheckedIn, {date, Attendance{memberId, now, std::nullopt}}};
        }
        if (visit->attendance.checkedOutAt)
            return DeskTap{DeskAnswer::AlreadyOut, *visit};
        // Uses the visit's own date, not the one passed in: after midnight the open row belongs to
        // the day before, and today's date would match no row.
        db().exec(QStringLiteral("UPDATE attendance SET checked_out_at = ? WHERE ") + kByMemberAndDate,
                  {now, memberId, visit->date});
        logVisit(ActivityLog::Action::CheckOut, QStringLiteral("Checked out"), memberId, visit->date, now);
        DeskTap tap{DeskAnswer::CheckedOut, *visit};
        // The visit was read before the update, so the new time is set on the copy to match what
        // is now stored.
        tap.visit.attendance.checkedOutAt = now;
        return tap;
    });
}

void AttendanceRepository::removeVisit(qint64 memberId, const QString &date) const
{
    db().transaction([&] {
        db().exec(QStringLiteral("DELETE FROM attendance WHERE ") + kByMemberAndDate, {memberId, date});
        const QSqlDatabase connection = db().database();
        ActivityLog::append(connection, QLatin1String(ActivityLog::Action::VisitRemoved), memberId, std::nullopt,
                            QStringLiteral("Removed the visit of %1 on %2")
                                .arg(memberNamed(connection, memberId), DateHelper::toDisplay(date)));
    });
}

QList<Member> AttendanceRepository::membersWithRoll(int rollNo) const
{
    QSqlQuery query = db().exec(QStringLiteral("SELECT * FROM members WHERE roll_no = ? ORDER BY id"), {rollNo});
    return Member::fromQuery(query);
}

QString AttendanceRepository::changeMark() const
{
    // total_changes() counts this connection's writes, data_version moves
    // with every commit of another connection (a mark-all worker, a window).
    QSqlQuery query =
        db().exec(QStringLiteral("SELECT total_changes(), (SELECT data_version FROM pragma_data_version)"));
    if (!query.next())
        return {};
    // The slash keeps the two numbers apart; without it 1 and 23 would read the same as 12 and 3.
    // The text is only good for comparing with an earlier mark.
    return query.value(0).toString() + QLatin1Char('/') + query.value(1).toString();
}

QList<AttendanceWithMember> AttendanceRepository::getAttendanceForDate(const QString &date) const
{
    // The inner join leaves out visits whose member is not stored. Sorting by the text gives time
    // order because "HH:mm" has leading zeros.
    QSqlQuery query = db().exec(QStringLiteral("SELECT a.*, m.full_name, m.phone, m.plan, m.roll_no "
                                               "FROM attendance a JOIN members m ON m.id = a.member_id "
                                               "WHERE a.date = ? ORDER BY a.checked_in_at ASC"),
                                {date});
    // The visit's own columns first, then the member's.
    enum Column { FullName = Attendance::ColumnCount, Plan, RollNo, ColumnCount };
    // The names must stand in the order of the enum. The visit's three come first so that
    // Attendance::read finds them at its own positions 0 to 2.
    static constexpr std::array<const char *, ColumnCount> kColumns{"member_id", "checked_in_at", "checked_out_at",
                                                                    "full_name", "plan",          "roll_no"};
    const QList<AttendanceWithMember> visits = readAll(query, kColumns, [](const RowReader &row) {
        return AttendanceWithMember{Attendance::read(row), row.text(FullName), row.text(Plan),
                                    row.value(RollNo).toInt()};
    });
    return visits;
}

QList<AttendanceRepository::MemberVisit> AttendanceRepository::getRecentVisits(qint64 memberId, int limit) const
{
    // SQLite takes a negative LIMIT as no limit, so one is raised to 0 and returns nothing. The id
    // puts later rows first should dates be equal.
    QSqlQuery query = db().exec(QStringLiteral("SELECT member_id, checked_in_at, checked_out_at, date FROM attendance "
                                               "WHERE member_id = ? ORDER BY date DESC, id DESC LIMIT ?"),
                                {memberId, std::max(0, limit)});
    enum Column { Date = Attendance::ColumnCount, ColumnCount };
    static constexpr std::array<const char *, ColumnCount> kColumns{"member_id", "checked_in_at", "checked_out_at",
                                                                    "date"};
    return readAll(query, kColumns, [](const RowReader &row) {
        return MemberVisit{row.text(Date), Attendance::read(row)};
    });
}

QList<qint64> AttendanceRepository::getCheckedInMemberIds(const QString &date) const
{
    QSqlQuery query = db().exec(QStringLiteral("SELECT member_id FROM attendance WHERE date = ?"), {date});
    QList<qint64> ids;
    while (query.next())
        ids.append(query.value(0).toLongLong());
    return ids;
}

qint64 AttendanceRepository::markAllPresent(const QList<qint64> &memberIds, const QString &date) const
{
    // Only the time is filled in: no progress is reported, nothing can stop the run, and the
    // default lockWait applies.
    MarkAllRun run;
    run.time = DateHelper::currentTime();
    return markAllOn(db().database(), memberIds, date, run);
}

qint64 AttendanceRepository::markAllPresentInFile(const QString &databasePath, const QList<qint64> &memberIds,
                                                  const QString &date, const MarkAllRun &run)
{
    const ScopedConnection connection(databasePath, ScopedConnection::Mode::ReadWrite);
    // As on the shared connection: a check-in of a member not stored fails.
    connection.exec(QStringLiteral("PRAGMA foreign_keys = ON")).finish();
    // Both settings belong to a connection and not to the file, so a new one needs them again.
    // They come before markAllOn because SQLite ignores a change of foreign_keys inside a
    // transaction.
    connection.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kWorkerBusyTimeoutMs)).finish();
    return markAllOn(connection.db(), memberIds, date, run);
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
    // Counting from midnight keeps the hour of joining out of it. Joined at 18:00 and asked at
    // 09:00 the next day, the 15 hours between hold no whole day; from midnight there is one, and
    // the joining day makes two.
    const QDateTime joinMidnight(joined->date(), QTime(0, 0));
    const qint64 days = DateHelper::wholeDaysBetween(joinMidnight, Clock::now()) + 1;
    // A join date ahead of today leaves no days to divide by.
    if (days < 1)
        return 0.0;
    const int count = getMemberAttendanceCount(memberId);
    // 5 visits in 10 days give 50. Visits dated before the join date count as well, so 12 rows
    // over 10 days would give 120 and are held to 100.
    return std::clamp(static_cast<double>(count) / static_cast<double>(days) * 100.0, 0.0, 100.0);
}

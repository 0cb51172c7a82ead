/*
 * Checks how visits are stored, toggled, closed over midnight, marked in bulk and counted,
 * together with the length and label of a visit. Tests seed members and visits, pin the clock, act
 * through the repository and read the rows back. Times of day come from the pinned clock, except
 * in the bulk runs on a database file, which carry their own time. Locking is tested with a second
 * connection on its own thread, and transactions are counted through a field of the database
 * file's header. TestEnv is rebuilt around each test, so ids and counters do not carry over.
 */
#include <cmath>
#include <memory>

#include <QFile>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include "attendance/attendance_repository.h"
#include "database/database_helper.h"
#include "database/scoped_connection.h"
#include "members/member_repository.h"
#include "support/seed.h"
#include "support/test_env.h"
#include "utils/clock.h"
#include "utils/database_error.h"

using OptText = std::optional<QString>;

class TstAttendanceRepository final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each of its data rows, so no
    // visit or pinned time leaks from one case into the next.
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void duration_ofCheckInAndOut_data();
    void duration_ofCheckInAndOut();
    void fromMap_readsTimesAndNulls();

    void toggle_cyclesInOutNone();
    void toggleAnswerText_convertsBothWays_data();
    void toggleAnswerText_convertsBothWays();
    void toggle_pastDateUsesCurrentTime();
    void toggle_keepsMembersAndDaysApart();

    void getAttendanceForDate_listsVisitsByCheckIn();
    void getCheckedInMemberIds_includesCheckedOut();

    void markAllPresent_checksInOnlyMissing();
    void markAllPresent_writesOneTransaction();
    void markAllPresent_writesNothingWhenAllPresent();
    void markAllPresent_fallsBackOnDuplicateIds();
    void markAllPresent_fallbackErrorPropagates();
    void markAllPresent_waitsForAnotherConnectionsLock();
    void markAllPresent_lockNeverFreedWritesNothing_data();
    void markAllPresent_lockNeverFreedWritesNothing();

    void checkInOrOut_closesAVisitOverMidnight_data();
    void checkInOrOut_closesAVisitOverMidnight();
    void checkInOrOut_onAPastDayNeverReachesBack();
    void removeVisit_deletesOnlyThatDay();
    void membersWithRoll_findsEveryStatus();
    void changeMark_movesWithEveryWrite();

    void attendanceCount_countsEveryDay();
    void attendancePercent_ofDaysSinceJoining_data();
    void attendancePercent_ofDaysSinceJoining();

private:
    std::unique_ptr<TestEnv> m_env;
    // Created with the test object, before the first init(), and kept while environments come and
    // go. It must therefore need no database when constructed and hold on to none between tests.
    AttendanceRepository m_repo;
};

namespace {

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// A roll number of 0 means that none is passed on, and the seed's own default stands.
qint64 addMember(const QString &name, int rollNo = 0, const QString &plan = QStringLiteral("Basic Monthly"))
{
    Seed::MemberSeed member = Seed::member().named(name).plan(plan);
    if (rollNo > 0)
        member.roll(rollNo);
    return member.addId();
}

// Returns the ids in order of creation. Some tests compare them with a sorted list, which relies
// on later members getting higher ids.
QList<qint64> addMembers(int count)
{
    QList<qint64> ids;
    for (int i = 0; i < count; ++i)
        ids.append(addMember(QStringLiteral("Member %1").arg(i + 1)));
    return ids;
}

// Another window: holds the write lock on a connection of its own, with a
// check-in of its own written, until released (or for at most 10 s).
class LockHolder final
{
public:
    // Returns once the other thread holds the lock and has written its row, or has failed. The
    // caller must look at error() before relying on the lock. The thread is started in the body,
    // when the members it uses are all built.
    LockHolder(const QString &path, qint64 memberId)
        : m_thread(QThread::create([this, path, memberId] { hold(path, memberId); }))
    {
        m_thread->start();
        m_holding.acquire();
    }
    ~LockHolder()
    {
        // Lets the thread go before joining it; otherwise the join would last until the 10 s
        // limit. A second release after an explicit one merely leaves an unused permit.
        release();
        m_thread->wait();
    }
    Q_DISABLE_COPY_MOVE(LockHolder)

    void release() { m_release.release(); }
    // Call release() first, or this blocks until the holder's own time limit. Afterwards the
    // commit has been tried and error() is final.
    void wait() { m_thread->wait(); }
    // Read it after construction or after wait(). At those two points a semaphore or the join has
    // made the other thread's writing of the text visible here.
    const QString &error() const { return m_error; }

private:
    // Runs on the holder's thread. The connection is opened, used and closed here because a Qt SQL
    // connection may be used only from the thread that created it.
    void hold(const QString &path, qint64 memberId)
    {
        try {
            const ScopedConnection window(path, ScopedConnection::Mode::ReadWrite);
            // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first
            // write. The finish() calls end each statement so that none is still active at the
            // commit.
            window.exec(QStringLiteral("BEGIN IMMEDIATE")).finish();
            window
                .exec(QStringLiteral("INSERT INTO attendance (member_id, date, checked_in_at) VALUES (?, ?, '08:00')"),
                      {memberId, QStringLiteral("2025-03-05")})
                .finish();
            // Signalled after the insert, so that whoever constructed the holder finds both the
            // lock and the pending check-in in place.
            m_holding.release();
            // The result is ignored on purpose: released or timed out, the visit is committed. The
            // limit keeps a failed test from hanging on this thread.
            m_release.tryAcquire(1, 10000);
            window.exec(QStringLiteral("COMMIT")).finish();
        } catch (const DatabaseError &error) {
            m_error = error.message();
            // Wakes the constructor after a failure too, which would otherwise wait forever. If it
            // was the commit that failed, the extra permit has no taker and does no harm.
            m_holding.release();
        }
    }

    // Counts up when the lock is held or the attempt has failed; the constructor waits on it.
    QSemaphore m_holding;
    QSemaphore m_release;
    QString m_error;
    // Declared last, so that the semaphores and the error text exist before the thread object and
    // are destroyed after it.
    std::unique_ptr<QThread> m_thread;
};

// Collects the (done, total) pairs that a bulk run reports, in the order they arrive.
struct Reports
{
    QList<QPair<qint64, qint64>> seen;
    AttendanceRepository::MarkAllRun run(const QString &time)
    {
        // The callback keeps a pointer to this Reports, which must therefore outlive the run it
        // returns.
        AttendanceRepository::MarkAllRun run;
        run.time = time;
        run.progress = [this](qint64 done, qint64 total) {
            seen.append({done, total});
        };
        return run;
    }
};

void setTime(int hour, int minute)
{
    // Keeps the day already pinned and changes the time alone, so a test that moved to another day
    // stays there.
    Clock::pin(QDateTime(Clock::today(), QTime(hour, minute)));
}

// "", "in" or "in-out" of the member's row that day: "23:50", "23:50-00:20".
QString visitOf(qint64 member, const QString &date)
{
    const auto row = AttendanceRepository().getRecord(member, date);
    // A missing row reads as "", which lets a test state "no visit" and "this visit" in the same
    // column.
    if (!row)
        return {};
    const QVariant out = row->value(QStringLiteral("checked_out_at"));
    const QString in = row->value(QStringLiteral("checked_in_at")).toString();
    return out.isNull() ? in : in + QLatin1Char('-') + out.toString();
}

// Seeds "in" or "in-out" as visitOf reads it; nothing for "".
void seedVisit(qint64 member, const QString &date, const QString &visit)
{
    // Anything without a hyphen is stored as the check-in just as it stands. The midnight cases
    // use this to plant the unreadable time "late".
    if (visit.isEmpty())
        return;
    const QStringList times = visit.split(QLatin1Char('-'));
    Seed::VisitSeed seed = Seed::visit(member).on(date).in(times.at(0));
    if (times.size() > 1)
        seed.out(times.at(1));
    seed.add();
}

int rowCount(const QString &date)
{
    return readMaps(db().exec(QStringLiteral("SELECT id FROM attendance WHERE date = ?"), {date})).size();
}

// SQLite bumps this header field once per committed write transaction.
quint32 fileChangeCounter()
{
    // The SQLite file header keeps its change counter at offset 24, as four bytes with the highest
    // first: 00 00 01 02 reads as 258. The tests depend on a rollback journal, since in WAL mode
    // the counter need not move with each transaction. An unreadable file gives 0.
    QFile file(DatabaseHelper::getDbPath());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(24))
        return 0;
    const QByteArray bytes = file.read(4);
    // The cast to quint8 comes first because a char may be signed: a byte of 0x80 or more would
    // otherwise spread its sign over the higher bytes.
    return (quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16) | (quint32(quint8(bytes[2])) << 8) |
           quint32(quint8(bytes[3]));
}

// Must be the day on which TestEnv starts the clock, since many tests use it as today without
// pinning a date.
const QString kToday = QStringLiteral("2025-03-05");

} // namespace

void TstAttendanceRepository::duration_ofCheckInAndOut_data()
{
    QTest::addColumn<OptText>("in");
    QTest::addColumn<OptText>("out");
    QTest::addColumn<std::optional<int>>("minutes");
    QTest::addColumn<QString>("label");

    // Wraps a literal so that the column gets exactly the type it was declared with; Qt Test
    // refuses a value of another type.
    const auto t = [](const char *text) {
        return OptText(QString::fromLatin1(text));
    };
    const std::optional<int> none;
    QTest::newRow("over an hour") << t("09:15") << t("10:20") << std::optional<int>(65) << "1h 5m";
    QTest::newRow("under an hour") << t("09:00") << t("09:45") << std::optional<int>(45) << "45m";
    QTest::newRow("whole hours") << t("08:00") << t("10:00") << std::optional<int>(120) << "2h 0m";
    QTest::newRow("same minute") << t("10:00") << t("10:00") << std::optional<int>(0) << "0m";
    // The check-out is the smaller time, so a day is added: 23:50 is minute 1430 and 00:10 is
    // minute 10, and 10 - 1430 + 1440 = 20.
    QTest::newRow("over midnight") << t("23:50") << t("00:10") << std::optional<int>(20) << "20m";
    // The longest stay still accepted over midnight: 479 - 1200 + 1440 = 719 minutes. The next
    // row, one minute longer, reaches 720 and has no duration.
    QTest::newRow("over midnight, just under 12 h") << t("20:00") << t("07:59") << std::optional<int>(719) << "11h 59m";
    QTest::newRow("over midnight, 12 h") << t("20:00") << t("08:00") << none << "In: 20:00";
    // Read as a stay over midnight this would be 540 - 600 + 1440 = 1380 minutes, far past the
    // limit, so it counts as no duration and the label falls back to the check-in.
    QTest::newRow("an earlier check-out the same day") << t("10:00") << t("09:00") << none << "In: 10:00";
    QTest::newRow("still in") << t("09:00") << OptText() << none << "In: 09:00";
    QTest::newRow("no times") << OptText() << OptText() << none << "—";
    QTest::newRow("out without in") << OptText() << t("10:00") << none << "—";
    // The label repeats the stored check-in even when it cannot be read as a time.
    QTest::newRow("not a time") << t("nine") << t("10:00") << none << "In: nine";
    QTest::newRow("with seconds") << t("09:00:00") << t("10:00:00") << none << "In: 09:00:00";
    // Single digits are accepted: 9:05 is minute 545 and 10:7 is minute 607, which leaves 62.
    QTest::newRow("unpadded") << t("9:05") << t("10:7") << std::optional<int>(62) << "1h 2m";
}

void TstAttendanceRepository::duration_ofCheckInAndOut()
{
    QFETCH(OptText, in);
    QFETCH(OptText, out);
    QFETCH(std::optional<int>, minutes);
    QFETCH(QString, label);
    const Attendance visit{1, in, out};
    QCOMPARE(visit.sessionDuration(), minutes);
    QCOMPARE(visit.durationLabel(), label);
}

void TstAttendanceRepository::fromMap_readsTimesAndNulls()
{
    // A typed null, as a query returns for an empty column, must become an absent check-out and
    // not an empty text. The id and the date in the map have no counterpart in the expected value.
    const Attendance a =
        Attendance::fromMap({{QStringLiteral("id"), 3},
                             {QStringLiteral("member_id"), 17},
                             {QStringLiteral("date"), kToday},
                             {QStringLiteral("checked_in_at"), QStringLiteral("07:30")},
                             {QStringLiteral("checked_out_at"), QVariant(QMetaType::fromType<QString>())}});
    QCOMPARE(a, (Attendance{17, QStringLiteral("07:30"), std::nullopt}));
}

void TstAttendanceRepository::toggleAnswerText_convertsBothWays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<ToggleAnswer>>("answer");
    QTest::newRow("in") << "in" << std::optional(ToggleAnswer::In);
    QTest::newRow("out") << "out" << std::optional(ToggleAnswer::Out);
    QTest::newRow("none") << "none" << std::optional(ToggleAnswer::None);
    // The words are matched exactly, so a different case gives no answer rather than a guess.
    QTest::newRow("other case") << "In" << std::optional<ToggleAnswer>();
    QTest::newRow("empty") << "" << std::optional<ToggleAnswer>();
    QTest::newRow("another word") << "removed" << std::optional<ToggleAnswer>();
}

void TstAttendanceRepository::toggleAnswerText_convertsBothWays()
{
    QFETCH(QString, text);
    QFETCH(std::optional<ToggleAnswer>, answer);
    QCOMPARE(toggleAnswerFromText(text), answer);
    // The way back from answer to text exists only where the text was understood.
    if (answer)
        QCOMPARE(toggleAnswerText(*answer), text);
}

void TstAttendanceRepository::toggle_cyclesInOutNone()
{
    // Walks one member through a full round. The third tap deletes the row instead of clearing its
    // times, and the fourth starts a new visit at 18:00 that keeps nothing of the morning's.
    const qint64 id = addMember(QStringLiteral("Ali"));
    setTime(9, 15);
    QCOMPARE(m_repo.toggle(id, kToday), ToggleAnswer::In);
    QCOMPARE(m_repo.getRecord(id, kToday)->value(QStringLiteral("checked_in_at")).toString(), QStringLiteral("09:15"));
    QVERIFY(m_repo.getRecord(id, kToday)->value(QStringLiteral("checked_out_at")).isNull());

    setTime(10, 20);
    QCOMPARE(m_repo.toggle(id, kToday), ToggleAnswer::Out);
    const QVariantMap out = *m_repo.getRecord(id, kToday);
    QCOMPARE(out.value(QStringLiteral("checked_in_at")).toString(), QStringLiteral("09:15"));
    QCOMPARE(out.value(QStringLiteral("checked_out_at")).toString(), QStringLiteral("10:20"));
    QCOMPARE(Attendance::fromMap(out).durationLabel(), QStringLiteral("1h 5m"));

    QCOMPARE(m_repo.toggle(id, kToday), ToggleAnswer::None);
    QCOMPARE(m_repo.getRecord(id, kToday), std::nullopt);
    QCOMPARE(rowCount(kToday), 0);

    setTime(18, 0);
    QCOMPARE(m_repo.toggle(id, kToday), ToggleAnswer::In);
    QCOMPARE(m_repo.getRecord(id, kToday)->value(QStringLiteral("checked_in_at")).toString(), QStringLiteral("18:00"));
    QCOMPARE(rowCount(kToday), 1);
}

void TstAttendanceRepository::toggle_pastDateUsesCurrentTime()
{
    // The date comes from the caller and the time from the clock: a visit entered for 1 February
    // at 14:07 today is stored as 14:07 on that day.
    const qint64 id = addMember(QStringLiteral("Sana"));
    setTime(14, 7);
    QCOMPARE(m_repo.toggle(id, QStringLiteral("2025-02-01")), ToggleAnswer::In);
    QCOMPARE(m_repo.getRecord(id, QStringLiteral("2025-02-01"))->value(QStringLiteral("checked_in_at")).toString(),
             QStringLiteral("14:07"));
    QCOMPARE(m_repo.getRecord(id, kToday), std::nullopt);
}

void TstAttendanceRepository::toggle_keepsMembersAndDaysApart()
{
    const qint64 a = addMember(QStringLiteral("A"));
    const qint64 b = addMember(QStringLiteral("B"));
    QCOMPARE(m_repo.toggle(a, kToday), ToggleAnswer::In);
    QCOMPARE(m_repo.toggle(b, kToday), ToggleAnswer::In);
    QCOMPARE(m_repo.toggle(a, QStringLiteral("2025-03-04")), ToggleAnswer::In);
    // The second tap of A today may close that one row. B's visit today and A's own visit of the
    // day before have to stay open.
    QCOMPARE(m_repo.toggle(a, kToday), ToggleAnswer::Out);
    QVERIFY(m_repo.getRecord(b, kToday)->value(QStringLiteral("checked_out_at")).isNull());
    QVERIFY(m_repo.getRecord(a, QStringLiteral("2025-03-04"))->value(QStringLiteral("checked_out_at")).isNull());
}

void TstAttendanceRepository::getAttendanceForDate_listsVisitsByCheckIn()
{
    // The later visitor is both added and checked in first, so the expected order can come from
    // the check-in time but not from ids or insertion. The third member has a visit on another day
    // and must not appear.
    const qint64 late = addMember(QStringLiteral("Late Comer"), 12, QStringLiteral("Yearly Premium"));
    const qint64 early = addMember(QStringLiteral("Early Bird"), 3, QStringLiteral("Quarterly Plan"));
    const qint64 absent = addMember(QStringLiteral("Not Today"));
    setTime(18, 30);
    m_repo.toggle(late, kToday);
    setTime(6, 5);
    m_repo.toggle(early, kToday);
    setTime(7, 0);
    m_repo.toggle(early, kToday);
    m_repo.toggle(absent, QStringLiteral("2025-03-04"));

    const QList<AttendanceWithMember> visits = m_repo.getAttendanceForDate(kToday);
    const QList<AttendanceWithMember> expected{
        {{early, QStringLiteral("06:05"), QStringLiteral("07:00")},
         QStringLiteral("Early Bird"),
         QStringLiteral("Quarterly Plan"),
         3},
        {{late, QStringLiteral("18:30"), std::nullopt},
         QStringLiteral("Late Comer"),
         QStringLiteral("Yearly Premium"),
         12},
    };
    QCOMPARE(visits, expected);
    // A day without visits gives an empty list, not an error.
    QVERIFY(m_repo.getAttendanceForDate(QStringLiteral("2025-03-06")).isEmpty());
}

void TstAttendanceRepository::getCheckedInMemberIds_includesCheckedOut()
{
    const QList<qint64> ids = addMembers(3);
    m_repo.toggle(ids[0], kToday);
    m_repo.toggle(ids[1], kToday);
    // Present means having a row for the day, so a member who has already left still counts.
    m_repo.toggle(ids[1], kToday); // checked out
    m_repo.toggle(ids[2], QStringLiteral("2025-03-04"));
    QList<qint64> present = m_repo.getCheckedInMemberIds(kToday);
    // Sorted because the order of the ids is not part of what is checked here.
    std::sort(present.begin(), present.end());
    QCOMPARE(present, (QList<qint64>{ids[0], ids[1]}));
}

void TstAttendanceRepository::markAllPresent_checksInOnlyMissing()
{
    const QList<qint64> ids = addMembers(5);
    setTime(8, 0);
    // Of five members one is in and one has been in and out, so three are missing and the answer
    // counts just those.
    m_repo.toggle(ids[1], kToday);
    setTime(8, 30);
    m_repo.toggle(ids[3], kToday);
    setTime(9, 10);
    m_repo.toggle(ids[3], kToday); // checked in and out
    setTime(10, 45);
    QCOMPARE(m_repo.markAllPresent(ids, kToday), 3);

    QCOMPARE(rowCount(kToday), 5);
    for (const int i : {0, 2, 4}) {
        const QVariantMap row = *m_repo.getRecord(ids[i], kToday);
        QCOMPARE(row.value(QStringLiteral("checked_in_at")).toString(), QStringLiteral("10:45"));
        QVERIFY(row.value(QStringLiteral("checked_out_at")).isNull());
    }
    // The two earlier visits keep their own times; a run that overwrote rows would show 10:45
    // here.
    QCOMPARE(Attendance::fromMap(*m_repo.getRecord(ids[1], kToday)), (Attendance{ids[1], QStringLiteral("08:00"), {}}));
    QCOMPARE(Attendance::fromMap(*m_repo.getRecord(ids[3], kToday)),
             (Attendance{ids[3], QStringLiteral("08:30"), QStringLiteral("09:10")}));
}

void TstAttendanceRepository::markAllPresent_writesOneTransaction()
{
    const QList<qint64> ids = addMembers(20);
    // Read after the members are seeded, because seeding writes to the file as well.
    const quint32 before = fileChangeCounter();
    m_repo.markAllPresent(ids, kToday);
    QCOMPARE(rowCount(kToday), 20);
    // Twenty check-ins in one commit move the counter by one; a commit for each member would move
    // it by at least twenty.
    QCOMPARE(fileChangeCounter(), before + 1);
}

void TstAttendanceRepository::markAllPresent_writesNothingWhenAllPresent()
{
    const QList<qint64> ids = addMembers(3);
    for (const qint64 id : ids)
        m_repo.toggle(id, kToday);
    // One member has already checked out. The run must neither reopen that visit nor add a second
    // one.
    m_repo.toggle(ids[0], kToday);
    const quint32 before = fileChangeCounter();

    QCOMPARE(m_repo.markAllPresent(ids, kToday), 0);
    QCOMPARE(m_repo.markAllPresent({}, kToday), 0);
    // An unchanged counter shows that neither call stored anything, not even a log entry.
    QCOMPARE(fileChangeCounter(), before);
    QCOMPARE(rowCount(kToday), 3);
    QVERIFY(!m_repo.getRecord(ids[0], kToday)->value(QStringLiteral("checked_out_at")).isNull());
}

void TstAttendanceRepository::markAllPresent_fallsBackOnDuplicateIds()
{
    // The second insert of the same member breaks the batch; the member-by-
    // member retry still checks everyone in once.
    const QList<qint64> ids = addMembers(3);
    const quint32 before = fileChangeCounter();
    // Four ids name three members, and the answer counts members checked in, not ids passed.
    QCOMPARE(m_repo.markAllPresent({ids[0], ids[1], ids[0], ids[2]}, kToday), 3);
    QCOMPARE(rowCount(kToday), 3);
    // The retry is one transaction too.
    QCOMPARE(fileChangeCounter(), before + 1);
    QList<qint64> present = m_repo.getCheckedInMemberIds(kToday);
    std::sort(present.begin(), present.end());
    QCOMPARE(present, ids);
}

void TstAttendanceRepository::markAllPresent_fallbackErrorPropagates()
{
    const QList<qint64> ids = addMembers(2);
    // Id 999 belongs to nobody in this new database, so the retry fails as well and the error
    // reaches the caller. It stands in the middle so that ids[0] is handled before the failure,
    // and its check-in has to be rolled back too.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_repo.markAllPresent({ids[0], 999, ids[1]}, kToday));
    QCOMPARE(m_repo.getRecord(999, kToday), std::nullopt);
    // Nobody is left half marked.
    QCOMPARE(rowCount(kToday), 0);
}

void TstAttendanceRepository::markAllPresent_waitsForAnotherConnectionsLock()
{
    // Another window holds the database well past a single busy wait and
    // checks one of the members in meanwhile: the run waits, then writes the
    // others in one transaction and leaves that check-in alone.
    const QList<qint64> ids = addMembers(300);
    // Taken before the other window opens its transaction, so its commit is part of the later
    // difference.
    const quint32 before = fileChangeCounter();
    Reports reports;
    AttendanceRepository::MarkAllRun run = reports.run(QStringLiteral("10:00"));
    {
        // The inner block ends the holder's life before the rows and the counter are examined.
        LockHolder window(DatabaseHelper::getDbPath(), ids[0]);
        QVERIFY2(window.error().isEmpty(), qPrintable(window.error()));
        // Lets go once the run has reported that it waits.
        run.progress = [&](qint64 done, qint64 total) {
            // The list is empty at the first report alone, so the lock is released exactly once,
            // by the run's own sign that it is waiting. That avoids a fixed delay, which might let
            // go before the run has met the lock.
            if (reports.seen.isEmpty())
                window.release();
            reports.seen.append({done, total});
        };
        // Runs on the calling thread, so the callback and the checks that follow need no locking
        // of their own.
        AttendanceRepository::markAllPresentInFile(DatabaseHelper::getDbPath(), ids, kToday, run);
        // The holder's commit may still be finishing when its error is to be read; joining the
        // thread settles both.
        window.wait();
        QVERIFY2(window.error().isEmpty(), qPrintable(window.error()));
    }
    QCOMPARE(rowCount(kToday), 300);
    // The check-in made by the other window keeps its 08:00, while the last member has the 10:00
    // given to the run.
    QCOMPARE(m_repo.getRecord(ids[0], kToday)->value(QStringLiteral("checked_in_at")).toString(),
             QStringLiteral("08:00"));
    QCOMPARE(m_repo.getRecord(ids[299], kToday)->value(QStringLiteral("checked_in_at")).toString(),
             QStringLiteral("10:00"));
    // The other window's commit and this one.
    QCOMPARE(fileChangeCounter(), before + 2);
    QVERIFY(reports.seen.size() >= 2);
    QCOMPARE(reports.seen.first(), (QPair<qint64, qint64>(0, 0)));
    // The total is 299 and not 300: the member checked in by the other window was not yet visible
    // when the run began, so the missing members must be worked out after the lock is obtained.
    QCOMPARE(reports.seen.last(), (QPair<qint64, qint64>(299, 299)));
}

void TstAttendanceRepository::markAllPresent_lockNeverFreedWritesNothing_data()
{
    QTest::addColumn<bool>("stopped"); // else the wait runs out
    QTest::newRow("held past the wait") << false;
    QTest::newRow("stopped while waiting") << true;
}

void TstAttendanceRepository::markAllPresent_lockNeverFreedWritesNothing()
{
    QFETCH(bool, stopped);
    const QList<qint64> ids = addMembers(3);
    Reports reports;
    AttendanceRepository::MarkAllRun run = reports.run(QStringLiteral("10:00"));
    // The run gets a pointer to this flag, so it has to live until the call returns. In the second
    // data row it is already set when the run starts.
    const std::atomic_bool stop = stopped;
    run.stop = &stop;
    // Both waits are chosen against the holder's 10 s limit. At 600 ms the wait ends while the
    // lock is still held. At 60 s it cannot end first, so a run that ignored the stop flag would
    // get the lock after all, report no error and fail the check.
    run.lockWait = std::chrono::milliseconds(stopped ? 60000 : 600);
    {
        // Leaving this block releases and joins the holder, so its single check-in is committed
        // before the rows are counted.
        LockHolder window(DatabaseHelper::getDbPath(), ids[0]);
        const QString error =
            errorOf([&] { AttendanceRepository::markAllPresentInFile(DatabaseHelper::getDbPath(), ids, kToday, run); });
        QVERIFY2(error.startsWith(QStringLiteral("The database stayed busy")), qPrintable(error));
    }
    // Only the other window's check-in.
    QCOMPARE(rowCount(kToday), 1);
    // One report of waiting and no progress: the run gave up before it wrote anything.
    QCOMPARE(reports.seen, (QList<QPair<qint64, qint64>>{{0, 0}}));
}

void TstAttendanceRepository::checkInOrOut_closesAVisitOverMidnight_data()
{
    // Today is 6 March; the visits of 5 March and 6 March before the tap.
    QTest::addColumn<QString>("yesterday");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<AttendanceRepository::DeskAnswer>("answer");
    QTest::addColumn<QString>("yesterdayAfter");
    QTest::addColumn<QString>("todayAfter");
    QTest::addColumn<std::optional<int>>("minutes");

    using A = AttendanceRepository::DeskAnswer;
    const QTime twenty(0, 20);
    QTest::newRow("no visit") << ""
                              << "" << twenty << A::CheckedIn << ""
                              << "00:20" << std::optional<int>();
    // The tap falls on 6 March but closes the row of 5 March, and no row is made for the new day:
    // 20 - 1430 + 1440 = 30 minutes.
    QTest::newRow("in at 23:50, out at 00:20") << "23:50"
                                               << "" << twenty << A::CheckedOut << "23:50-00:20"
                                               << "" << std::optional<int>(30);
    // From 12:21, minute 741, to 00:20 is 20 - 741 + 1440 = 719 minutes, the last length at which
    // yesterday's visit is still closed. A check-in one minute earlier makes 720, and the tap
    // starts a new visit instead.
    QTest::newRow("open for 11 h 59 m") << "12:21"
                                        << "" << twenty << A::CheckedOut << "12:21-00:20"
                                        << "" << std::optional<int>(719);
    QTest::newRow("open for 12 h is left alone") << "12:20"
                                                 << "" << twenty << A::CheckedIn << "12:20"
                                                 << "00:20" << std::optional<int>();
    QTest::newRow("yesterday's visit already closed") << "22:00-23:00"
                                                      << "" << twenty << A::CheckedIn << "22:00-23:00"
                                                      << "00:20" << std::optional<int>();
    // With both days open, the tap closes today's visit and leaves yesterday's open, although at
    // 30 minutes it would qualify.
    QTest::newRow("today's visit comes first") << "23:50"
                                               << "00:05" << twenty << A::CheckedOut << "23:50"
                                               << "00:05-00:20" << std::optional<int>(15);
    // A third tap at the desk changes nothing, unlike toggle(), which would delete the row.
    QTest::newRow("today's visit checked out") << ""
                                               << "00:05-00:10" << twenty << A::AlreadyOut << ""
                                               << "00:05-00:10" << std::optional<int>(5);
    // Without a readable check-in there is no length to hold against the 12 hours, so the old row
    // is not touched.
    QTest::newRow("an unreadable check-in is left alone") << "late"
                                                          << "" << twenty << A::CheckedIn << "late"
                                                          << "00:20" << std::optional<int>();
}

void TstAttendanceRepository::checkInOrOut_closesAVisitOverMidnight()
{
    QFETCH(QString, yesterday);
    QFETCH(QString, today);
    QFETCH(QTime, now);
    QFETCH(AttendanceRepository::DeskAnswer, answer);
    QFETCH(QString, yesterdayAfter);
    QFETCH(QString, todayAfter);
    QFETCH(std::optional<int>, minutes);
    const QString day5 = QStringLiteral("2025-03-05");
    const QString day6 = QStringLiteral("2025-03-06");
    const qint64 id = addMember(QStringLiteral("Ali"));
    const qint64 other = addMember(QStringLiteral("Sara"));
    seedVisit(id, day5, yesterday);
    seedVisit(id, day6, today);
    // An open visit of someone else that would also fit the 12 hours, there to catch an update
    // that forgets the member.
    seedVisit(other, day5, QStringLiteral("23:40"));
    // Moves today to 6 March, the day that is tapped; yesterday's visit is considered only when
    // the two agree.
    Clock::pin(QDateTime(QDate(2025, 3, 6), now));

    const AttendanceRepository::DeskTap tap = m_repo.checkInOrOut(id, day6);
    QCOMPARE(tap.answer, answer);
    QCOMPARE(visitOf(id, day5), yesterdayAfter);
    QCOMPARE(visitOf(id, day6), todayAfter);
    // What the tap answers is what was stored.
    const QString acted = tap.visit.date == day5 ? yesterdayAfter : todayAfter;
    QCOMPARE(tap.visit.attendance.memberId, id);
    // The row is looked up by the date the tap reports, so a visit closed over midnight must be
    // reported under 5 March, the day it began.
    QCOMPARE(visitOf(id, tap.visit.date), acted);
    QCOMPARE(tap.visit.attendance.sessionDuration(), minutes);
    // Another member's open visit is nobody else's business.
    QCOMPARE(visitOf(other, day5), QStringLiteral("23:40"));
}

void TstAttendanceRepository::checkInOrOut_onAPastDayNeverReachesBack()
{
    // Reaching back is for today: a tap on a past day acts on that day alone.
    const qint64 id = addMember(QStringLiteral("Ali"));
    seedVisit(id, QStringLiteral("2025-03-05"), QStringLiteral("23:50"));
    // At 00:20 the visit from 23:50 would be only 30 minutes long, well within the limit. What
    // keeps it open is that the tapped day, 6 March, is not today, 7 March.
    Clock::pin(QDateTime(QDate(2025, 3, 7), QTime(0, 20)));
    QCOMPARE(m_repo.checkInOrOut(id, QStringLiteral("2025-03-06")).answer, AttendanceRepository::DeskAnswer::CheckedIn);
    QCOMPARE(visitOf(id, QStringLiteral("2025-03-05")), QStringLiteral("23:50"));
    QCOMPARE(visitOf(id, QStringLiteral("2025-03-06")), QStringLiteral("00:20"));
}

void TstAttendanceRepository::removeVisit_deletesOnlyThatDay()
{
    const qint64 id = addMember(QStringLiteral("Ali"));
    const qint64 other = addMember(QStringLiteral("Sara"));
    // Three rows that differ from one another in the day or the member, so a delete that left out
    // either condition would take a neighbour with it.
    seedVisit(id, kToday, QStringLiteral("07:10-08:35"));
    seedVisit(id, QStringLiteral("2025-03-04"), QStringLiteral("07:00-08:00"));
    seedVisit(other, kToday, QStringLiteral("07:00"));
    m_repo.removeVisit(id, kToday);
    QCOMPARE(visitOf(id, kToday), QString());
    QCOMPARE(visitOf(id, QStringLiteral("2025-03-04")), QStringLiteral("07:00-08:00"));
    QCOMPARE(visitOf(other, kToday), QStringLiteral("07:00"));
}

void TstAttendanceRepository::membersWithRoll_findsEveryStatus()
{
    const qint64 active = Seed::member().named(QStringLiteral("Active")).roll(5).addId();
    // Two members may share a roll number when their status differs, so the answer is a list. The
    // checks expect the one created first at the front.
    const qint64 expired =
        Seed::member().named(QStringLiteral("Expired")).roll(5).status(QStringLiteral("expired")).addId();
    Seed::member().named(QStringLiteral("Other")).roll(6).addId();
    const QList<Member> found = m_repo.membersWithRoll(5);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).id, std::optional<qint64>(active));
    QCOMPARE(found.at(1).id, std::optional<qint64>(expired));
    QCOMPARE(found.at(1).status, QStringLiteral("expired"));
    QVERIFY(m_repo.membersWithRoll(7).isEmpty());
}

void TstAttendanceRepository::changeMark_movesWithEveryWrite()
{
    const qint64 id = addMember(QStringLiteral("Ali"));
    const QString first = m_repo.changeMark();
    QVERIFY(!first.isEmpty());
    // Reading the mark twice with no write between must give the same text, or a caller comparing
    // marks would see changes that never happened.
    QCOMPARE(m_repo.changeMark(), first);

    m_repo.toggle(id, kToday);
    const QString afterTap = m_repo.changeMark();
    QVERIFY(afterTap != first);

    // A write through another connection (a mark-all worker, another window).
    const ScopedConnection other(DatabaseHelper::getDbPath(), ScopedConnection::Mode::ReadWrite);
    // The write touches members and not attendance, so a mark drawn from the attendance rows alone
    // would miss it. finish() ends the statement, and with it the write, before the mark is read
    // again.
    other.exec(QStringLiteral("UPDATE members SET notes = 'x' WHERE id = ?"), {id}).finish();
    QVERIFY(m_repo.changeMark() != afterTap);
}

void TstAttendanceRepository::attendanceCount_countsEveryDay()
{
    const qint64 id = addMember(QStringLiteral("Regular"));
    const qint64 other = addMember(QStringLiteral("Other"));
    // A member with no visits counts as 0. The other member's visit below must not raise the count
    // either.
    QCOMPARE(m_repo.getMemberAttendanceCount(id), 0);
    for (const char *day : {"2025-03-01", "2025-03-02", "2025-03-05"})
        m_repo.toggle(id, QString::fromLatin1(day));
    m_repo.toggle(other, kToday);
    QCOMPARE(m_repo.getMemberAttendanceCount(id), 3);
}

void TstAttendanceRepository::attendancePercent_ofDaysSinceJoining_data()
{
    // Today is 2025-03-05 10:00.
    QTest::addColumn<QString>("joinDate");
    QTest::addColumn<int>("visits");
    QTest::addColumn<double>("percent");
    QTest::newRow("joined today, came today") << "2025-03-05" << 1 << 100.0;
    // The joining day and today both count: 24 February to 5 March is 9 days apart, so 10 days,
    // and 5 visits make 50 percent.
    QTest::newRow("joined 9 days ago, 5 visits") << "2025-02-24" << 5 << 50.0;
    QTest::newRow("joined 3 days ago, 1 visit") << "2025-03-02" << 1 << 25.0;
    // Six visits over two days would be 300 percent; the result is capped at 100.
    QTest::newRow("more visits than days") << "2025-03-04" << 6 << 100.0;
    QTest::newRow("never came") << "2025-02-24" << 0 << 0.0;
    // The time of day is disregarded. Whole days elapsed since 18:00 would be 8, making 9 days and
    // about 56 percent instead of 50.
    QTest::newRow("join date with time") << "2025-02-24 18:00:00" << 5 << 50.0;
    // With no join date to count from, the result is 0 in spite of the visits.
    QTest::newRow("unreadable join date") << "24/02/2025" << 3 << 0.0;
    QTest::newRow("joining tomorrow counts one day") << "2025-03-06" << 1 << 100.0;
    QTest::newRow("two days ahead, no visits") << "2025-03-07" << 0 << 0.0; // no days: not 0/0
    // Visits without any days to divide by give 0 too, not infinity and not the cap of 100.
    QTest::newRow("two days ahead, visits") << "2025-03-07" << 2 << 0.0;
    QTest::newRow("a week ahead, visits") << "2025-03-12" << 2 << 0.0;
}

void TstAttendanceRepository::attendancePercent_ofDaysSinceJoining()
{
    QFETCH(QString, joinDate);
    QFETCH(int, visits);
    QFETCH(double, percent);
    const qint64 id = addMember(QStringLiteral("Counted"));
    // One visit a day, going back from today: 3 visits fall on 5, 4 and 3 March. They must lie on
    // different days, because a second toggle on the same day would check out instead of adding a
    // row. Some may fall before the join date and are still counted.
    for (int i = 0; i < visits; ++i)
        m_repo.toggle(id, Clock::today().addDays(-i).toString(Qt::ISODate));
    const double result = m_repo.getMemberAttendancePercent(id, joinDate);
    // Checked by itself so that a division of 0 by 0 is seen for what it is and not merely as a
    // wrong number.
    QVERIFY(!std::isnan(result));
    QCOMPARE(result, percent);
}

// The main function creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TstAttendanceRepository)
#include "tst_attendance_repository.moc"

/*
 * Runs the automatic backup service against a throwaway database and folder and checks what lands
 * on disk, in the settings table, in the log and in the returned outcome. Most tests set the
 * settings through small helpers, move a controlled clock, then call a check or a direct copy
 * themselves; a few let real timers do it. The service is one shared instance, so its timers,
 * intervals and check count outlive a test. Setup therefore builds a fresh environment before each
 * data row, and teardown stops the timer and restores the intervals. Expected file names and times
 * follow from a clock that starts at 2025-03-05 10:00.
 */
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include "activity/activity_log.h"
#include "backup/auto_backup_service.h"
#include "database/database_helper.h"
#include "database/scoped_connection.h"
#include "database/settings.h"
#include "database/sqlite_snapshot.h"
#include "support/test_env.h"
#include "utils/clock.h"
#include "utils/database_error.h"

using namespace std::chrono_literals;

namespace {

// Marks "no row at all" in data tables, which is a different case from an empty value:
// putSetting() deletes the key when it sees this text.
const QString kAbsent = QStringLiteral("<absent>");
// The length is given because the sixteenth byte is a NUL. Built from the literal alone, the array
// would stop before it at 15 bytes and never equal the left(16) of a real database file.
const QByteArray kSqliteHeader("SQLite format 3\0", 16);
constexpr qint64 kHour = 3'600'000;

// One instance serves the whole run, so checksRun() keeps counting from test to test. Tests must
// compare it with a value read beforehand, not with zero.
AutoBackupService &service()
{
    return AutoBackupService::instance();
}

} // namespace

// QtTest finds the private slots by name: a slot ending in _data fills the table for the slot
// without that ending, and init() and cleanup() run around every row, not just around every test
// function. Helpers sit outside the slots section, since a slot there would be run as a test.
class TestAutoBackupService final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checkFollowsSettings_data();
    void checkFollowsSettings();
    void firstCopySetsLastRunThenWaits();
    void eachCopyIsLogged();
    void stampAndLastRunForm_data();
    void stampAndLastRunForm();
    void intervalSinceLastRun_data();
    void intervalSinceLastRun();
    void keepsNewestFifteen_data();
    void keepsNewestFifteen();
    void deletedFolderCopiesNothing();
    void missingDatabaseFileCopiesNothing();
    void failingCopyIsLoggedAndKeepsLastRun();
    void overwritesFileOfSameName();
    void settingsWriteFailureThrows();
    void retentionKeepsTheNewBackup_data();
    void retentionKeepsTheNewBackup();
    void staleLeftoversAreRemoved();
    void backupHoldsOnlyCommittedData();
    void backupWaitsForAWriterOnTheFile();
    void outcomeTellsWhatHappened_data();
    void outcomeTellsWhatHappened();
    void timersRunChecksUntilStopped();
    void pendingFirstCheckSurvivesStop();
    void restartReplacesPeriodicTimer();
    void timerCopiesOffTheGuiThread();
    void damagedDatabaseIsKeptApartUntilAGoodCopy();
    void damagedCopiesNeverPushGoodOnesOut_data();
    void damagedCopiesNeverPushGoodOnesOut();

private:
    void enable(); // on, into m_folder, no last run
    QStringList backups() const;
    QString inFolder(const QString &name) const;
    void touch(const QString &name, const QDateTime &modified = {}) const;
    std::optional<QString> lastRun();
    // Takes raw text, so a test can store values that a settings page might never write, such as
    // "abc" for the interval.
    void putSetting(const QString &key, const QString &value); // kAbsent removes it
    void damageLiveDatabase();
    QStringList damagedCopies() const;

    // Owns the test's database location and root folder. It is replaced for each row, so nothing
    // should keep paths from it across tests.
    std::unique_ptr<TestEnv> m_env;
    // Lies under the root of m_env and is created by init(). Some tests delete it on purpose.
    QString m_folder;
};

void TestAutoBackupService::init()
{
    m_env = std::make_unique<TestEnv>();
    m_folder = QDir(m_env->root()).filePath("backups");
    QVERIFY(QDir().mkpath(m_folder));
    // Opening the database is what makes the file exist. Without this a test that writes no
    // setting first would have no source to copy, and the existence check below would fail.
    DatabaseHelper::instance().database(); // the file to copy
    QVERIFY(QFileInfo::exists(m_env->dbPath()));
}

// Also runs after a failed test, so a test that returns early at a failed check still hands a
// stopped service with its usual intervals to the next one.
void TestAutoBackupService::cleanup()
{
    // Stopped before the environment goes, or a periodic check could fire while the database and
    // folder are being replaced.
    service().stop();
    service().setIntervals(AutoBackupService::kFirstCheckDelay, AutoBackupService::kCheckPeriod);
    m_env.reset();
}

void TestAutoBackupService::enable()
{
    Settings::set("auto_backup_enabled", "1");
    Settings::set("auto_backup_path", m_folder);
}

// The pattern is wider than the service's own idea of a backup: it also matches "….damaged.sqlite"
// names, so tests with damaged copies subtract damagedCopies(). Folders are left out by
// QDir::Files. The stamps have fixed width, so sorting by name is sorting by time.
QStringList TestAutoBackupService::backups() const
{
    return QDir(m_folder).entryList({"travik_autobackup_*.sqlite"}, QDir::Files, QDir::Name);
}

void TestAutoBackupService::touch(const QString &name, const QDateTime &modified) const
{
    QFile file(QDir(m_folder).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    // The byte must reach the file before the time is set. Left in the buffer, it would be written
    // on close and move the modification time back to now.
    file.flush();
    if (modified.isValid())
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Gives the path with native separators, the form in which the service reports copies in its
// messages and results. On Windows a comparison with plain filePath() output would differ in the
// slashes.
QString TestAutoBackupService::inFolder(const QString &name) const
{
    return QDir::toNativeSeparators(QDir(m_folder).filePath(name));
}

// An empty optional means that no time was ever recorded, which tests tell apart from a recorded
// but empty text.
std::optional<QString> TestAutoBackupService::lastRun()
{
    return Settings::get("auto_backup_last_run");
}

void TestAutoBackupService::putSetting(const QString &key, const QString &value)
{
    if (value == kAbsent)
        DatabaseHelper::instance().exec(QStringLiteral("DELETE FROM settings WHERE key = ?"), {key});
    else
        Settings::set(key, value);
}

void TestAutoBackupService::timerCopiesOffTheGuiThread()
{
    // The check of a large copy takes seconds: a timer's copy is made on a
    // worker thread, seen by the thread its log line comes from.
    enable();
    // Static because a message handler is a plain function pointer: the lambda can capture
    // nothing. Atomic because the worker thread writes it while the test's thread reads it.
    static std::atomic<QThread *> copiedOn = nullptr;
    static QtMessageHandler previous = nullptr;
    // The initialiser of a static runs once, so the value is cleared here in case the function is
    // entered again.
    copiedOn = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (text.startsWith(QLatin1String("Auto-backup completed successfully")))
            copiedOn = QThread::currentThread();
        // Passed on so that QtTest still sees and prints the messages while this handler is in
        // place.
        previous(type, context, text);
    });
    // The first check comes as soon as the event loop turns, and the hour-long period keeps a
    // second one out of the count.
    service().setIntervals(0ms, 1h);
    const int before = service().checksRun();
    service().start();
    // QTRY_COMPARE runs the event loop while it waits, which the timer needs. The lines after it
    // read the folder and the last run without waiting, so the test relies on the count rising
    // only once the copy is made and recorded.
    QTRY_COMPARE(service().checksRun(), before + 1);
    qInstallMessageHandler(previous);

    QVERIFY(copiedOn != nullptr);
    QVERIFY(copiedOn != QThread::currentThread());
    // Recorded once made, on the GUI thread's connection.
    QCOMPARE(backups(), QStringList{"travik_autobackup_2025-03-05T10-00-00.sqlite"});
    QCOMPARE(lastRun(), std::optional<QString>("2025-03-05T10:00:00.000"));
}

// Leaves a database that opens and answers queries but whose copy must be refused. Tests mend it
// by dropping the table damaged_probe.
void TestAutoBackupService::damageLiveDatabase()
{
    // The file is changed behind SQLite's back, so the connection is closed first and opened again
    // afterwards; an open one could go on using pages it had cached.
    DatabaseHelper::instance().closeDatabase();
    damageAnIndex(m_env->dbPath());
    // The fixture holds: only the full check sees the damage.
    QVERIFY(SqliteSnapshot::passesQuickCheck(m_env->dbPath()));
    QVERIFY(!SqliteSnapshot::passesIntegrityCheck(m_env->dbPath()));
    DatabaseHelper::instance().database();
}

QStringList TestAutoBackupService::damagedCopies() const
{
    return QDir(m_folder).entryList({"travik_autobackup_*.damaged.sqlite"}, QDir::Files, QDir::Name);
}

void TestAutoBackupService::checkFollowsSettings_data()
{
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("path"); // "<folder>" for the test's folder
    QTest::addColumn<bool>("copied");

    QTest::newRow("on") << "1"
                        << "<folder>" << true;
    QTest::newRow("off") << "0"
                         << "<folder>" << false;
    QTest::newRow("flag absent") << kAbsent << "<folder>" << false;
    // Just the exact text "1" switches backups on; other words that read as true do not.
    QTest::newRow("flag not 1") << "true"
                                << "<folder>" << false;
    QTest::newRow("path empty") << "1"
                                << "" << false;
    QTest::newRow("path absent") << "1" << kAbsent << false;
}

void TestAutoBackupService::checkFollowsSettings()
{
    QFETCH(QString, enabled);
    QFETCH(QString, path);
    QFETCH(bool, copied);

    putSetting("auto_backup_enabled", enabled);
    // The real folder is known only after init(), so the table holds a placeholder that is swapped
    // here.
    putSetting("auto_backup_path", path == "<folder>" ? m_folder : path);
    service().checkAndRunBackup();

    QCOMPARE(backups().size(), copied ? 1 : 0);
    // A skipped check must not record a time either, or the first check after switching backups on
    // would find a recent run and wait.
    QCOMPARE(lastRun().has_value(), copied);
}

void TestAutoBackupService::firstCopySetsLastRunThenWaits()
{
    enable();
    const QString first = "travik_autobackup_2025-03-05T10-00-00.sqlite";
    // An expected message is also an assertion: QtTest fails the test if it never comes. It has to
    // be announced before the call that logs it.
    QTest::ignoreMessage(QtDebugMsg, qPrintable("Auto-backup completed successfully to " + inFolder(first)));
    service().checkAndRunBackup();

    QCOMPARE(backups(), QStringList{first});
    QCOMPARE(readFile(inFolder(first)).left(16), kSqliteHeader);
    QCOMPARE(lastRun(), std::optional<QString>("2025-03-05T10:00:00.000"));
#ifdef Q_OS_UNIX
    // Members' data: for this user alone.
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // The mask keeps the read and write bits of owner, group and others and drops the rest, so
    // owner read and write must be set and the other four clear.
    QCOMPARE(QFile::permissions(inFolder(first)) & (others | QFileDevice::ReadOwner | QFileDevice::WriteOwner),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif

    // With no interval stored the default of three hours applies. The clock goes from 10:00:00 to
    // 12:59:59, one second short, so nothing happens; the next second makes it 13:00:00, and
    // exactly three hours is already due.
    Clock::advance(3 * kHour - 1000);
    service().checkAndRunBackup();
    QCOMPARE(backups().size(), 1);
    QCOMPARE(lastRun(), std::optional<QString>("2025-03-05T10:00:00.000"));

    Clock::advance(1000);
    service().checkAndRunBackup();
    QCOMPARE(backups(), (QStringList{first, "travik_autobackup_2025-03-05T13-00-00.sqlite"}));
    QCOMPARE(lastRun(), std::optional<QString>("2025-03-05T13:00:00.000"));
}

void TestAutoBackupService::eachCopyIsLogged()
{
    enable();
    const QString first = inFolder("travik_autobackup_2025-03-05T10-00-00.sqlite");
    QTest::ignoreMessage(QtDebugMsg, qPrintable("Auto-backup completed successfully to " + first));
    service().checkAndRunBackup();

    // Read after the copy: the live database holds the new row, while the copy opened below must
    // still have none.
    const QList<ActivityLog::Entry> log = ActivityLog::entries({});
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().action, QStringLiteral("backup"));
    QCOMPARE(log.first().detail, QStringLiteral("Backup saved as ") + first);
    // The copy was taken before its own row was written.
    const ScopedConnection copy(first, ScopedConnection::Mode::ReadOnly);
    QSqlQuery rows = copy.exec(QStringLiteral("SELECT COUNT(*) FROM activity_log"));
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toInt(), 0);
}

void TestAutoBackupService::stampAndLastRunForm_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("lastRunText");

    // The hour 14 would show a twelve-hour format, and the single-digit month, day, minute and
    // second would show missing zeros. The file stamp drops the 250 ms and uses dashes for the
    // colons, which Windows forbids in file names; the stored time keeps both.
    QTest::newRow("afternoon, milliseconds")
        << QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9, 250)) << "travik_autobackup_2025-03-05T14-07-09.sqlite"
        << "2025-03-05T14:07:09.250";
    // Midnight must come out as 00, not 12 or 24, and 7 ms must be padded to .007.
    QTest::newRow("just after midnight") << QDateTime(QDate(2025, 12, 31), QTime(0, 0, 1, 7))
                                         << "travik_autobackup_2025-12-31T00-00-01.sqlite"
                                         << "2025-12-31T00:00:01.007";
}

void TestAutoBackupService::stampAndLastRunForm()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, fileName);
    QFETCH(QString, lastRunText);

    Clock::pin(moment);
    // Called without enable(): a direct run takes its folder from the argument and does not ask
    // whether automatic backups are on, yet it records the last run like a scheduled one.
    service().runBackupToPath(m_folder);
    QCOMPARE(backups(), QStringList{fileName});
    QCOMPARE(lastRun(), std::optional<QString>(lastRunText));
}

void TestAutoBackupService::intervalSinceLastRun_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("last"); // the clock stands at 2025-03-05 10:00
    QTest::addColumn<bool>("copied");

    // Together with the next row this brackets the default: 2:59:59 is too early, 3:00:00 is due.
    QTest::newRow("default, 2:59:59 ago") << kAbsent << "2025-03-05T07:00:01.000" << false;
    QTest::newRow("default, 3 h ago") << kAbsent << "2025-03-05T07:00:00.000" << true;
    // An interval that is no number falls back to three hours. A fallback to zero or one would
    // copy here, two hours after the last run; the next row shows that it does not switch backups
    // off.
    QTest::newRow("unreadable, 2 h ago") << "abc"
                                         << "2025-03-05T08:00:00.000" << false;
    QTest::newRow("unreadable, 3 h ago") << "abc"
                                         << "2025-03-05T07:00:00.000" << true;
    // Must not be cut down to 2, which would make a run of two hours ago due.
    QTest::newRow("fraction, 2 h ago") << "2.5"
                                       << "2025-03-05T08:00:00.000" << false;
    // One hour is less than the default, and the five hours below are more, so these two rows show
    // that the stored number is really used, in both directions.
    QTest::newRow("1, 1 h ago") << "1"
                                << "2025-03-05T09:00:00.000" << true;
    QTest::newRow("5, 4:59 ago") << "5"
                                 << "2025-03-05T05:01:00.000" << false;
    // A last run later than the clock counts as not yet due, whether by an hour or by a day.
    QTest::newRow("in the future") << kAbsent << "2025-03-05T11:00:00.000" << false;
    QTest::newRow("far in the future") << kAbsent << "2025-03-06T10:00:00.000" << false;
    QTest::newRow("no milliseconds") << kAbsent << "2025-03-05T07:00:00" << true;
    QTest::newRow("microseconds") << kAbsent << "2025-03-05T07:00:00.000001" << true;
    // A last run that cannot be read, or is empty, is treated as no run at all, so a copy is made
    // and the bad text replaced.
    QTest::newRow("unreadable last run") << kAbsent << "yesterday" << true;
    QTest::newRow("empty last run") << kAbsent << "" << true;
}

void TestAutoBackupService::intervalSinceLastRun()
{
    QFETCH(QString, interval);
    QFETCH(QString, last);
    QFETCH(bool, copied);

    enable();
    putSetting("auto_backup_interval_hours", interval);
    putSetting("auto_backup_last_run", last);
    service().checkAndRunBackup();

    QCOMPARE(backups().size(), copied ? 1 : 0);
    // When nothing is copied the stored text must stay as it was, letter for letter.
    QCOMPARE(lastRun(), std::optional<QString>(copied ? "2025-03-05T10:00:00.000" : last));
}

void TestAutoBackupService::keepsNewestFifteen_data()
{
    QTest::addColumn<int>("existing");

    QTest::newRow("none") << 0;
    QTest::newRow("14") << 14;
    QTest::newRow("15") << 15;
    QTest::newRow("20") << 20;
}

void TestAutoBackupService::keepsNewestFifteen()
{
    QFETCH(int, existing);

    QStringList expected;
    for (int i = 0; i < existing; ++i) {
        const QDateTime moment = QDateTime(QDate(2025, 2, 1), QTime(0, 0)).addSecs(i * 3600);
        // Named by the service's own function, so the files count as backups although they are
        // empty: retention goes by name and does not look inside.
        const QString name = AutoBackupService::backupFileName(moment);
        QFile file(QDir(m_folder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        expected.append(name);
    }
    // Neighbours that are not automatic backups, or not plain files.
    const QStringList others{"notes.txt", "travik_db_backup_2025-03-01.sqlite", "travik_autobackup_old.sqlite.bak",
                             "travik_backup_2025-03-01.csv"};
    for (const QString &name : others) {
        QFile file(QDir(m_folder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    // A folder whose name matches the glob. It must survive the clean-up, and it sorts before the
    // dated files, so it would be among the first to go if folders were counted.
    QVERIFY(QDir(m_folder).mkdir("travik_autobackup_0000.sqlite"));

    expected.append("travik_autobackup_2025-03-05T10-00-00.sqlite");
    // The new copy counts towards the limit. With fifteen kept, 20 existing files make 21 names,
    // so the 6 oldest go; 14 existing make 15 and none goes. The names were added in order of
    // time, so the surplus is at the front.
    const qsizetype surplus = std::max<qsizetype>(0, expected.size() - AutoBackupService::kKeptBackups);
    for (qsizetype i = 0; i < surplus; ++i)
        QTest::ignoreMessage(QtDebugMsg, qPrintable("Deleted old auto-backup: " + inFolder(expected.at(i))));
    expected = expected.mid(surplus);

    service().runBackupToPath(m_folder);

    QCOMPARE(backups(), expected);
    for (const QString &name : others)
        QCOMPARE(readFile(QDir(m_folder).filePath(name)), QByteArray("keep"));
    QVERIFY(QFileInfo(QDir(m_folder).filePath("travik_autobackup_0000.sqlite")).isDir());
}

void TestAutoBackupService::deletedFolderCopiesNothing()
{
    enable();
    // Four days back, so the copy is due and the absent folder is the one thing that stops it.
    putSetting("auto_backup_last_run", "2025-03-01T08:00:00.000");
    QVERIFY(QDir(m_folder).removeRecursively());

    QTest::ignoreMessage(QtDebugMsg, qPrintable("Auto-backup target directory does not exist: " + m_folder));
    service().checkAndRunBackup();

    // The service must not create the folder again: it may be on a drive that is not connected,
    // and a new folder would hide that.
    QVERIFY(!QFileInfo::exists(m_folder));
    QCOMPARE(lastRun(), std::optional<QString>("2025-03-01T08:00:00.000"));
}

void TestAutoBackupService::missingDatabaseFileCopiesNothing()
{
    // Closed first, as Windows does not remove a file that is still open.
    DatabaseHelper::instance().closeDatabase();
    QVERIFY(QFile::remove(m_env->dbPath()));

    QTest::ignoreMessage(QtDebugMsg, qPrintable("Auto-backup source database file not found at " + m_env->dbPath()));
    service().runBackupToPath(m_folder);

    QVERIFY(backups().isEmpty());
    // Opening a missing SQLite file for writing creates an empty one, so this shows that the check
    // for the source comes before any such opening.
    QVERIFY(!QFileInfo::exists(m_env->dbPath()));
}

void TestAutoBackupService::failingCopyIsLoggedAndKeepsLastRun()
{
    enable();
    putSetting("auto_backup_last_run", "2025-03-04T08:00:00.000");
    // A folder under the backup's name: the copy cannot land there.
    const QString blocked = "travik_autobackup_2025-03-05T10-00-00.sqlite";
    QVERIFY(QDir(m_folder).mkdir(blocked));

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Auto-backup check failed: .+"));
    // A check reports the failure in the log and returns normally. The direct call further down
    // lets the same failure out as an exception.
    service().checkAndRunBackup();

    QCOMPARE(lastRun(), std::optional<QString>("2025-03-04T08:00:00.000"));
    // Nothing half-written is left behind.
    QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{blocked});

    QVERIFY_THROWS_EXCEPTION(TravikError, service().runBackupToPath(m_folder));
    QCOMPARE(lastRun(), std::optional<QString>("2025-03-04T08:00:00.000"));
}

void TestAutoBackupService::overwritesFileOfSameName()
{
    const QString target = QDir(m_folder).filePath("travik_autobackup_2025-03-05T10-00-00.sqlite");
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("stale");
    }
    // The block above has closed the file by now, so its text is on disk and no handle stands in
    // the way of replacing it.
    service().runBackupToPath(m_folder);

    QCOMPARE(readFile(target).left(16), kSqliteHeader);
    // Hidden entries are counted too, so a temporary file left next to the backup would show up
    // here.
    QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

void TestAutoBackupService::settingsWriteFailureThrows()
{
    // The copy is made and kept, the old ones are still sorted out, and the
    // failure to record the time still reaches the caller.
    for (int hour = 0; hour < AutoBackupService::kKeptBackups; ++hour)
        touch(QStringLiteral("travik_autobackup_2025-03-01T%1-00-00.sqlite").arg(hour, 2, 10, QLatin1Char('0')));
    // With the table gone, the copy itself still works but writing the last run fails. The run is
    // started directly because a check would need the settings to know whether and where to copy.
    DatabaseHelper::instance().exec("DROP TABLE settings");
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Auto-backup could not record its time: .*settings"));
    QVERIFY_THROWS_EXCEPTION(TravikError, service().runBackupToPath(m_folder));
    QCOMPARE(backups().size(), AutoBackupService::kKeptBackups);
    QVERIFY(backups().contains("travik_autobackup_2025-03-05T10-00-00.sqlite"));
    // The existing copies already fill the limit, so the new one pushes out the oldest, hour 00.
    // That it is gone shows that retention ran in spite of the failed write.
    QVERIFY(!backups().contains("travik_autobackup_2025-03-01T00-00-00.sqlite"));
}

void TestAutoBackupService::retentionKeepsTheNewBackup_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("deleted");

    // As many copies as are kept, dated 2031-01-01 onwards. The new one, stamped 2025, makes one
    // too many and sorts first, so deleting simply by name order would remove the copy just made.
    // The oldest of the others, 2031-01-01, has to go instead.
    QStringList future;
    for (int day = 1; day <= AutoBackupService::kKeptBackups; ++day)
        future.append(QStringLiteral("travik_autobackup_2031-01-%1T08-00-00.sqlite").arg(day, 2, 10, QLatin1Char('0')));
    // A clock once ahead: every old copy sorts after the new one.
    QTest::newRow("fifteen stamped in the future") << future << QStringList{future.first()};

    // One fewer than the limit, so the new copy just fills it and nothing is deleted. If the five
    // names below were counted as well, there would be five too many.
    QStringList lookalikes = future.mid(1);
    // Each name misses the pattern in one way: no stamp, a date without a time, an extra ending,
    // capitals, or a number added by a file manager.
    const QStringList users{"travik_autobackup_ MY IMPORTANT COPY.sqlite", "travik_autobackup_2025-03-01.sqlite",
                            "travik_autobackup_2025-03-01T08-00-00.sqlite.bak",
                            "TRAVIK_AUTOBACKUP_2025-03-01T08-00-00.sqlite",
                            "travik_autobackup_2025-03-01T08-00-00 (1).sqlite"};
    lookalikes.append(users);
    // Names like ours that are not ours are never counted or deleted.
    QTest::newRow("user files of similar names") << lookalikes << QStringList{};
}

void TestAutoBackupService::retentionKeepsTheNewBackup()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, deleted);
    for (const QString &name : existing)
        touch(name);
    for (const QString &name : deleted)
        QTest::ignoreMessage(QtDebugMsg, qPrintable("Deleted old auto-backup: " + inFolder(name)));

    const std::optional<QString> made = service().runBackupToPath(m_folder);
    QCOMPARE(made, std::optional<QString>(inFolder("travik_autobackup_2025-03-05T10-00-00.sqlite")));
    QVERIFY(QFileInfo::exists(*made));
    // Looks up the files one by one, since backups() would also match some of the look-alikes.
    for (const QString &name : existing)
        QCOMPARE(QFileInfo::exists(QDir(m_folder).filePath(name)), !deleted.contains(name));
}

void TestAutoBackupService::staleLeftoversAreRemoved()
{
    // Real time, not the test clock: the fresh file gets its modification time from the file
    // system, so ages have to be measured on the same scale.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    const QString stale = "travik_autobackup_2025-03-04T10-00-00.sqlite.0123456789ab.part";
    // Another process may be writing a fresh one right now.
    const QString fresh = "travik_autobackup_2025-03-05T09-59-59.sqlite.ba9876543210.part";
    // Old and with the same ending, but not named after an automatic backup, so it belongs to
    // someone else.
    const QString foreign = "notes.sqlite.0123456789ab.part";
    touch(stale, old);
    touch(fresh);
    touch(foreign, old);

    QVERIFY(service().runBackupToPath(m_folder));
    QVERIFY(!QFileInfo::exists(QDir(m_folder).filePath(stale)));
    QVERIFY(QFileInfo::exists(QDir(m_folder).filePath(fresh)));
    QVERIFY(QFileInfo::exists(QDir(m_folder).filePath(foreign)));
    QCOMPARE(backups().size(), 1);
}

void TestAutoBackupService::backupHoldsOnlyCommittedData()
{
    Settings::set("gym_name", "Committed Gym");
    // Another connection is half-way through a write transaction.
    const ScopedConnection writer(m_env->dbPath(), ScopedConnection::Mode::ReadWrite);
    // Takes the write lock at once while others can still read, so the backup can copy the
    // committed state but cannot write its own time into the settings.
    writer.exec("BEGIN IMMEDIATE");
    writer.exec("UPDATE settings SET value = 'Uncommitted Gym' WHERE key = 'gym_name'");
    writer.exec("INSERT INTO settings (key, value) VALUES ('half', 'done')");

    // The copy is made; recording its time waits for the writer and, as it
    // holds on, fails and says so.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Auto-backup could not record its time: .*locked"));
    QVERIFY_THROWS_EXCEPTION(TravikError, service().runBackupToPath(m_folder));
    writer.exec("ROLLBACK");
    QCOMPARE(backups().size(), 1);

    const ScopedConnection copy(QDir(m_folder).filePath(backups().first()), ScopedConnection::Mode::ReadOnly);
    QSqlQuery check = copy.exec("PRAGMA integrity_check");
    QVERIFY(check.next());
    QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
    QSqlQuery name = copy.exec("SELECT value FROM settings WHERE key = 'gym_name'");
    QVERIFY(name.next());
    QCOMPARE(name.value(0).toString(), QStringLiteral("Committed Gym"));
    QVERIFY(!copy.exec("SELECT 1 FROM settings WHERE key = 'half'").next());
    // This number is stored in the file header, not in a table, so it is checked separately to
    // show that the copy carries it.
    QSqlQuery version = copy.exec("PRAGMA user_version");
    QVERIFY(version.next());
    QCOMPARE(version.value(0).toInt(), 3);
}

void TestAutoBackupService::backupWaitsForAWriterOnTheFile()
{
    // A writer whose transaction outgrew its cache has written half of it
    // into the file itself: a byte copy now would be torn. The backup waits
    // for it, then gives up without leaving anything behind.
    const ScopedConnection writer(m_env->dbPath(), ScopedConnection::Mode::ReadWrite);
    // With room for two pages, the 200 rows of 2000 characters, 400,000 in all, cannot stay in
    // memory. SQLite has to write uncommitted pages to the file, for which it locks readers out,
    // unlike the writer in the test before.
    writer.exec("PRAGMA cache_size = 2");
    writer.exec("BEGIN IMMEDIATE");
    writer.exec("CREATE TABLE filler (x TEXT)");
    for (int i = 0; i < 200; ++i)
        writer.exec("INSERT INTO filler VALUES (?)", {QString(2000, QChar(u'a' + i % 26))});
    QVERIFY_THROWS_EXCEPTION(TravikError, service().runBackupToPath(m_folder));
    writer.exec("ROLLBACK");
    // No backup under its final name and, as hidden files are listed too, no partial one.
    QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestAutoBackupService::outcomeTellsWhatHappened_data()
{
    QTest::addColumn<QString>("situation");
    // Held as an int so that the enum needs no registration with Qt's meta-type system to be used
    // in a table.
    QTest::addColumn<int>("kind");
    QTest::newRow("switched off") << "off" << int(AutoBackupService::Outcome::Kind::NotDue);
    QTest::newRow("copied recently") << "recent" << int(AutoBackupService::Outcome::Kind::NotDue);
    QTest::newRow("due") << "due" << int(AutoBackupService::Outcome::Kind::Made);
    QTest::newRow("folder gone") << "gone" << int(AutoBackupService::Outcome::Kind::Failed);
    QTest::newRow("copy blocked") << "blocked" << int(AutoBackupService::Outcome::Kind::Failed);
}

void TestAutoBackupService::outcomeTellsWhatHappened()
{
    QFETCH(QString, situation);
    QFETCH(int, kind);
    enable();
    if (situation == "off")
        putSetting("auto_backup_enabled", "0");
    // One hour before the test clock, well inside the default three hours.
    if (situation == "recent")
        putSetting("auto_backup_last_run", "2025-03-05T09:00:00.000");
    if (situation == "gone")
        QVERIFY(QDir(m_folder).removeRecursively());
    if (situation == "blocked")
        QVERIFY(QDir(m_folder).mkdir("travik_autobackup_2025-03-05T10-00-00.sqlite"));
    // Any warning now fails the test, so even the failed rows must keep to a quieter level; a
    // failure is reported through the outcome.
    QTest::failOnWarning(QRegularExpression(".*"));
    const AutoBackupService::Outcome outcome = service().checkAndRunBackup();
    QCOMPARE(int(outcome.kind), kind);
    // An error text comes with Failed and with no other kind, and the next line says the same of
    // the path and Made. Callers can thus rely on the kind to know which field is filled.
    QCOMPARE(outcome.error.isEmpty(), kind != int(AutoBackupService::Outcome::Kind::Failed));
    QCOMPARE(outcome.path.isEmpty(), kind != int(AutoBackupService::Outcome::Kind::Made));
}

void TestAutoBackupService::timersRunChecksUntilStopped()
{
    enable();
    service().setIntervals(10ms, 30ms);
    QVERIFY(!service().isRunning());

    const int before = service().checksRun();
    service().start();
    QVERIFY(service().isRunning());
    QCOMPARE(service().period(), 30ms);
    QCOMPARE(service().checksRun(), before); // returns at once
    // Many checks follow, but the test clock stands still at 10:00, so after the first copy none
    // of them is due and the number stays at one.
    QTRY_COMPARE(backups().size(), 1);
    // By the third check the first one has surely fired. That matters because stop() leaves a
    // pending first check alive, and it would spoil the count taken below.
    QTRY_VERIFY(service().checksRun() >= before + 3);

    service().stop();
    QVERIFY(!service().isRunning());
    const int stopped = service().checksRun();
    // Five periods of 30 ms, long enough for a timer that was still running to show itself.
    QTest::qWait(150);
    QCOMPARE(service().checksRun(), stopped);

    service().start();
    QVERIFY(service().isRunning());
    QTRY_VERIFY(service().checksRun() >= stopped + 2);
}

void TestAutoBackupService::pendingFirstCheckSurvivesStop()
{
    enable();
    // The hour-long period means that the one counted check can only be the delayed first one.
    service().setIntervals(20ms, 1h);
    const int before = service().checksRun();
    service().start();
    // Ends the periodic timer but does not take back the first check, which still runs and makes
    // its copy.
    service().stop();

    QTRY_COMPARE(service().checksRun(), before + 1);
    QCOMPARE(backups().size(), 1);
}

void TestAutoBackupService::restartReplacesPeriodicTimer()
{
    // The first check is put an hour away so that the periodic timer alone moves the count.
    // Backups are not enabled here; a check that finds nothing to do is counted all the same.
    service().setIntervals(1h, 20ms);
    const int before = service().checksRun();
    service().start();
    service().start(); // must not leave the first periodic timer running
    QTRY_VERIFY(service().checksRun() > before);
    service().stop();

    const int stopped = service().checksRun();
    // About seven periods. A periodic timer orphaned by the second start() would be out of reach
    // of stop() and would keep counting.
    QTest::qWait(150);
    QCOMPARE(service().checksRun(), stopped);
}

void TestAutoBackupService::damagedDatabaseIsKeptApartUntilAGoodCopy()
{
    enable();
    damageLiveDatabase();
    const QString damaged = "travik_autobackup_2025-03-05T10-00-00.damaged.sqlite";

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Auto-backup check failed: .*integrity check"));
    AutoBackupService::Outcome outcome = service().checkAndRunBackup();
    QCOMPARE(int(outcome.kind), int(AutoBackupService::Outcome::Kind::Failed));
    QVERIFY2(outcome.error.contains(inFolder(damaged)), qPrintable(outcome.error));
    QVERIFY2(outcome.error.contains("No good backup has been made yet."), qPrintable(outcome.error));
    // Kept as it was made, for the user to examine; it does not count.
    QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{damaged});
    QVERIFY(!AutoBackupService::isBackupFileName(damaged));
    QCOMPARE(readFile(inFolder(damaged)).left(16), kSqliteHeader);
    QVERIFY(!SqliteSnapshot::passesIntegrityCheck(inFolder(damaged)));
    // A damaged copy is no successful run, so the last run stays unset. The waiting time tested
    // below must therefore be kept by some other means than this setting.
    QCOMPARE(lastRun(), std::nullopt);
    const std::optional<QString> attention = AutoBackupService::attentionText();
    QVERIFY(attention.has_value());
    QVERIFY2(attention->contains("needs attention"), qPrintable(*attention));

    // The interval holds after a damaged copy too: no copy every check.
    Clock::advance(3 * kHour - 1000);
    QCOMPARE(int(service().checkAndRunBackup().kind), int(AutoBackupService::Outcome::Kind::NotDue));
    QCOMPARE(damagedCopies().size(), 1);

    // Mended: the next copy is good, the damaged one stays, the attention goes.
    DatabaseHelper::instance().exec(QStringLiteral("DROP TABLE damaged_probe"));
    Clock::advance(1000);
    outcome = service().checkAndRunBackup();
    QCOMPARE(int(outcome.kind), int(AutoBackupService::Outcome::Kind::Made));
    QCOMPARE(outcome.path, inFolder("travik_autobackup_2025-03-05T13-00-00.sqlite"));
    QCOMPARE(damagedCopies(), QStringList{damaged});
    QCOMPARE(AutoBackupService::attentionText(), std::nullopt);
    QCOMPARE(lastRun(), std::optional<QString>("2025-03-05T13:00:00.000"));

    // Damaged again: the message names the good copy just made.
    damageLiveDatabase();
    // From 13:00 to 16:00, three hours after the good copy, so a check is due once more. Its
    // damaged copy joins the one from 10:00, which makes two.
    Clock::advance(3 * kHour);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Auto-backup check failed: .*integrity check"));
    outcome = service().checkAndRunBackup();
    QCOMPARE(int(outcome.kind), int(AutoBackupService::Outcome::Kind::Failed));
    QVERIFY(AutoBackupService::attentionText().has_value());
    QVERIFY2(AutoBackupService::attentionText()->contains("The last good backup is " +
                                                          inFolder("travik_autobackup_2025-03-05T13-00-00.sqlite")),
             qPrintable(*AutoBackupService::attentionText()));
    QCOMPARE(damagedCopies().size(), 2);
}

void TestAutoBackupService::damagedCopiesNeverPushGoodOnesOut_data()
{
    QTest::addColumn<int>("good");        // copies there before, one an hour from 2025-03-01 00:00
    QTest::addColumn<int>("damagedRuns"); // backups of the damaged database, three hours apart
    QTest::addColumn<bool>("thenGood");   // the database mended and copied once more

    QTest::newRow("none good, damaged twice") << 0 << 2 << false;
    QTest::newRow("none good, damaged twice, then good") << 0 << 2 << true;
    QTest::newRow("one good, damaged once, then good") << 1 << 1 << true;
    // One run more than the number of copies kept: if damaged copies counted towards the limit,
    // all fifteen good ones would have been pushed out by the end.
    QTest::newRow("fifteen good, damaged sixteen times") << 15 << 16 << false;
    // Here the limit is full when the good copy comes, so exactly one old good copy, the one from
    // 00:00, has to make room.
    QTest::newRow("fifteen good, damaged three times, then good") << 15 << 3 << true;
}

void TestAutoBackupService::damagedCopiesNeverPushGoodOnesOut()
{
    QFETCH(int, good);
    QFETCH(int, damagedRuns);
    QFETCH(bool, thenGood);

    QStringList goodCopies;
    for (int hour = 0; hour < good; ++hour) {
        goodCopies.append(
            QStringLiteral("travik_autobackup_2025-03-01T%1-00-00.sqlite").arg(hour, 2, 10, QLatin1Char('0')));
        touch(goodCopies.last());
    }
    enable();
    // Done after enable(), so the two settings are written while the database is still sound.
    damageLiveDatabase();
    for (int run = 0; run < damagedRuns; ++run) {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Auto-backup check failed: .*integrity check"));
        QCOMPARE(int(service().checkAndRunBackup().kind), int(AutoBackupService::Outcome::Kind::Failed));
        // Makes the next run due, and after the last round also the good copy at the end.
        Clock::advance(3 * kHour);
    }
    // backups() matches both sorts, so the difference is the number of good copies.
    QCOMPARE(backups().size() - damagedCopies().size(), good);
    for (const QString &name : goodCopies)
        QVERIFY2(QFileInfo::exists(inFolder(name)), qPrintable(name));
    // Damaged copies are not thinned out: sixteen runs leave sixteen files.
    QCOMPARE(damagedCopies().size(), damagedRuns);
    // The message points at the newest good copy, found by its stamp when none was recorded.
    const QString lastGood = goodCopies.isEmpty() ? "No good backup has been made yet."
                                                  : "The last good backup is " + inFolder(goodCopies.last());
    QVERIFY2(AutoBackupService::attentionText().value_or("").contains(lastGood),
             qPrintable(AutoBackupService::attentionText().value_or("<none>")));
    if (!thenGood)
        return;

    DatabaseHelper::instance().exec(QStringLiteral("DROP TABLE damaged_probe"));
    // Damaged copies are left out of this sum. With fifteen good ones it is 15 + 1 - 15 = 1; with
    // none or one it is below zero and is raised to 0.
    const qsizetype surplus = std::max<qsizetype>(0, goodCopies.size() + 1 - AutoBackupService::kKeptBackups);
    for (qsizetype i = 0; i < surplus; ++i)
        QTest::ignoreMessage(QtDebugMsg, qPrintable("Deleted old auto-backup: " + inFolder(goodCopies.at(i))));
    const AutoBackupService::Outcome outcome = service().checkAndRunBackup();
    QCOMPARE(int(outcome.kind), int(AutoBackupService::Outcome::Kind::Made));
    QVERIFY(QFileInfo::exists(outcome.path));
    QCOMPARE(backups().size() - damagedCopies().size(), std::min<qsizetype>(good + 1, AutoBackupService::kKeptBackups));
    // The good run must not tidy the damaged copies away; they stay for the user to examine.
    QCOMPARE(damagedCopies().size(), damagedRuns);
    QCOMPARE(AutoBackupService::attentionText(), std::nullopt);
}

// Supplies a core application, whose event loop the timer tests need, without asking for a
// display. The include after it brings in the moc output, which a Q_OBJECT class declared in a
// source file needs.
QTEST_GUILESS_MAIN(TestAutoBackupService)
#include "tst_auto_backup_service.moc"

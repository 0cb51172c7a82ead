/*
 * Runs the automatic backup service against a real database, with settings rows, the backup folder
 * and an adjustable clock as its inputs. A test sets these up, calls the check or the copy
 * directly, and then compares the files in the folder and the stored last run; the last three
 * tests let the service's own timers make the calls. The service is one shared instance that
 * outlives each test, so its timers and intervals have to be put back afterwards, and its check
 * counter is read only as a difference.
 */
#include <algorithm>
#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include "core/database/database_error.h"
#include "core/database/database_helper.h"
#include "core/services/auto_backup_service.h"
#include "core/utils/clock.h"
#include "support/test_env.h"

using namespace std::chrono_literals;

namespace {

// Marks a settings row that does not exist, which is a different case from a row holding an empty
// string.
const QString kAbsent = QStringLiteral("<absent>");
// The length is given because the header's sixteenth byte is a null; without it the array would
// end after fifteen characters.
const QByteArray kSqliteHeader("SQLite format 3\0", 16);
// In milliseconds, the unit the clock is advanced by.
constexpr qint64 kHour = 3'600'000;

AutoBackupService &service()
{
    return AutoBackupService::instance();
}

} // namespace

// Qt Test wraps init and cleanup around each test function and each data row, so no row sees the
// files or settings of another.
class TestAutoBackupService final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checkFollowsSettings_data();
    void checkFollowsSettings();
    void firstCopySetsLastRunThenWaits();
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
    void timersRunChecksUntilStopped();
    void pendingFirstCheckSurvivesStop();
    void restartReplacesPeriodicTimer();

private:
    void enable(); // on, into m_folder, no last run
    QStringList backups() const;
    QString inFolder(const QString &name) const;
    std::optional<QString> lastRun();
    void putSetting(const QString &key, const QString &value); // kAbsent removes it

    std::unique_ptr<TestEnv> m_env;
    // Set by init to a folder under the environment's root; tests count files in it, so it has to
    // start out empty.
    QString m_folder;
};

void TestAutoBackupService::init()
{
    m_env = std::make_unique<TestEnv>();
    m_folder = QDir(m_env->root()).filePath("backups");
    QVERIFY(QDir().mkpath(m_folder));
    // Opening the database creates its file. Without this call a backup would find no source to
    // copy.
    DatabaseHelper::instance().database(); // the file to copy
    QVERIFY(QFileInfo::exists(m_env->dbPath()));
}

// Stopping ends only the periodic timer. A first check still waiting could fire during a later
// test, so the timer tests either wait for it or put it an hour away.
void TestAutoBackupService::cleanup()
{
    service().stop();
    service().setIntervals(AutoBackupService::kFirstCheckDelay, AutoBackupService::kCheckPeriod);
    m_env.reset();
}

// Leaves the interval unset, so the default of three hours applies.
void TestAutoBackupService::enable()
{
    DatabaseHelper::instance().setSetting("auto_backup_enabled", "1");
    DatabaseHelper::instance().setSetting("auto_backup_path", m_folder);
}

// The stamp runs from year down to second at fixed width, so sorting by name gives the oldest
// first. The Files filter leaves out a folder whose name fits the pattern.
QStringList TestAutoBackupService::backups() const
{
    return QDir(m_folder).entryList({"travik_autobackup_*.sqlite"}, QDir::Files, QDir::Name);
}

// The service logs paths with native separators, and an expected message has to match the whole
// text.
QString TestAutoBackupService::inFolder(const QString &name) const
{
    return QDir::toNativeSeparators(QDir(m_folder).filePath(name));
}

// An empty optional means that no run was ever stored, as opposed to a stored empty text.
std::optional<QString> TestAutoBackupService::lastRun()
{
    return DatabaseHelper::instance().getSetting("auto_backup_last_run");
}

void TestAutoBackupService::putSetting(const QString &key, const QString &value)
{
    if (value == kAbsent)
        DatabaseHelper::instance().remove("settings", "key = ?", {key});
    else
        DatabaseHelper::instance().setSetting(key, value);
}

// Only the exact text "1" turns backups on: "true" counts as off, and so does a missing row.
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
    // The data function runs before init has set m_folder, so its rows can only carry a
    // placeholder.
    putSetting("auto_backup_path", path == "<folder>" ? m_folder : path);
    service().checkAndRunBackup();

    // File and last run go together: a check that declines must leave neither.
    QCOMPARE(backups().size(), copied ? 1 : 0);
    QCOMPARE(lastRun().has_value(), copied);
}

void TestAutoBackupService::firstCopySetsLastRunThenWaits()
{
    enable();
    const QString first = "travik_autobackup_2025-03-05T10-00-00.sqlite";
    // Has to be registered before the call. The test also fails if the message never arrives.
    QTest::ignoreMessage(QtDebugMsg, qPrintable("Auto-backup completed successfully to " + inFolder(first)));
    service().checkAndRunBackup();

    QCOMPARE(backups(), QStringList{first});
    QCOMPARE(readFile(inFolder(first)).left(16), kSqliteHeader);
    QCOMPARE(lastRun(), std::optional<QString>("2025-03-05T10:00:00.000"));

    // Moves the clock to 12:59:59, one second short of three hours. The next step reaches 13:00:00
    // exactly, which is already due.
    Clock::advance(3 * kHour - 1000);
    service().checkAndRunBackup();
    QCOMPARE(backups().size(), 1);
    QCOMPARE(lastRun(), std::optional<QString>("2025-03-05T10:00:00.000"));

    Clock::advance(1000);
    service().checkAndRunBackup();
    QCOMPARE(backups(), (QStringList{first, "travik_autobackup_2025-03-05T13-00-00.sqlite"}));
    QCOMPARE(lastRun(), std::optional<QString>("2025-03-05T13:00:00.000"));
}

// The file name has hyphens for the colons, which Windows forbids in names, and drops the
// milliseconds. The stored text keeps them padded to three digits, so 7 ms becomes .007.
void TestAutoBackupService::stampAndLastRunForm_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("lastRunText");

    QTest::newRow("afternoon, milliseconds")
        << QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9, 250)) << "travik_autobackup_2025-03-05T14-07-09.sqlite"
        << "2025-03-05T14:07:09.250";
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
    // The direct call copies without the enabled flag being set, yet still stores the last run.
    service().runBackupToPath(m_folder);
    QCOMPARE(backups(), QStringList{fileName});
    QCOMPARE(lastRun(), std::optional<QString>(lastRunText));
}

void TestAutoBackupService::intervalSinceLastRun_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("last"); // the clock stands at 2025-03-05 10:00
    QTest::addColumn<bool>("copied");

    QTest::newRow("default, 2:59:59 ago") << kAbsent << "2025-03-05T07:00:01.000" << false;
    QTest::newRow("default, 3 h ago") << kAbsent << "2025-03-05T07:00:00.000" << true;
    // Text that is no number acts like the default: two hours are too few, three are enough.
    QTest::newRow("unreadable, 2 h ago") << "abc"
                                         << "2025-03-05T08:00:00.000" << false;
    QTest::newRow("unreadable, 3 h ago") << "abc"
                                         << "2025-03-05T07:00:00.000" << true;
    // If 2.5 were cut down to 2, a run two hours ago would be due; this row rules that out.
    QTest::newRow("fraction, 2 h ago") << "2.5"
                                       << "2025-03-05T08:00:00.000" << false;
    QTest::newRow("1, 1 h ago") << "1"
                                << "2025-03-05T09:00:00.000" << true;
    QTest::newRow("5, 4:59 ago") << "5"
                                 << "2025-03-05T05:01:00.000" << false;
    // A last run ahead of the clock is not due. The next row is 24 hours ahead, so comparing by
    // distance alone would wrongly copy there.
    QTest::newRow("in the future") << kAbsent << "2025-03-05T11:00:00.000" << false;
    QTest::newRow("far in the future") << kAbsent << "2025-03-06T10:00:00.000" << false;
    QTest::newRow("no milliseconds") << kAbsent << "2025-03-05T07:00:00" << true;
    // One microsecond short of three hours, and still due.
    QTest::newRow("microseconds") << kAbsent << "2025-03-05T07:00:00.000001" << true;
    // A last run that cannot be read counts as none, so the copy is made and a proper time
    // replaces the text.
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
        // One hour apart from midnight on 1 February, so all are older than the new backup and are
        // appended in name order.
        const QDateTime moment = QDateTime(QDate(2025, 2, 1), QTime(0, 0)).addSecs(i * 3600);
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
    // Fits the backup pattern and sorts before the dated names, so pruning that ignored the file
    // type would pick it as the oldest.
    QVERIFY(QDir(m_folder).mkdir("travik_autobackup_0000.sqlite"));

    expected.append("travik_autobackup_2025-03-05T10-00-00.sqlite");
    // With a limit of fifteen, 20 existing files and the new one make 21, so the six oldest go.
    // With 14 or fewer nothing is surplus, and the zero stops a negative count.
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
    putSetting("auto_backup_last_run", "2025-03-01T08:00:00.000");
    // The service must not create the folder again, and the last run must stay as it was, so that
    // the copy remains due.
    QVERIFY(QDir(m_folder).removeRecursively());

    QTest::ignoreMessage(QtDebugMsg, qPrintable("Auto-backup target directory does not exist: " + m_folder));
    service().checkAndRunBackup();

    QVERIFY(!QFileInfo::exists(m_folder));
    QCOMPARE(lastRun(), std::optional<QString>("2025-03-01T08:00:00.000"));
}

void TestAutoBackupService::missingDatabaseFileCopiesNothing()
{
    // Windows refuses to delete a file that is still open, so the connection is closed first.
    DatabaseHelper::instance().closeDatabase();
    QVERIFY(QFile::remove(m_env->dbPath()));

    QTest::ignoreMessage(QtDebugMsg, qPrintable("Auto-backup source database file not found at " + m_env->dbPath()));
    service().runBackupToPath(m_folder);

    QVERIFY(backups().isEmpty());
    // Opening the database would have created the file again, so this shows that the attempt did
    // not.
    QVERIFY(!QFileInfo::exists(m_env->dbPath()));
}

void TestAutoBackupService::failingCopyIsLoggedAndKeepsLastRun()
{
    enable();
    putSetting("auto_backup_last_run", "2025-03-04T08:00:00.000");
    // A folder under the backup's name: the copy cannot land there.
    const QString blocked = "travik_autobackup_2025-03-05T10-00-00.sqlite";
    QVERIFY(QDir(m_folder).mkdir(blocked));

    // The reason after the colon depends on the system, so only the start is fixed.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Auto-backup check failed: .+"));
    service().checkAndRunBackup();

    QCOMPARE(lastRun(), std::optional<QString>("2025-03-04T08:00:00.000"));
    // Nothing half-written is left behind.
    QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{blocked});

    // The same failure that the check logs and swallows reaches a direct caller as an exception.
    QVERIFY_THROWS_EXCEPTION(TravikError, service().runBackupToPath(m_folder));
    QCOMPARE(lastRun(), std::optional<QString>("2025-03-04T08:00:00.000"));
}

void TestAutoBackupService::overwritesFileOfSameName()
{
    const QString target = QDir(m_folder).filePath("travik_autobackup_2025-03-05T10-00-00.sqlite");
    {
        // The block closes the file before the service replaces it.
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("stale");
    }
    service().runBackupToPath(m_folder);

    QCOMPARE(readFile(target).left(16), kSqliteHeader);
    QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

// Without its table the last run cannot be stored, and the error must reach the caller.
void TestAutoBackupService::settingsWriteFailureThrows()
{
    DatabaseHelper::instance().rawExecute("DROP TABLE settings");
    QVERIFY_THROWS_EXCEPTION(DatabaseError, service().runBackupToPath(m_folder));
}

void TestAutoBackupService::timersRunChecksUntilStopped()
{
    enable();
    service().setIntervals(10ms, 30ms);
    QVERIFY(!service().isRunning());

    // The counter carries on from earlier tests, so only the difference counts.
    const int before = service().checksRun();
    service().start();
    QVERIFY(service().isRunning());
    QCOMPARE(service().period(), 30ms);
    QCOMPARE(service().checksRun(), before); // returns at once
    // Later checks find the last run too recent, so the folder stays at one file.
    QTRY_COMPARE(backups().size(), 1);
    QTRY_VERIFY(service().checksRun() >= before + 3);

    service().stop();
    QVERIFY(!service().isRunning());
    const int stopped = service().checksRun();
    // Five periods of 30 ms, time enough for a timer still running to show itself.
    QTest::qWait(150);
    QCOMPARE(service().checksRun(), stopped);

    service().start();
    QVERIFY(service().isRunning());
    QTRY_VERIFY(service().checksRun() >= stopped + 2);
}

void TestAutoBackupService::pendingFirstCheckSurvivesStop()
{
    enable();
    service().setIntervals(20ms, 1h);
    const int before = service().checksRun();
    service().start();
    // Called before the event loop has run, so the first check is still pending; it comes all the
    // same. The period of an hour keeps a second check from blurring the count.
    service().stop();

    QTRY_COMPARE(service().checksRun(), before + 1);
    QCOMPARE(backups().size(), 1);
}

void TestAutoBackupService::restartReplacesPeriodicTimer()
{
    // With the first check an hour away, only periodic checks are counted. A timer lost in the
    // second start would escape stop and keep the counter climbing during the wait below.
    service().setIntervals(1h, 20ms);
    const int before = service().checksRun();
    service().start();
    service().start(); // must not leave the first periodic timer running
    QTRY_VERIFY(service().checksRun() > before);
    service().stop();

    const int stopped = service().checksRun();
    QTest::qWait(150);
    QCOMPARE(service().checksRun(), stopped);
}

QTEST_GUILESS_MAIN(TestAutoBackupService)
#include "tst_auto_backup_service.moc"

/*
 * Runs scheduler tasks inside the test process and checks the completion flag, the log lines, the
 * alerts and the backup files they leave. init prepares a database with a due backup and one
 * member who expires today; a test then spoils or changes one part of that before it starts a
 * task. Most tests go through runTask, which expects completion before it returns, while the last
 * one calls TaskExecutor::run directly and waits on the event loop. NotificationService and
 * DatabaseHelper are shared singletons, so cleanup drops the alert observer before the environment
 * goes.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

#include "backup/auto_backup_service.h"
#include "database/database_helper.h"
#include "database/settings.h"
#include "database/sql.h"
#include "members/notification_service.h"
#include "support/test_env.h"
#include "tasks/task_executor.h"

using namespace std::chrono_literals;

// What the scheduler's entry does for each task name, on a real database file.
class TestTaskExecutor final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void taskNameChoosesTheWork_data();
    void taskNameChoosesTheWork();
    void sweepFailureCompletesWithFalse();
    void failedBackupFailsTheTask_data();
    void failedBackupFailsTheTask();
    void unopenableDatabaseFailsTheTask();
    void backupNotDueSucceeds();
    void sweepWithPauseCompletesOnTheEventLoop();

private:
    // Runs the executor the scheduler gets and returns what it completed with.
    std::optional<bool> runTask(const QString &name);
    void addMemberExpiringToday();
    // Counts the files in m_backups whose names match the automatic backup pattern; other files
    // there don't matter.
    int backupCount() const;

    std::unique_ptr<TestEnv> m_env;
    QString m_backups;
};

void TestTaskExecutor::init()
{
    // The environment has to exist first: the backup folder lies under its root, and the settings
    // and the member below go into its database.
    m_env = std::make_unique<TestEnv>();
    m_backups = QDir(m_env->root()).filePath(QStringLiteral("backups"));
    QVERIFY(QDir().mkpath(m_backups));
    // Backups are switched on and no last run is recorded, so a backup is due unless a test
    // changes that.
    Settings::set(QStringLiteral("auto_backup_enabled"), QStringLiteral("1"));
    Settings::set(QStringLiteral("auto_backup_path"), m_backups);
    addMemberExpiringToday();
}

void TestTaskExecutor::cleanup()
{
    // The observer set in taskNameChoosesTheWork holds a reference to a local counter. The service
    // outlives that test, so a later alert would write to a dead variable if the observer stayed.
    NotificationService::instance().setAlertObserver({});
    m_env.reset();
}

std::optional<bool> TestTaskExecutor::runTask(const QString &name)
{
    std::optional<bool> result;
    // The callback writes to a local variable, so this suits only tasks that complete before the
    // dispatcher returns. An empty result means that the callback had not been called by then,
    // which differs from completing with false. The extra input is there to show that it doesn't
    // affect the outcome.
    TaskExecutor::callbackDispatcher()(name, {{QStringLiteral("ignored"), 1}}, [&](bool ran) { result = ran; });
    return result;
}

void TestTaskExecutor::addMemberExpiringToday()
{
    // The expiry date is the day the test environment takes as today, so the sweep finds exactly
    // this one member to notify.
    DatabaseHelper::instance().exec(Sql::insertOrReplace(
        QStringLiteral("members"), {{QStringLiteral("uuid"), QStringLiteral("u-1")},
                                    {QStringLiteral("roll_no"), 7},
                                    {QStringLiteral("full_name"), QStringLiteral("Ayesha Khan")},
                                    {QStringLiteral("phone"), QStringLiteral("03001234567")},
                                    {QStringLiteral("plan"), QStringLiteral("Basic Monthly")},
                                    {QStringLiteral("monthly_fee"), 2500.0},
                                    {QStringLiteral("join_date"), QStringLiteral("2025-02-05")},
                                    {QStringLiteral("expiry_date"), QStringLiteral("2025-03-05")},
                                    {QStringLiteral("status"), QStringLiteral("active")},
                                    {QStringLiteral("created_at"), QStringLiteral("2025-02-05 09:00:00")},
                                    {QStringLiteral("updated_at"), QStringLiteral("2025-02-05 09:00:00")}}));
}

int TestTaskExecutor::backupCount() const
{
    return int(QDir(m_backups).entryList({QStringLiteral("travik_autobackup_*.sqlite")}, QDir::Files).size());
}

void TestTaskExecutor::taskNameChoosesTheWork_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<bool>("sweeps");
    QTest::newRow("backup task") << QStringLiteral("travik_auto_backup") << false;
    QTest::newRow("backup task, old name") << QStringLiteral("autoBackupTask") << false;
    QTest::newRow("expiry check") << QStringLiteral("travik_expiry_check") << true;
    // A name that is not one of the backup names leads to the expiry sweep, so an unknown task
    // still does work.
    QTest::newRow("any other name") << QStringLiteral("whatever") << true;
}

void TestTaskExecutor::taskNameChoosesTheWork()
{
    QFETCH(QString, task);
    QFETCH(bool, sweeps);
    int alerts = 0;
    NotificationService::instance().setAlertObserver([&](const NotificationService::Alert &) { ++alerts; });

    // ignoreMessage does more than silence the log: Qt Test fails the test if the announced
    // message never arrives. These lines therefore check which branch ran.
    if (sweeps)
        QTest::ignoreMessage(QtDebugMsg, "Background task completed: Expiry check. Notified 1 members.");
    else
        QTest::ignoreMessage(QtDebugMsg, "Background task completed: Auto backup check.");
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Auto-backup completed successfully to ")));

    // Comparing optionals makes a callback that never came fail here too, since an empty optional
    // is not equal to true.
    QCOMPARE(runTask(task), std::optional<bool>(true));
    QCOMPARE(alerts, sweeps ? 1 : 0);
    QCOMPARE(backupCount(), 1); // the backup check runs in both cases
    // The sweep leaves a marker in the settings for the member it notified; the backup task must
    // leave none.
    const auto marker = Settings::get(QStringLiteral("notified_expiry_1"));
    QCOMPARE(marker.has_value(), sweeps);
}

void TestTaskExecutor::sweepFailureCompletesWithFalse()
{
    // Without the table the sweep's query fails. The count of 0 at the end shows that no backup is
    // made after a failed sweep, although one was due.
    DatabaseHelper::instance().exec(QStringLiteral("DROP TABLE members"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Background task error: .*members")));
    QCOMPARE(runTask(QStringLiteral("travik_expiry_check")), std::optional<bool>(false));
    QCOMPARE(backupCount(), 0);
}

void TestTaskExecutor::failedBackupFailsTheTask_data()
{
    QTest::addColumn<QString>("task");
    QTest::newRow("backup task") << QStringLiteral("travik_auto_backup");
    QTest::newRow("expiry check") << QStringLiteral("travik_expiry_check");
}

void TestTaskExecutor::failedBackupFailsTheTask()
{
    // Due, but the folder is gone: no copy is made, so the task failed.
    QFETCH(QString, task);
    // For the expiry check the sweep itself can still succeed here, so its row shows that a failed
    // backup alone turns the whole task to false.
    QVERIFY(QDir(m_backups).removeRecursively());
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^Auto-backup target directory does not exist")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Background task error: No backup was made")));
    QCOMPARE(runTask(task), std::optional<bool>(false));
}

void TestTaskExecutor::unopenableDatabaseFailsTheTask()
{
    // The connection is closed before its file is replaced by a folder of the same name, which
    // SQLite cannot open as a database. The backup task logs two lines for this, the sweep one.
    DatabaseHelper::instance().closeDatabase();
    QVERIFY(QFile::remove(m_env->dbPath()));
    QVERIFY(QDir().mkpath(m_env->dbPath()));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Auto-backup check failed: ")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Background task error: ")));
    QCOMPARE(runTask(QStringLiteral("travik_auto_backup")), std::optional<bool>(false));

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Background task error: ")));
    QCOMPARE(runTask(QStringLiteral("travik_expiry_check")), std::optional<bool>(false));
}

void TestTaskExecutor::backupNotDueSucceeds()
{
    // A backup that is not due counts as success: the task completes with true and writes no file.
    Settings::set(QStringLiteral("auto_backup_enabled"), QStringLiteral("0"));
    QTest::ignoreMessage(QtDebugMsg, "Background task completed: Auto backup check.");
    QCOMPARE(runTask(QStringLiteral("travik_auto_backup")), std::optional<bool>(true));
    QCOMPARE(backupCount(), 0);
}

void TestTaskExecutor::sweepWithPauseCompletesOnTheEventLoop()
{
    NotificationService::instance().setPause(20ms);
    // Completion comes after run has returned. If the wait below gives up, the test function ends
    // while the callback may still be pending, so the callback shares ownership of the result
    // instead of referring to a local.
    auto result = std::make_shared<std::optional<bool>>();
    TaskExecutor::run(QStringLiteral("travik_expiry_check"), [result](bool ran) { *result = ran; });
    QVERIFY(!result->has_value()); // waiting on the event loop, not blocking it
    // QTRY_COMPARE keeps processing events until the value matches or its time is up; the paused
    // sweep needs that loop to go on.
    QTRY_COMPARE(*result, std::optional<bool>(true));
    QCOMPARE(backupCount(), 1);
}

QTEST_GUILESS_MAIN(TestTaskExecutor)
#include "tst_task_executor.moc"

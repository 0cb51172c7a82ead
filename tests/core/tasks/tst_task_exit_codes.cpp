// travik_app --task as a scheduler runs it, in a process of its own: the exit
// code says whether the work was done, so a scheduler's monitoring notices a
// backup that was due and not made.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>

#include "database/database_helper.h"
#include "database/settings.h"
#include "support/process_runner.h"
#include "support/test_env.h"

// Each row names a situation, which exitCodes turns into settings, a changed database file or a
// lock held by another process before it starts the application.
class TestTaskExitCodes final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exitCodes_data();
    void exitCodes();

private:
    struct Run
    {
        // -1 stands for a run that timed out or crashed. No row expects it, so such a run cannot
        // pass as an ordinary failure with code 1.
        int exitCode = -1;
        QString errors;
    };
    Run runTask(const QString &task) const;

    std::unique_ptr<TestEnv> m_env;
    QString m_backups;
};

void TestTaskExitCodes::init()
{
    m_env = std::make_unique<TestEnv>();
    m_backups = QDir(m_env->root()).filePath(QStringLiteral("backups"));
    QVERIFY(QDir().mkpath(m_backups));
    DatabaseHelper &db = DatabaseHelper::instance();
    Settings::set(QStringLiteral("auto_backup_enabled"), QStringLiteral("1"));
    Settings::set(QStringLiteral("auto_backup_path"), m_backups);
    // The settings must be in the file and the connection closed before another process works on
    // it.
    db.closeDatabase();
}

void TestTaskExitCodes::cleanup()
{
    m_env.reset();
}

TestTaskExitCodes::Run TestTaskExitCodes::runTask(const QString &task) const
{
    const ProcessRunner::Result result =
        ProcessRunner::run(QStringLiteral(TRAVIK_APP_PATH), {QStringLiteral("--task"), task},
                           ProcessRunner::withoutDisplay(), m_env->root());
    Run run;
    run.exitCode = !result.timedOut && result.status == QProcess::NormalExit ? result.exitCode : -1;
    run.errors = result.errors;
    return run;
}

void TestTaskExitCodes::exitCodes_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("task");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("logged");

    const QString backup = QStringLiteral("travik_auto_backup");
    const QString sweep = QStringLiteral("travik_expiry_check");
    QTest::newRow("backup made") << "due" << backup << 0 << "Background task completed: Auto backup check.";
    // Nothing to do is a success: a recent backup and a switched-off one both give 0, and the test
    // checks further down that no copy was made.
    QTest::newRow("backup not due") << "recent" << backup << 0 << "Background task completed: Auto backup check.";
    QTest::newRow("backup switched off") << "off" << backup << 0 << "Background task completed: Auto backup check.";
    QTest::newRow("database is a folder") << "folder" << backup << 1 << "Background task error: ";
    QTest::newRow("database is garbage") << "garbage" << backup << 1 << "Background task error: ";
    // The expected text is SQLite's own message for a lock it could not get.
    QTest::newRow("database locked by another process") << "locked" << backup << 1 << "database is locked";
    QTest::newRow("backup folder gone") << "gone" << backup << 1 << "Background task error: No backup was made";
    QTest::newRow("backup folder unwritable") << "unwritable" << backup << 1 << "Background task error: ";
    QTest::newRow("database damaged") << "damaged" << backup << 1 << "failed its integrity check";
    QTest::newRow("sweep, backup made") << "due" << sweep << 0 << "Background task completed: Expiry check.";
    // The sweep has a usable database here, so the code 1 comes from the backup that follows it.
    QTest::newRow("sweep, backup failing") << "unwritable" << sweep << 1 << "Background task error: ";
    QTest::newRow("sweep, database garbage") << "garbage" << sweep << 1 << "Background task error: ";
}

void TestTaskExitCodes::exitCodes()
{
    QFETCH(QString, situation);
    QFETCH(QString, task);
    QFETCH(int, exitCode);
    QFETCH(QString, logged);

    DatabaseHelper &db = DatabaseHelper::instance();
    // Declared outside the branches so that the lock holder lives until the task has run. In the
    // other situations it is never started.
    QProcess holder;
    // A last run dated now means that the next backup is not yet due.
    if (situation == QLatin1String("recent"))
        Settings::set(QStringLiteral("auto_backup_last_run"),
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")));
    if (situation == QLatin1String("off"))
        Settings::set(QStringLiteral("auto_backup_enabled"), QStringLiteral("0"));
    if (situation == QLatin1String("gone"))
        QVERIFY(QDir(m_backups).removeRecursively());
    if (situation == QLatin1String("unwritable")) {
#ifdef Q_OS_LINUX
        // No one may create files in /proc, not even root.
        Settings::set(QStringLiteral("auto_backup_path"), QStringLiteral("/proc"));
#else
        QVERIFY(QFile::setPermissions(m_backups, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
#endif
    }
    // Changing a setting above uses the database, so the close comes after those branches. It
    // comes before the ones below because they replace or alter the file itself.
    db.closeDatabase();
    if (situation == QLatin1String("folder")) {
        QVERIFY(QFile::remove(m_env->dbPath()));
        QVERIFY(QDir().mkpath(m_env->dbPath()));
    }
    if (situation == QLatin1String("damaged"))
        damageAnIndex(m_env->dbPath());
    if (situation == QLatin1String("garbage")) {
        QFile file(m_env->dbPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A SQLite file starts with a fixed header text. This filler lacks it, so the file opens
        // but is not accepted as a database.
        file.write(QByteArray(8192, char(0x5A)));
    }
    if (situation == QLatin1String("locked")) {
        holder.start(QStringLiteral("sqlite3"), {m_env->dbPath()});
        QVERIFY2(holder.waitForStarted(), "the sqlite3 command is needed for this test");
        // The shell runs its statements in order, so once it prints "held" the exclusive lock is
        // in place. Without waiting for that, the task could start first and find the database
        // free.
        holder.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
        QVERIFY(holder.waitForReadyRead(10'000));
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("held"));
    }

    const Run run = runTask(task);

    // The lock is released and the shell ends before cleanup takes the environment away. Nothing
    // between starting the task and this point can return early, so this step is reached even when
    // the task fails.
    if (holder.state() != QProcess::NotRunning) {
        holder.write("ROLLBACK;\n.quit\n");
        holder.waitForFinished(10'000);
    }
    QVERIFY2(run.errors.contains(logged), qPrintable(run.errors));
    QCOMPARE(run.exitCode, exitCode);
    QStringList made = QDir(m_backups).entryList({QStringLiteral("travik_autobackup_*.sqlite")}, QDir::Files);
    // Copies of a damaged database match the same file pattern, so they are taken out of the list
    // before the good copies are counted.
    const QStringList damaged = made.filter(QStringLiteral(".damaged."));
    for (const QString &name : damaged)
        made.removeOne(name);
    // Just the "due" rows may leave a good copy. With "unwritable" on Linux the target is
    // elsewhere, so m_backups stays empty there as well.
    QCOMPARE(made.size(), situation == QLatin1String("due") ? 1 : 0);
    // The copy of a damaged database is kept, under a name that says so.
    QCOMPARE(damaged.size(), situation == QLatin1String("damaged") ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestTaskExitCodes)
#include "tst_task_exit_codes.moc"

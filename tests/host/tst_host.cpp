// travik_app as a user or a scheduler starts it: the command line reaches the
// module intact as UTF-8, a missing module or display ends the program with
// exit code 1 and one clear line, and the task entry needs no display.

#include "support/process_runner.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <memory>

// Starts the real travik_app as a child process and judges it by its exit code, its standard error
// and the files it leaves. Most tests first call install(), which puts a copy of the program in
// the test's own folder, with the probe module or with none; the probe writes down what it was
// handed and the test reads that file back. The last two tests run the program from its build path
// instead, with the real module. Those about windows use Qt's offscreen platform, and the test for
// the lock keeps several starts alive side by side.
class TestHost final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void argumentsReachTheModuleAsUtf8_data();
    void argumentsReachTheModuleAsUtf8();
    void missingModuleEndsWithOneClearLine_data();
    void missingModuleEndsWithOneClearLine();
    void windowWithoutDisplayEndsWithAHint();
    void platformOptionNeedsNoDisplay_data();
    void platformOptionNeedsNoDisplay();
    void backupTaskRunsWithoutAnyDisplay();
    void secondStartOnTheSameDataHandsOver();

private:
    // A copy of the program in a folder of its own, with the given module as
    // data/app.so (none for an empty path).
    QString install(const QString &modulePath) const;

    // Made by init() and destroyed by cleanup(), so it is set only while a test function runs.
    std::unique_ptr<TestEnv> m_env;
};

namespace {
using ProcessRunner::Result;
using ProcessRunner::withoutDisplay;

// The lines travik_app itself wrote, without Qt's notes about the environment.
QStringList hostLines(const QString &errors)
{
    return ProcessRunner::linesOf(errors, QStringLiteral("travik_app"));
}
} // namespace

void TestHost::init()
{
    // Qt Test calls this before each data row too. The rows need a root of their own, since
    // install() cannot copy over a program left by an earlier row.
    m_env = std::make_unique<TestEnv>();
}

void TestHost::cleanup()
{
    // Runs after a failed row as well, once the locals of the test function are gone.
    m_env.reset();
}

// Gives the path of the copied program, or an empty string when a copy fails; callers check for
// that before they start anything.
QString TestHost::install(const QString &modulePath) const
{
    const QDir folder(m_env->root());
    const QString program = folder.filePath(QFileInfo(QStringLiteral(TRAVIK_APP_PATH)).fileName());
    // QFile::copy takes the permissions along, so the copy can be executed, and it fails if the
    // target already exists.
    if (!QFile::copy(QStringLiteral(TRAVIK_APP_PATH), program))
        return {};
    // With an empty path not even the data folder is made, which is the state the test of the
    // missing module needs.
    if (!modulePath.isEmpty()) {
        folder.mkpath(QStringLiteral("data"));
        if (!QFile::copy(modulePath, folder.filePath(QStringLiteral("data/app.so"))))
            return {};
    }
    return program;
}

void TestHost::argumentsReachTheModuleAsUtf8_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("entry");
    // The host's own lines on standard error.
    QTest::addColumn<QStringList>("warnings");

    // Text outside Latin-1, a space inside an argument, a character that takes a surrogate pair in
    // QString and four bytes in UTF-8, and an empty argument, which must not be dropped.
    const QStringList sample{QStringLiteral("\u0633\u0644\u0627\u0645"), QStringLiteral("two words"),
                             QStringLiteral("G\u00fcl \u2014 \U0001F4AA"), QString()};
    QTest::newRow("window") << sample << QStringLiteral("window") << QStringList{};
    // The probe records the whole list, so --task and its name are expected back ahead of the
    // sample, six arguments in all.
    QTest::newRow("task") << (QStringList{QStringLiteral("--task"), QStringLiteral("\u0633\u0644\u0627\u0645")} +
                              sample)
                          << QStringLiteral("task") << QStringList{};
    // QApplication takes these out of argv; the module still sees them as typed.
    QTest::newRow("Qt's own options") << QStringList{QStringLiteral("-reverse"), QStringLiteral("-style"),
                                                     QStringLiteral("fusion"), QStringLiteral("--platform"),
                                                     QStringLiteral("offscreen")}
                                      << QStringLiteral("window") << QStringList{};
    // An unknown option gives a warning but does not end the run, and the module still receives
    // it.
    QTest::newRow("unknown option, window")
        << QStringList{QStringLiteral("--frobnicate"), QStringLiteral("two words")} << QStringLiteral("window")
        << QStringList{QStringLiteral("travik_app: ignoring unknown option --frobnicate")};
    QTest::newRow("unknown options, task")
        << QStringList{QStringLiteral("-x"), QStringLiteral("--task"), QStringLiteral("travik_auto_backup"),
                       QStringLiteral("--later=1")}
        << QStringLiteral("task")
        << QStringList{QStringLiteral("travik_app: ignoring unknown option -x"),
                       QStringLiteral("travik_app: ignoring unknown option --later=1")};
}

void TestHost::argumentsReachTheModuleAsUtf8()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, entry);
    QFETCH(QStringList, warnings);

    const QString program = install(QStringLiteral(TRAVIK_PROBE_MODULE));
    QVERIFY(!program.isEmpty());
    const QString output = QDir(m_env->root()).filePath(QStringLiteral("probe.txt"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TRAVIK_PROBE_OUTPUT"), output);
    // Lets the window rows run on a machine without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const Result result = ProcessRunner::run(program, arguments, environment);
    QCOMPARE(result.status, QProcess::NormalExit);
    // QVERIFY2 rather than QCOMPARE, so that a failure prints what the program wrote to standard
    // error.
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    QCOMPARE(hostLines(result.errors), warnings);

    // Skipping empty parts drops the piece after the last newline. An empty argument is not lost
    // by this, because its line is "arg=".
    const QStringList lines = QString::fromUtf8(readFile(output)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first(), QStringLiteral("entry=") + entry);
    QStringList received;
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("arg=")))
            received.append(line.mid(4));
    }
    // Checked before the loop, since a mismatch returns here and at(i) below must not run past the
    // end of received.
    QCOMPARE(received.size(), arguments.size());
    for (qsizetype i = 0; i < arguments.size(); ++i)
        QCOMPARE(received.at(i), arguments.at(i));
    // The probe writes these lines only from its window entry; a task run has none of them.
    if (entry == QStringLiteral("window")) {
        QVERIFY(lines.contains(QStringLiteral("title=Travik \u2014 Gym Management")));
        QVERIFY(lines.contains(QStringLiteral("visible=0"))); // shown only after the set-up
        QVERIFY(lines.contains(QStringLiteral("services=all")));
        // The probe's set-up truncates the file and its tear-down appends, so this line comes last
        // only if the tear-down ran after the set-up.
        QCOMPARE(lines.last(), QStringLiteral("teardown"));
    }
}

void TestHost::missingModuleEndsWithOneClearLine_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("window") << QStringList{};
    QTest::newRow("task") << QStringList{QStringLiteral("--task"), QStringLiteral("travik_auto_backup")};
}

void TestHost::missingModuleEndsWithOneClearLine()
{
    QFETCH(QStringList, arguments);

    const QString program = install(QString());
    QVERIFY(!program.isEmpty());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Rules out a lacking display as the cause of exit code 1, which the display test expects too.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const Result result = ProcessRunner::run(program, arguments, environment);
    QCOMPARE(result.status, QProcess::NormalExit);
    QCOMPARE(result.exitCode, 1);
    // Qt may add its own notes about the environment; ours is one line.
    const QStringList lines = hostLines(result.errors);
    // Has to come before the checks below, as first() needs a list that is not empty.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QDir::toNativeSeparators(QStringLiteral("data/app.so"))),
             qPrintable(lines.first()));
    QVERIFY2(lines.first().contains(QStringLiteral("missing")), qPrintable(lines.first()));
}

void TestHost::windowWithoutDisplayEndsWithAHint()
{
#if !defined(Q_OS_UNIX) || defined(Q_OS_MACOS)
    QSKIP("Only a Linux desktop can be without a display");
#endif
    // The probe module is in place, so that the display is the only thing lacking.
    const QString program = install(QStringLiteral(TRAVIK_PROBE_MODULE));
    QVERIFY(!program.isEmpty());
    const Result result = ProcessRunner::run(program, {}, withoutDisplay());
    QCOMPARE(result.status, QProcess::NormalExit);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains(QStringLiteral("no display")), qPrintable(result.errors));
    QVERIFY2(result.errors.contains(QStringLiteral("xvfb-run")), qPrintable(result.errors));
}

void TestHost::platformOptionNeedsNoDisplay_data()
{
    QTest::addColumn<QString>("option");

    QTest::newRow("-platform") << QStringLiteral("-platform");
    QTest::newRow("--platform") << QStringLiteral("--platform");
}

void TestHost::platformOptionNeedsNoDisplay()
{
    QFETCH(QString, option);

    const QString program = install(QStringLiteral(TRAVIK_PROBE_MODULE));
    QVERIFY(!program.isEmpty());
    // QT_QPA_PLATFORM is not set here as it is in the other tests: the option has to choose the
    // platform.
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("TRAVIK_PROBE_OUTPUT"),
                       QDir(m_env->root()).filePath(QStringLiteral("probe.txt")));
    const Result result = ProcessRunner::run(program, {option, QStringLiteral("offscreen")}, environment);
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    // Both spellings must be known to the host, or it would warn about them here.
    QCOMPARE(hostLines(result.errors), QStringList{});
}

void TestHost::backupTaskRunsWithoutAnyDisplay()
{
    // The real program and module, as cron would start them.
    const Result result =
        ProcessRunner::run(QStringLiteral(TRAVIK_APP_PATH),
                           {QStringLiteral("--task"), QStringLiteral("travik_auto_backup")}, withoutDisplay());
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    QVERIFY2(result.errors.contains(QStringLiteral("Background task completed: Auto backup check.")),
             qPrintable(result.errors));
    // No data folder is passed above, so the database at this path shows that the child process
    // worked in the test's own.
    QVERIFY(QFileInfo(m_env->dbPath()).isFile());
}

namespace {
// The data folder decides which lock a start competes for: it lies at Travik/travik_app.lock below
// this folder.
QProcessEnvironment offscreenWith(const QString &dataFolder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LOCALAPPDATA"), dataFolder);
    return environment;
}

// A window start that runs until the test ends it.
class RunningStart final
{
public:
    // Returns without waiting for the program to come up, so a test has to poll holds() before it
    // relies on the lock.
    explicit RunningStart(const QProcessEnvironment &environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(TRAVIK_APP_PATH), {});
    }
    ~RunningStart()
    {
        // kill() gives the program no chance to tidy up, which is how the test gets a lock left
        // behind. The wait then makes sure the process is gone before the next start and before
        // m_process is destroyed.
        m_process.kill();
        m_process.waitForFinished();
    }
    Q_DISABLE_COPY_MOVE(RunningStart)

    QProcess &process() { return m_process; }
    // Whether it holds the data folder's lock.
    bool holds(const QString &lockPath) const
    {
        // The first line of the lock is its owner's process id in decimal. Comparing it with this
        // process's id keeps a lock left by another start from counting, and a file that does not
        // exist yet simply gives false.
        QFile file(lockPath);
        return m_process.state() == QProcess::Running && file.open(QIODevice::ReadOnly) &&
               file.readLine().trimmed() == QByteArray::number(m_process.processId());
    }

private:
    QProcess m_process;
};
} // namespace

// Follows one lock through its life, and each step builds on the one before: the first start takes
// it, a second hands over, a task and another data folder leave it alone, and after a kill a new
// start claims it.
void TestHost::secondStartOnTheSameDataHandsOver()
{
    const QString data = QDir(m_env->root()).filePath(QStringLiteral("data"));
    const QString lock = QDir(data).filePath(QStringLiteral("Travik/travik_app.lock"));
    const QProcessEnvironment environment = offscreenWith(data);
    // Held by pointer so that the test can kill it halfway through.
    auto first = std::make_unique<RunningStart>(environment);
    // Without this wait the second start could reach the lock first and stay open as the owner.
    QTRY_VERIFY_WITH_TIMEOUT(first->holds(lock), 60'000);

    // The second start raises the first's window and ends with 0.
    const Result second = ProcessRunner::run(QStringLiteral(TRAVIK_APP_PATH), {}, environment, {}, 60'000);
    QCOMPARE(second.status, QProcess::NormalExit);
    QVERIFY2(second.exitCode == 0, qPrintable(second.errors));
    QCOMPARE(hostLines(second.errors), QStringList{});
    QByteArray said;
    // Each read empties the buffer, so the pieces are gathered in said; looking at the latest
    // piece alone could miss words split over two reads.
    QTRY_VERIFY_WITH_TIMEOUT((said += first->process().readAllStandardError()).contains("raising the window"), 10'000);
    QVERIFY(first->holds(lock));

    // A task is no window: it runs beside the open one, on the database's locks.
    QProcessEnvironment task = withoutDisplay();
    // The same data folder as the open window, or the run would prove nothing about working beside
    // it.
    task.insert(QStringLiteral("LOCALAPPDATA"), data);
    const Result backup = ProcessRunner::run(QStringLiteral(TRAVIK_APP_PATH),
                                             {QStringLiteral("--task"), QStringLiteral("travik_auto_backup")}, task);
    QVERIFY2(backup.exitCode == 0, qPrintable(backup.errors));
    QVERIFY2(backup.errors.contains(QStringLiteral("Background task completed: Auto backup check.")),
             qPrintable(backup.errors));

    // Another data folder is another gym: its start opens a window of its own.
    const QString otherData = QDir(m_env->root()).filePath(QStringLiteral("other"));
    // A local like next below, so it is killed on any return, a failed check included, before
    // cleanup() destroys m_env.
    const RunningStart other(offscreenWith(otherData));
    QTRY_VERIFY_WITH_TIMEOUT(other.holds(QDir(otherData).filePath(QStringLiteral("Travik/travik_app.lock"))), 60'000);
    QVERIFY(first->holds(lock));

    // A start that crashed leaves its lock behind; the next start takes over.
    first.reset();
    // The file now names a process that has ended; if it were gone, the next start would have
    // nothing to take over.
    QVERIFY(QFileInfo::exists(lock));
    const RunningStart next(environment);
    // True only once the file holds the new process's id, so the old content cannot satisfy it.
    QTRY_VERIFY_WITH_TIMEOUT(next.holds(lock), 60'000);
    // Hands over to next as second did to first, so a lock that was taken over works like a fresh
    // one.
    const Result after = ProcessRunner::run(QStringLiteral(TRAVIK_APP_PATH), {}, environment, {}, 60'000);
    QVERIFY2(after.exitCode == 0, qPrintable(after.errors));
    QVERIFY(next.holds(lock));
}

// The test itself needs only a QCoreApplication, since the windows belong to the child processes.
QTEST_GUILESS_MAIN(TestHost)
#include "tst_host.moc"

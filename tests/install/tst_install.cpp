// The installed program: `cmake --install` lays it out as it runs, it finds
// its module from any folder (through bin/travik_app as well), the desktop
// entry, icons and metadata agree with the window, and its command line
// answers with the documented output and exit codes without a display.

#include "support/process_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
using ProcessRunner::Result;

// Keeps only the lines of standard error tied to travik_app itself. A task's own messages, such as
// "Background task completed: ...", share that channel and must not upset the exact list
// comparisons in the tests below.
QStringList hostLines(const QString &errors)
{
    return ProcessRunner::linesOf(errors, QStringLiteral("travik_app"));
}

// A file that is missing or cannot be opened reads as empty bytes, so desktopValue finds no key in
// it and the metadata searches fail on missing text.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One key of a desktop entry's [Desktop Entry] group, as written.
QString desktopValue(const QString &path, const QString &key)
{
    // Lines are taken from the top of the file and the first match wins. The value comes back
    // untrimmed, so a trailing semicolon stays part of it.
    const QStringList lines = QString::fromUtf8(contents(path)).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The equals sign belongs to the prefix, so the key Name does not match a translated
        // "Name[de]=" line. For "Icon=abc" the key has 4 characters and mid(5) returns "abc".
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}
} // namespace

// Qt Test calls init before and cleanup after each test function and each data row, so every case
// gets its own fresh installation. That is why a test may delete or replace the module without
// putting it back. The paths all derive from m_dir and m_prefix: the install goes to "prefix", the
// program's data to "data", and it is started from the empty folder "elsewhere".
class TestInstall final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void laysOutTheProgramAsItRuns();
    void desktopFilesDescribeTheApplication();
    void commandLine_data();
    void commandLine();
    void windowIsNamedAfterItsDesktopEntry();

private:
    // The installed program as the menu, a user or cron starts it.
    QString program() const;
    QString moduleFile() const;
    QString share(const QString &relative) const;
    // A clean environment whose data folder lies in the test's folder.
    QProcessEnvironment environment() const;
    QString databasePath() const;

    // Owns the folder that holds the installation, the data and the start folder; destroying it
    // deletes them together.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Lies inside m_dir and is set by init, so the path helpers below give useful paths only
    // between init and cleanup.
    QString m_prefix;
};

// Installs the built tree into a new temporary folder. A failed check here keeps the test function
// from running, so the tests can take a complete installation for granted.
void TestInstall::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_prefix = m_dir->filePath(QStringLiteral("prefix"));
    // The program is started from this folder. It stays empty, so commandLine can prove that a run
    // leaves nothing in its working folder.
    QDir(m_dir->path()).mkpath(QStringLiteral("elsewhere"));

    QProcessEnvironment clean = QProcessEnvironment::systemEnvironment();
    // CMake puts DESTDIR in front of every install path. If it were inherited, say from a
    // packaging build, the files would land outside m_prefix and no test would find them.
    clean.remove(QStringLiteral("DESTDIR"));
    const Result install =
        ProcessRunner::run(QStringLiteral(TRAVIK_CMAKE_COMMAND),
                           {QStringLiteral("--install"), QStringLiteral(TRAVIK_BUILD_DIR), QStringLiteral("--config"),
                            QStringLiteral(TRAVIK_BUILD_CONFIG), QStringLiteral("--prefix"), m_prefix},
                           clean, {}, 300'000, ProcessRunner::Channels::Merged);
    // The timeout is checked before the exit code, so a hung install is not reported as a failed
    // one. The channels are merged because CMake writes its errors to standard error, and the next
    // check prints install.output as its message.
    QVERIFY(!install.timedOut);
    QVERIFY2(install.status == QProcess::NormalExit && install.exitCode == 0, qPrintable(install.output));
}

// Runs after failing tests too, so no installation outlives its case.
void TestInstall::cleanup()
{
    m_dir.reset();
}

// Windows has the program at the top of the prefix, next to its data folder. Elsewhere this is the
// entry in bin, so each test that starts it also goes through the link.
QString TestInstall::program() const
{
#ifdef Q_OS_WIN
    return QDir(m_prefix).filePath(QStringLiteral("travik_app.exe"));
#else
    return QDir(m_prefix).filePath(QStringLiteral("bin/travik_app"));
#endif
}

// This one file stands for the whole module: commandLine deletes it to act out a broken
// installation, and windowIsNamedAfterItsDesktopEntry puts a probe in its place.
QString TestInstall::moduleFile() const
{
#ifdef Q_OS_WIN
    return QDir(m_prefix).filePath(QStringLiteral("data/app.so"));
#else
    return QDir(m_prefix).filePath(QStringLiteral("lib/travik/data/app.so"));
#endif
}

QString TestInstall::share(const QString &relative) const
{
    return QDir(m_prefix).filePath(QStringLiteral("share/") + relative);
}

QProcessEnvironment TestInstall::environment() const
{
    QProcessEnvironment environment = ProcessRunner::withoutDisplay();
    // Both Windows variables are dropped first, so a value from the developer's session cannot
    // lead the program to real data. Only LOCALAPPDATA is set again, and only on Windows.
    for (const char *name : {"LOCALAPPDATA", "APPDATA"})
        environment.remove(QString::fromLatin1(name));
#ifdef Q_OS_WIN
    environment.insert(QStringLiteral("LOCALAPPDATA"),
                       QDir::toNativeSeparators(m_dir->filePath(QStringLiteral("data"))));
#else
    // HOME is moved along with XDG_DATA_HOME, so a path built from the home folder stays inside
    // the temporary folder as well.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir->filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("HOME"), m_dir->filePath(QStringLiteral("home")));
#endif
    return environment;
}

QString TestInstall::databasePath() const
{
    // One path serves both platforms because environment() points LOCALAPPDATA and XDG_DATA_HOME
    // at the same "data" folder. Change the name in both places together.
    return m_dir->filePath(QStringLiteral("data/Travik/travik.db"));
}

void TestInstall::laysOutTheProgramAsItRuns()
{
    QVERIFY2(QFileInfo(moduleFile()).isFile(), qPrintable(moduleFile()));
#ifndef Q_OS_WIN
    // bin/travik_app leads to the real program beside its data folder, and
    // the link stays valid when the tree moves.
    const QFileInfo link(program());
    QVERIFY(link.isSymLink());
    // canonicalFilePath follows the link and is empty when the target does not exist, so a
    // dangling link fails at the next check.
    const QFileInfo real(link.canonicalFilePath());
    QVERIFY(real.isExecutable());
    // Both sides are canonical because the temporary folder may itself be reached through a
    // symbolic link; comparing the plain paths would then fail for a correct layout.
    QCOMPARE(real.canonicalPath(), QDir(m_prefix).canonicalPath() + QStringLiteral("/lib/travik"));
#endif
    // The typeface and the icons are inside the module, not beside it.
    const QDir moduleFolder = QFileInfo(moduleFile()).dir();
    // Comparing the complete list, not just looking for app.so, makes a stray font or icon file
    // beside the module fail the test.
    QCOMPARE(moduleFolder.entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{QStringLiteral("app.so")});

    // The bundled typeface's and icons' licences, as in the sources.
    QCOMPARE(contents(share(QStringLiteral("doc/travik/DMSans-OFL.txt"))),
             contents(QStringLiteral(TRAVIK_SOURCE_DIR "/app/ui/kit/resources/fonts/OFL.txt")));
    QCOMPARE(contents(share(QStringLiteral("doc/travik/MaterialIcons-LICENSE.txt"))),
             contents(QStringLiteral(TRAVIK_SOURCE_DIR "/app/ui/kit/resources/icons/LICENSE.txt")));
}

void TestInstall::desktopFilesDescribeTheApplication()
{
#ifdef Q_OS_WIN
    // QSKIP leaves the function, so none of the checks below run on Windows.
    QSKIP("The desktop entry, icons and metadata are for Linux desktops");
#endif
    // This id ties the pieces together: it is the base name of the entry, the icons and the
    // metainfo file, and also the value of the Icon key.
    const QString id = QStringLiteral(TRAVIK_DESKTOP_ID);
    const QString entry = share(QStringLiteral("applications/") + id + QStringLiteral(".desktop"));
    QVERIFY2(QFileInfo(entry).isFile(), qPrintable(entry));
    QCOMPARE(desktopValue(entry, QStringLiteral("Name")), QStringLiteral("Travik"));
    QCOMPARE(desktopValue(entry, QStringLiteral("GenericName")), QStringLiteral("Gym Management"));
    QCOMPARE(desktopValue(entry, QStringLiteral("Categories")), QStringLiteral("Office;Finance;"));
    // A bare program name is looked up in PATH, so the entry holds no install prefix and works
    // wherever bin is on the PATH.
    QCOMPARE(desktopValue(entry, QStringLiteral("Exec")), QStringLiteral("travik_app"));
    QCOMPARE(desktopValue(entry, QStringLiteral("Icon")), id);

    // Every PNG size is the size its folder names, and the scalable icon is there.
    const QDir hicolor(share(QStringLiteral("icons/hicolor")));
    QVERIFY(QFileInfo(hicolor.filePath(QStringLiteral("scalable/apps/") + id + QStringLiteral(".svg"))).isFile());
    // The pattern picks the size folders and leaves out "scalable", which has no x in its name.
    const QStringList sizes = hicolor.entryList({QStringLiteral("*x*")}, QDir::Dirs);
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        // arg replaces both markers, so 48 gives "48x48".
        const QString folder = QStringLiteral("%1x%1").arg(size);
        QVERIFY2(sizes.contains(folder), qPrintable(folder));
    }
    // Runs over the folders found, not the list above, so a size added later is checked as well.
    for (const QString &folder : sizes) {
        const int size = folder.section(QLatin1Char('x'), 0, 0).toInt();
        // The reader takes the size from the image itself. A missing or unreadable PNG gives an
        // invalid size of -1 by -1, which never equals the folder's, so no separate check for the
        // file is needed.
        QImageReader reader(hicolor.filePath(folder + QStringLiteral("/apps/") + id + QStringLiteral(".png")));
        QCOMPARE(reader.size(), QSize(size, size));
    }

    // The AppStream data names this entry and this version.
    const QString metainfo =
        QString::fromUtf8(contents(share(QStringLiteral("metainfo/") + id + QStringLiteral(".metainfo.xml"))));
    // The metadata is searched as plain text, not parsed as XML, so these elements must be written
    // with exactly this spacing and attribute order.
    QVERIFY(metainfo.contains(QStringLiteral("<id>") + id + QStringLiteral("</id>")));
    QVERIFY(metainfo.contains(QStringLiteral("<launchable type=\"desktop-id\">") + id +
                              QStringLiteral(".desktop</launchable>")));
    // The tag is left open in the search text so that further attributes may follow the version.
    QVERIFY(metainfo.contains(QStringLiteral("<release version=\"" TRAVIK_EXPECTED_VERSION "\"")));
    QVERIFY(metainfo.contains(QStringLiteral("<screenshot type=\"default\">")));
    QVERIFY(QFileInfo(share(QStringLiteral("man/man1/travik_app.1.gz"))).isFile());
}

void TestInstall::commandLine_data()
{
    // The values of every row below must follow this column order and these types, and commandLine
    // fetches them by the same names.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withModule");
    QTest::addColumn<bool>("dataFolderUsable");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // a pattern standard output must match
    QTest::addColumn<QString>("errors"); // a text standard error must hold
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<bool>("opensDatabase");

    // Escaping keeps the dots of the version literal; unescaped, "1.2" would also accept "1x2".
    // The anchors rule out any other output.
    const QString version = QStringLiteral("^") +
                            QRegularExpression::escape(QStringLiteral("Travik " TRAVIK_EXPECTED_VERSION)) +
                            QStringLiteral("\n$");
    // Usage, the task names, the data folder and the exit codes.
    const QString help = QStringLiteral("(?s)^Usage: travik_app .*--task NAME.*travik_auto_backup.*autoBackupTask.*"
                                        "travik\\.db.*Exit codes:.*\\b0\\b.*\\b1\\b.*$");
    const QStringList none;

    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << true << true << 0 << version << QString()
                               << none << false;
    // Version and help must answer without the module, so they cannot depend on loading it.
    QTest::newRow("--version, module missing")
        << QStringList{QStringLiteral("--version")} << false << true << 0 << version << QString() << none << false;
    // In the help pattern (?s) lets a dot cross line breaks, so the listed pieces must all appear,
    // and in that order.
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << true << true << 0 << help << QString() << none
                            << false;
    QTest::newRow("-h, module missing") << QStringList{QStringLiteral("-h")} << false << true << 0 << help << QString()
                                        << none << false;
    // Help wins even when it comes after a task: the task must not run, which shows in the
    // database not being created.
    QTest::newRow("--help before a task")
        << QStringList{QStringLiteral("--task"), QStringLiteral("travik_auto_backup"), QStringLiteral("--help")} << true
        << true << 0 << help << QString() << none << false;
    // Tasks report on standard error and leave standard output empty, as the pattern "^$" demands.
    QTest::newRow("backup task") << QStringList{QStringLiteral("--task"), QStringLiteral("travik_auto_backup")} << true
                                 << true << 0 << QStringLiteral("^$")
                                 << QStringLiteral("Background task completed: Auto backup check.") << none << true;
    // The database is new and has no members, hence exactly 0 notified.
    QTest::newRow("expiry check task") << QStringList{QStringLiteral("--task"), QStringLiteral("travik_expiry_check")}
                                       << true << true << 0 << QStringLiteral("^$")
                                       << QStringLiteral("Background task completed: Expiry check. Notified 0 members.")
                                       << none << true;
    // The unknown option costs one warning, but the task still runs and the exit code stays 0.
    QTest::newRow("unknown option with a task")
        << QStringList{QStringLiteral("--task"), QStringLiteral("travik_auto_backup"), QStringLiteral("--frobnicate")}
        << true << true << 0 << QStringLiteral("^$") << QStringLiteral("Background task completed: Auto backup check.")
        << QStringList{QStringLiteral("travik_app: ignoring unknown option --frobnicate")} << true;
    QTest::newRow("task without a name") << QStringList{QStringLiteral("--task")} << true << true << 1
                                         << QStringLiteral("^$") << QStringLiteral("needs a task name")
                                         << QStringList{QStringLiteral("travik_app: --task needs a task name, for "
                                                                       "example --task travik_auto_backup")}
                                         << false;
    // The backup check logs its own failures; the sweep's reach the exit code.
    QTest::newRow("task that fails") << QStringList{QStringLiteral("--task"), QStringLiteral("travik_expiry_check")}
                                     << true << false << 1 << QStringLiteral("^$")
                                     << QStringLiteral("Background task error: ") << none << false;
    // The empty warnings list is not compared in this row, because commandLine looks at host lines
    // only when the module is present.
    QTest::newRow("task, module missing")
        << QStringList{QStringLiteral("--task"), QStringLiteral("travik_auto_backup")} << false << true << 1
        << QStringLiteral("^$") << QStringLiteral("the application module is missing") << QStringList{} << false;
}

// Breaks the fresh installation as the row asks, runs the program once and compares every visible
// result. The damage has to be done before the start.
void TestInstall::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withModule);
    QFETCH(bool, dataFolderUsable);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, errors);
    QFETCH(QStringList, warnings);
    QFETCH(bool, opensDatabase);

    if (!withModule)
        QVERIFY(QFile::remove(moduleFile()));
    if (!dataFolderUsable) {
        // A plain file where the data folder should be: nothing can be created there.
        QFile blocker(m_dir->filePath(QStringLiteral("data")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    const Result result =
        ProcessRunner::run(program(), arguments, environment(), m_dir->filePath(QStringLiteral("elsewhere")), 120'000);
    // A crash is told apart from a normal exit first, since the exit code means something only
    // after a normal one.
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.errors));
    QVERIFY2(QRegularExpression(output).match(result.output).hasMatch(), qPrintable(result.output));
    QVERIFY2(result.errors.contains(errors), qPrintable(result.errors));
    // Without the module, its one line is the one checked above.
    if (withModule)
        QCOMPARE(hostLines(result.errors), warnings);
    // Compared in both directions: a row that expects no database fails if one appears, which
    // shows that the command stopped before opening it.
    QCOMPARE(QFileInfo(databasePath()).isFile(), opensDatabase);
    // Nothing lands in the folder it was started from.
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("elsewhere"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{});
}

void TestInstall::windowIsNamedAfterItsDesktopEntry()
{
    // A stand-in module reports what the installed program set up before it
    // handed over the window.
    QVERIFY(QFile::remove(moduleFile()));
    // QFile::copy does not overwrite, so the real module has to be removed first.
    QVERIFY(QFile::copy(QStringLiteral(TRAVIK_PROBE_MODULE), moduleFile()));
    const QString report = m_dir->filePath(QStringLiteral("probe.txt"));
    // The local variable hides the method of the same name, so the call needs this->.
    QProcessEnvironment environment = this->environment();
    environment.insert(QStringLiteral("TRAVIK_PROBE_OUTPUT"), report);
    // Replaces any platform setting from environment(), so the program can take its window path on
    // a machine without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const Result result = ProcessRunner::run(program(), {QStringLiteral("--frobnicate")}, environment,
                                             m_dir->filePath(QStringLiteral("elsewhere")), 120'000);
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    // A scheduler's or launcher's extra option does not stop the start.
    QCOMPARE(hostLines(result.errors), QStringList{QStringLiteral("travik_app: ignoring unknown option --frobnicate")});

    const QStringList lines = QString::fromUtf8(contents(report)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Shows that the unknown option led to the window and not to a task; the next line shows that
    // the option is still handed on to the module.
    QVERIFY(lines.contains(QStringLiteral("entry=window")));
    QVERIFY(lines.contains(QStringLiteral("arg=--frobnicate")));
    QVERIFY(lines.contains(QStringLiteral("desktop=" TRAVIK_DESKTOP_ID)));
#ifndef Q_OS_WIN
    // X11 names the window's class after the application; the menu matches
    // it with the entry's StartupWMClass.
    const QString entry = share(QStringLiteral("applications/" TRAVIK_DESKTOP_ID ".desktop"));
    const QString windowClass = desktopValue(entry, QStringLiteral("StartupWMClass"));
    // With a missing key the search below would shrink to a bare "application=", so the value must
    // be present first.
    QVERIFY(!windowClass.isEmpty());
    QVERIFY2(lines.contains(QStringLiteral("application=") + windowClass), qPrintable(lines.join(u'\n')));
#endif
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"

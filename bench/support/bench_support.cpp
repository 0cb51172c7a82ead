/*
 * Gives the benchmarks a scratch data folder, runs child processes and times work as a slope. A
 * Workspace points LOCALAPPDATA and TMPDIR into its own folder, so it has to exist before the
 * database is opened and before the first child process runs. The floor goes from script files
 * through runFloor and runProcess to a spawned sqlite3, while the application's side calls a
 * function in this process; both hand their two timings to setSlope. The file helpers throw
 * DatabaseError on failure, whereas runFloor marks the benchmark state and returns false.
 */
#include "bench_support.h"

#include "database/database_helper.h"
#include "utils/database_error.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace BenchSupport {

Workspace::Workspace()
{
    if (!m_dir.isValid())
        throw DatabaseError(QStringLiteral("cannot create a scratch folder: ") + m_dir.errorString());
    // To read the floor scripts afterwards.
    if (qEnvironmentVariableIsSet("TRAVIK_BENCH_KEEP")) {
        m_dir.setAutoRemove(false);
        std::fprintf(stderr, "keeping the scratch folder %s\n", qPrintable(m_dir.path()));
    }
    QDir(m_dir.path()).mkpath(QStringLiteral("app"));
    QDir(m_dir.path()).mkpath(QStringLiteral("tmp"));
    qputenv("LOCALAPPDATA", QDir::toNativeSeparators(path(QStringLiteral("app"))).toUtf8());
    qunsetenv("APPDATA");
    // QDir::temp() follows TMPDIR, so the files of runProcess and queryText land in this folder
    // too, and child processes inherit the setting.
    qputenv("TMPDIR", tempFolder().toUtf8());
}

Workspace::~Workspace()
{
    // The body runs before m_dir is destroyed, so the database is closed before its folder is
    // deleted.
    DatabaseHelper::instance().closeDatabase();
}

QString Workspace::path(const QString &name) const
{
    return m_dir.filePath(name);
}

QString Workspace::livePath() const
{
    return DatabaseHelper::getDbPath();
}

QString Workspace::tempFolder() const
{
    return path(QStringLiteral("tmp"));
}

void Workspace::install(const QString &source) const
{
    DatabaseHelper &helper = DatabaseHelper::instance();
    // The file must not be open while it is replaced.
    helper.closeDatabase();
    QDir().mkpath(QFileInfo(livePath()).absolutePath());
    copyFile(source, livePath());
    helper.database();
}

void Workspace::saveLive(const QString &target) const
{
    DatabaseHelper::instance().closeDatabase();
    copyFile(livePath(), target);
}

void copyFile(const QString &source, const QString &target)
{
    // QFile::copy refuses to overwrite, so an old target has to go first; if the copy then fails,
    // the old target is already lost.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        throw DatabaseError(QStringLiteral("cannot replace ") + target);
    if (!QFile::copy(source, target))
        throw DatabaseError(QStringLiteral("cannot copy %1 to %2").arg(source, target));
}

StatementRecorder::StatementRecorder(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        throw DatabaseError(QStringLiteral("the connection is not an SQLite one"));
    // The variant holds the sqlite3 pointer itself, so constData() is the address of that pointer
    // and needs one dereference.
    m_handle = *static_cast<sqlite3 *const *>(handle.constData());
    // SQLite keeps one trace callback per connection: a second recorder on the same connection
    // would replace this one. The connection has to stay open until the destructor has removed the
    // callback, which holds a pointer to this object.
    sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &StatementRecorder::onTrace, this);
}

StatementRecorder::~StatementRecorder()
{
    sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
}

int StatementRecorder::onTrace(unsigned type, void *self, void *statement, void *sql)
{
    if (type != SQLITE_TRACE_STMT)
        return 0;
    // Trigger bodies are reported as comments; they run again by themselves.
    if (std::strncmp(static_cast<const char *>(sql), "--", 2) == 0)
        return 0;
    char *expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
    auto *recorder = static_cast<StatementRecorder *>(self);
    if (expanded == nullptr) {
        // No exception may cross SQLite's C frames; script() reports it.
        recorder->m_incomplete = true;
        // The return value is ignored by SQLite, so the statement still runs; only the recording
        // has a gap.
        return 0;
    }
    recorder->m_statements.append(QByteArray(expanded));
    // The expanded text is allocated by SQLite and belongs to the caller; the QByteArray above has
    // already made its own copy.
    sqlite3_free(expanded);
    return 0;
}

QByteArray StatementRecorder::script() const
{
    if (m_incomplete)
        throw DatabaseError(QStringLiteral("a statement could not be expanded for the floor script"));
    QByteArray text;
    for (const QByteArray &statement : m_statements)
        text += statement + ";\n";
    return text;
}

QString sqlite3Program()
{
    const QString program = qEnvironmentVariable("TRAVIK_SQLITE3");
    return program.isEmpty() ? QStringLiteral("sqlite3") : program;
}

int runProcess(const QStringList &arguments, const QString &stdinPath, const QString &stdoutPath, QString *errorText)
{
    // Fixed at the first call, so the TMPDIR of that moment counts for the whole process. Every
    // run truncates this one file, so runs must not overlap.
    static const QByteArray stderrPath = QDir::temp().filePath(QStringLiteral("bench_floor_stderr.txt")).toLocal8Bit();
    const QByteArray in = stdinPath.isEmpty() ? QByteArray("/dev/null") : stdinPath.toLocal8Bit();
    const QByteArray out = stdoutPath.isEmpty() ? QByteArray("/dev/null") : stdoutPath.toLocal8Bit();

    // Owns the argument bytes that argv points into, and therefore has to outlive the spawn and
    // stay unchanged once the pointers are taken.
    std::vector<QByteArray> bytes;
    bytes.reserve(static_cast<size_t>(arguments.size()));
    for (const QString &argument : arguments)
        bytes.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    // The list has to end in a null pointer. The arguments must not be empty, since the first one
    // is the program to start.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number instead of setting errno, hence strerror(spawned).
    if (spawned != 0) {
        if (errorText != nullptr)
            *errorText = QStringLiteral("cannot start %1: %2")
                             .arg(arguments.value(0), QString::fromLocal8Bit(std::strerror(spawned)));
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A signal can interrupt the wait while the child still runs, so only other errors give
        // up.
        if (errno != EINTR)
            return -1;
    }
    // A child ended by a signal has no exit code and counts as -1, the same value as a failed
    // start.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != 0 && errorText != nullptr) {
        QFile file(QString::fromLocal8Bit(stderrPath));
        *errorText = file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed()
                                                    : QStringLiteral("exit code %1").arg(code);
    }
    return code;
}

bool runFloor(benchmark::State &state, const QStringList &arguments, const QString &stdinPath,
              const QString &stdoutPath)
{
    QString error;
    if (runProcess(arguments, stdinPath, stdoutPath, &error) == 0)
        return true;
    state.SkipWithError(("sqlite3 failed: " + error.left(500)).toStdString().c_str());
    return false;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw DatabaseError(QStringLiteral("cannot write ") + path);
}

QByteArray queryText(const QString &database, const QString &sql)
{
    const QString out = QDir::temp().filePath(QStringLiteral("bench_query.txt"));
    QString error;
    if (runProcess({sqlite3Program(), QStringLiteral("-bail"), database, sql}, {}, out, &error) != 0)
        throw DatabaseError(QStringLiteral("sqlite3 failed: ") + error);
    // Read only after runProcess has waited for the child, so the output is complete.
    QFile file(out);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QString takeDatabaseArgument(int *argc, char **argv)
{
    QString database;
    // Compacts argv in place, starting after the program name: with "prog --db=a.db --x", "--x"
    // moves to index 1 and argc becomes 2. The last --db wins, and without one the result is
    // empty.
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], "--db=", 5) == 0)
            database = QString::fromLocal8Bit(argv[i] + 5);
        else
            argv[kept++] = argv[i];
    }
    *argc = kept;
    return database;
}

bool initialise(int *argc, char **argv, const QString &database)
{
    // Initialize removes the flags it knows, so whatever remains after the program name is
    // unrecognised. This is why --db must be taken out beforehand.
    benchmark::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(*argc, argv))
        return false;
    if (!database.isEmpty() && !QFileInfo::exists(database)) {
        std::fprintf(stderr, "no database at %s\n", qPrintable(database));
        return false;
    }
    return true;
}

void runStartupFloor(benchmark::State &state, const QStringList &arguments)
{
    for (auto _ : state) {
        if (!runFloor(state, arguments))
            return;
    }
}

SlopeScripts writeSlopeScripts(const Workspace &workspace, const QString &name, const QByteArray &header,
                               const QByteArray &call, int repeats)
{
    SlopeScripts scripts;
    // setSlope divides by repeats - 1, so one repeat would divide by zero. The raised value is
    // stored for timeFloorSlope to use.
    scripts.repeats = std::max(repeats, 2);
    scripts.one = workspace.path(name + QStringLiteral("_1.sql"));
    scripts.many = workspace.path(name + QStringLiteral("_K.sql"));
    writeFile(scripts.one, header + call);
    // The header stands once in both scripts, so its cost cancels out in the subtraction. The
    // call's text is joined to itself unchanged and must end its last statement.
    writeFile(scripts.many, header + call.repeated(scripts.repeats));
    return scripts;
}

namespace {

// For example, 5 ms for one call and 25 ms for 11 calls give (25 - 5) / 10 = 2 ms per call.
void setSlope(benchmark::State &state, qint64 oneNs, qint64 manyNs, int repeats)
{
    // Noise can make K calls look no slower than one; a slope of zero would
    // read as infinitely fast.
    const qint64 slope = std::max<qint64>((manyNs - oneNs) / (repeats - 1), 1);
    state.SetIterationTime(static_cast<double>(slope) * 1e-9);
}

} // namespace

bool timeFloorSlope(benchmark::State &state, const QString &database, const SlopeScripts &scripts)
{
    const QStringList arguments{sqlite3Program(), QStringLiteral("-bail"), database};
    QElapsedTimer timer;
    timer.start();
    if (!runFloor(state, arguments, scripts.one))
        return false;
    const qint64 one = timer.nsecsElapsed();
    timer.restart();
    if (!runFloor(state, arguments, scripts.many))
        return false;
    setSlope(state, one, timer.nsecsElapsed(), scripts.repeats);
    return true;
}

// Needs repeats of at least 2, which repeatsForAPass ensures with its lower bound.
void timeCallSlope(benchmark::State &state, int repeats, const std::function<void()> &call)
{
    QElapsedTimer timer;
    timer.start();
    call();
    const qint64 one = timer.nsecsElapsed();
    timer.restart();
    for (int i = 0; i < repeats; ++i)
        call();
    setSlope(state, one, timer.nsecsElapsed(), repeats);
}

int slopeIterations(qint64 callNs, int repeats)
{
    constexpr qint64 kSideNs = 2'000'000'000;
    // A slope costs one call plus the repeats: 20 ms calls with 9 repeats take 200 ms, so 10
    // slopes fit into 2 s. Calls of 1 s with 2 repeats would give 0, which is raised to 2.
    const qint64 perSlope = std::max<qint64>(callNs, 1) * (repeats + 1);
    return static_cast<int>(std::clamp<qint64>(kSideNs / perSlope, 2, 15));
}

int repeatsForAPass(const std::function<void()> &call, int maxRepeats, qint64 *callNs)
{
    constexpr qint64 kPassNs = 20'000'000;
    call();
    qint64 fastest = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        call();
        // At least 1 ns, so that the division below never sees zero.
        fastest = std::min(fastest, std::max<qint64>(timer.nsecsElapsed(), 1));
    }
    if (callNs != nullptr)
        *callNs = fastest;
    // A fastest call of 1 ms gives 20 repeats and one of 50 ms gives 0, raised to 2. maxRepeats
    // must not be below 2, as clamp needs ordered bounds.
    return static_cast<int>(std::clamp<qint64>(kPassNs / fastest, 2, maxRepeats));
}

int runGuarded(const char *program, const std::function<void()> &body)
{
    try {
        body();
    } catch (const TravikError &error) {
        // By now the body's local objects, such as a Workspace, have been destroyed. Exceptions
        // that are not a TravikError pass through.
        std::fprintf(stderr, "%s: %s\n", program, qPrintable(error.message()));
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchSupport

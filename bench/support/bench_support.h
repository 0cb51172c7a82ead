#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

struct sqlite3;

namespace benchmark {
class State;
}

// What the benchmark programs share: a scratch data folder, copies of the
// demo database, the recording of the statements a piece of code runs, and
// running the sqlite3 command as the floor.
namespace BenchSupport {

// A scratch folder under TMPDIR that becomes the application's data folder
// (LOCALAPPDATA) and, below it, its temporary folder (TMPDIR). The database
// is closed when it goes; with TRAVIK_BENCH_KEEP set the folder stays.
class Workspace final
{
public:
    Workspace();
    ~Workspace();
    Q_DISABLE_COPY_MOVE(Workspace)

    QString path(const QString &name) const;
    // Where DatabaseHelper keeps the live database.
    QString livePath() const;
    QString tempFolder() const;

    // Closes the live database, puts a copy of source in its place and opens
    // it again (the usual opening, repairs included).
    void install(const QString &source) const;
    // Closes the live database and copies it to target.
    void saveLive(const QString &target) const;

private:
    QTemporaryDir m_dir;
};

// Replaces target by a copy of source; throws DatabaseError.
void copyFile(const QString &source, const QString &target);

// Records, with bound values written in, every statement that SQLite starts
// on the application's connection while it lives.
class StatementRecorder final
{
public:
    explicit StatementRecorder(const QSqlDatabase &db);
    ~StatementRecorder();
    Q_DISABLE_COPY_MOVE(StatementRecorder)

    const QList<QByteArray> &statements() const { return m_statements; }
    // The statements as a script for the sqlite3 command, one per line;
    // throws when one of them could not be written out.
    QByteArray script() const;

private:
    static int onTrace(unsigned type, void *self, void *statement, void *sql);

    sqlite3 *m_handle = nullptr;
    QList<QByteArray> m_statements;
    bool m_incomplete = false;
};

// The sqlite3 command: $TRAVIK_SQLITE3 or "sqlite3" on the PATH.
QString sqlite3Program();

// Runs the program with stdin from stdinPath and stdout to stdoutPath (the
// null device when empty); stderr goes to a file whose text comes back in
// errorText when the exit code is not 0. Returns the exit code.
int runProcess(const QStringList &arguments, const QString &stdinPath, const QString &stdoutPath,
               QString *errorText = nullptr);

// Runs the sqlite3 command once and stops the benchmark with its error when
// it fails.
bool runFloor(benchmark::State &state, const QStringList &arguments, const QString &stdinPath = {},
              const QString &stdoutPath = {});

void writeFile(const QString &path, const QByteArray &bytes);

// The text sqlite3 prints for these statements, for comparing the state two
// files are in.
QByteArray queryText(const QString &database, const QString &sql);

// Takes "--db=PATH" out of argv (before Google Benchmark sees it).
QString takeDatabaseArgument(int *argc, char **argv);

// Hands the rest of argv to Google Benchmark; false (after saying why) when
// an argument is unknown or the --db file is missing.
bool initialise(int *argc, char **argv, const QString &database);

// The cost every floor pays before its first statement: starting sqlite3 with
// these arguments (which end in a trivial statement) and opening the file.
void runStartupFloor(benchmark::State &state, const QStringList &arguments);

// A call's own time, without what a process pays once: the slope over
// repetitions of the same work in one process, (T(K) - T(1)) / (K - 1).
// Both sides are timed so: the sqlite3 command running one call's statements
// and K calls' statements (so neither its start-up, the file's opening, the
// schema's reading nor a cold first run counts), and the application's calls
// on its open, warm connection. Benchmarks using it run with UseManualTime()
// and carry the counter "per_call" = 1.
struct SlopeScripts
{
    QString one;  // one call's statements
    QString many; // the same statements repeated `repeats` times
    int repeats = 2;
};

// Writes NAME_1.sql and NAME_K.sql into the workspace: header, then the call's
// statements once or repeats (at least 2) times.
SlopeScripts writeSlopeScripts(const Workspace &workspace, const QString &name, const QByteArray &header,
                               const QByteArray &call, int repeats);
// One iteration of the floor: sqlite3 -bail database < each script; the
// iteration's time is the slope. False (the benchmark stopped) on failure.
bool timeFloorSlope(benchmark::State &state, const QString &database, const SlopeScripts &scripts);
// One iteration of the application's side: call once, then repeats times;
// the iteration's time is the slope.
void timeCallSlope(benchmark::State &state, int repeats, const std::function<void()> &call);
// How many calls make about 20 ms (at least 2, at most maxRepeats), after one
// call to warm the connection; the fastest call's time goes to callNs.
int repeatsForAPass(const std::function<void()> &call, int maxRepeats = 2000, qint64 *callNs = nullptr);
// Slopes per repetition: 15, fewer for calls so long that 15 would take
// more than about 2 s a side (at least 2).
int slopeIterations(qint64 callNs, int repeats);

// Runs body (which registers and runs the benchmarks) and ends Google
// Benchmark; a TravikError is printed as "program: message". The exit code.
int runGuarded(const char *program, const std::function<void()> &body);

} // namespace BenchSupport

/*
 * Runs a piece of the application once as it is added, captures the SQL it executed, and later
 * times the piece against the sqlite3 command replaying that SQL. Recording happens inside
 * addReader and addWriter, so a failing piece throws there, before registerBenchmarks has anything
 * to hand over. The live database is shared between the pieces, and m_live tracks which start file
 * it still matches. The registered lambdas keep raw pointers to the pieces and a reference to the
 * workspace, so this object and its Workspace must outlive the benchmark run.
 */
#include "recorded_pieces.h"

#include "bench_support.h"

#include "database/database_helper.h"
#include "utils/database_error.h"

#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace BenchSupport {

namespace {
// In seconds. Writers have no fixed iteration count, so the library keeps iterating until this
// much time has been measured.
constexpr double kWritingMinTime = 1.0;

} // namespace

// One measured piece with what recording found out about it. A reader uses repeats, iterations and
// slope; a writer uses prepare, digest and script.
struct RecordedPieces::Piece
{
    QString name;
    QString start;
    std::function<void()> pass;
    std::function<void()> prepare;
    bool writes = false;
    QString digest;
    // The K of a reader's slope, settled in record(); it stays 1 for a writer, which makes one
    // pass per iteration.
    int repeats = 1;
    int iterations = 15; // readers: slopes per repetition
    QString script;      // writers: one pass
    SlopeScripts slope;  // readers: one call and `repeats` calls
    // Lets the benchmark lambdas capture the piece alone and still reach the prepare methods.
    RecordedPieces *owner = nullptr;
};

RecordedPieces::RecordedPieces(Workspace &workspace)
    : m_workspace(workspace)
{}

// Defined here because destroying the unique_ptrs needs the complete Piece, which the header only
// declares.
RecordedPieces::~RecordedPieces() = default;

void RecordedPieces::addReader(const QString &name, const QString &start, std::function<void()> pass)
{
    auto piece = std::make_unique<Piece>();
    piece->name = name;
    piece->start = start;
    piece->pass = std::move(pass);
    piece->owner = this;
    // Recording comes before push_back, so a piece whose recording throws is never registered.
    record(*piece);
    // The first piece added, reader or writer, supplies the file for sqlite3_startup.
    if (m_startup.isEmpty())
        m_startup = start;
    m_pieces.push_back(std::move(piece));
}

void RecordedPieces::addWriter(const QString &name, const QString &start, std::function<void()> pass,
                               const QString &digest, std::function<void()> prepare)
{
    auto piece = std::make_unique<Piece>();
    piece->name = name;
    piece->start = start;
    piece->pass = std::move(pass);
    piece->prepare = std::move(prepare);
    piece->writes = true;
    piece->digest = digest;
    piece->owner = this;
    record(*piece);
    if (m_startup.isEmpty())
        m_startup = start;
    m_pieces.push_back(std::move(piece));
}

// Makes the piece's start file the live database. A writer gets a new install on each call, a
// reader only when another file is live. Two readers on A followed by a writer on A therefore
// install twice: once for the first reader, once for the writer.
void RecordedPieces::prepareTravik(const Piece &piece)
{
    if (piece.writes || m_live != piece.start) {
        m_workspace.install(piece.start);
        // A writer is about to change the installed file, so its name is forgotten and the next
        // reader has to install its own again.
        m_live = piece.writes ? QString() : piece.start;
        if (piece.prepare)
            piece.prepare();
    }
}

// Returns the file the sqlite3 side works on. A reader's copy is made once and reused, since its
// statements leave the data alone; a writer's is copied from start again on each call, so that its
// script always meets the state it was recorded in.
QString RecordedPieces::prepareFloor(const Piece &piece) const
{
    const QString copy = m_workspace.path(piece.name + QStringLiteral("_floor.db"));
    if (piece.writes || !QFileInfo::exists(copy))
        copyFile(piece.start, copy);
    return copy;
}

// Runs the piece to capture its statements and turns them into the scripts for the sqlite3 side. A
// writer is also checked here, once: the timed iterations do not compare the results again.
void RecordedPieces::record(Piece &piece)
{
    prepareTravik(piece);
    if (!piece.writes) {
        // Warm, then as many calls as make about 20 ms: the slope's K.
        qint64 callNs = 0;
        // callNs receives the time of one call, from which the next line picks the number of
        // iterations.
        piece.repeats = repeatsForAPass(piece.pass, 2000, &callNs);
        piece.iterations = slopeIterations(callNs, piece.repeats);
        QByteArray call;
        {
            // Created after the warming calls and gone at the end of the block, so the script
            // holds the statements of exactly one call.
            StatementRecorder recorder(DatabaseHelper::instance().database());
            piece.pass();
            call = recorder.script();
        }
        // The application's connection enforces foreign keys; so does the floor.
        piece.slope = writeSlopeScripts(m_workspace, piece.name, "PRAGMA foreign_keys = ON;\n", call, piece.repeats);
        // Takes over the count the scripts were written with, so that both sides repeat the call
        // equally often.
        piece.repeats = piece.slope.repeats;
        return;
    }
    QByteArray script;
    {
        StatementRecorder recorder(DatabaseHelper::instance().database());
        piece.pass();
        script = "PRAGMA foreign_keys = ON;\n" + recorder.script();
    }
    piece.script = m_workspace.path(piece.name + QStringLiteral(".sql"));
    writeFile(piece.script, script);
    // The floor must leave the file as the application did.
    const QString travikResult = m_workspace.path(QStringLiteral("travik_result.db"));
    // Saved straight after the pass, while the live file still holds what the application wrote.
    m_workspace.saveLive(travikResult);
    const QString floor = prepareFloor(piece);
    QString error;
    // With -bail sqlite3 stops at the first failing statement and exits with an error, instead of
    // carrying on and leaving a half-applied file to compare.
    if (runProcess({sqlite3Program(), QStringLiteral("-bail"), floor}, piece.script, {}, &error) != 0)
        throw DatabaseError(QStringLiteral("the %1 floor script fails: %2").arg(piece.name, error));
    if (queryText(travikResult, piece.digest) != queryText(floor, piece.digest))
        throw DatabaseError(QStringLiteral("the %1 floor leaves the file unlike the application does").arg(piece.name));
}

// Registers two benchmarks per piece, then the start-up one. Nothing is measured here; the lambdas
// run when the library runs its benchmarks.
void RecordedPieces::registerBenchmarks()
{
    for (const auto &owned : m_pieces) {
        // The vector holds unique_ptrs, so this address stays valid even if the vector moves its
        // elements.
        Piece *piece = owned.get();
        if (!piece->writes) {
            // Per call, both sides: the slope over repetitions in one process.
            benchmark::RegisterBenchmark((piece->name + QStringLiteral("/travik")).toStdString().c_str(),
                                         [piece](benchmark::State &state) {
                                             try {
                                                 // Prepared once, ahead of the loop: the iterations
                                                 // share one open connection, and the installation
                                                 // stays out of the manual time.
                                                 piece->owner->prepareTravik(*piece);
                                                 for (auto _ : state)
                                                     timeCallSlope(state, piece->repeats, piece->pass);
                                             } catch (const TravikError &error) {
                                                 // Reports the error against this benchmark alone, so
                                                 // that the remaining ones still run.
                                                 state.SkipWithError(error.message().toStdString().c_str());
                                             }
                                             state.counters["passes"] = piece->repeats;
                                             state.counters["per_call"] = 1;
                                         })
                ->UseManualTime()
                ->Iterations(piece->iterations)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((piece->name + QStringLiteral("/sqlite3")).toStdString().c_str(),
                                         [piece](benchmark::State &state) {
                                             try {
                                                 const QString database = piece->owner->prepareFloor(*piece);
                                                 for (auto _ : state) {
                                                     // A false result ends the loop early, leaving the
                                                     // remaining iterations undone.
                                                     if (!timeFloorSlope(state, database, piece->slope))
                                                         break;
                                                 }
                                             } catch (const TravikError &error) {
                                                 state.SkipWithError(error.message().toStdString().c_str());
                                             }
                                             state.counters["passes"] = piece->repeats;
                                             state.counters["per_call"] = 1;
                                         })
                ->UseManualTime()
                ->Iterations(piece->iterations)
                ->Unit(benchmark::kMillisecond);
            continue;
        }
        benchmark::RegisterBenchmark((piece->name + QStringLiteral("/travik")).toStdString().c_str(),
                                     [piece](benchmark::State &state) {
                                         try {
                                             for (auto _ : state) {
                                                 // Reinstalling the start file and running prepare
                                                 // happen with the clock stopped, so only the pass
                                                 // itself counts.
                                                 state.PauseTiming();
                                                 piece->owner->prepareTravik(*piece);
                                                 state.ResumeTiming();
                                                 piece->pass();
                                             }
                                         } catch (const TravikError &error) {
                                             state.SkipWithError(error.message().toStdString().c_str());
                                         }
                                     })
            ->UseRealTime()
            ->MinTime(kWritingMinTime)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            (piece->name + QStringLiteral("/sqlite3")).toStdString().c_str(),
            [piece](benchmark::State &state) {
                const QString program = sqlite3Program();
                try {
                    for (auto _ : state) {
                        state.PauseTiming();
                        // A fresh copy for each iteration, also off the clock; replaying the
                        // script on an already changed file would measure different work.
                        const QString database = piece->owner->prepareFloor(*piece);
                        state.ResumeTiming();
                        if (!runFloor(state, {program, QStringLiteral("-bail"), database}, piece->script))
                            break;
                    }
                } catch (const TravikError &error) {
                    state.SkipWithError(error.message().toStdString().c_str());
                }
            })
            ->UseRealTime()
            ->MinTime(kWritingMinTime)
            ->Unit(benchmark::kMillisecond);
    }
    // The path is captured by value and the workspace by reference, so this benchmark needs no
    // piece.
    const QString startup = m_startup;
    Workspace &workspace = m_workspace;
    benchmark::RegisterBenchmark(
        "sqlite3_startup",
        [startup, &workspace](benchmark::State &state) {
            const QString copy = workspace.path(QStringLiteral("startup_floor.db"));
            // SELECT 1 reads no table and changes nothing, so one copy serves all iterations.
            if (!QFileInfo::exists(copy))
                copyFile(startup, copy);
            runStartupFloor(state, {sqlite3Program(), QStringLiteral("-bail"), copy, QStringLiteral("SELECT 1")});
        })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace BenchSupport

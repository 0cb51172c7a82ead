// bench_reports: the reports screen's load for each period (this week, this
// month, this year) on a demo gym of 10,000 members with a year of history,
// each beside the same statements run by the sqlite3 command on a copy of
// the same file.
//
// The floor's statements come from SQLite's statement trace of one load with
// the bound values written in, so both sides run exactly the same SQL. The
// load only reads: the application's connection stays open and warm, as after
// any earlier screen. Both sides are timed per load as the slope over K loads
// in one process (K loads making about 20 ms), so that neither sqlite3's
// start-up nor its cold first run counts.
//
// Usage: bench_reports [--db=FILE] [Google Benchmark flags]; without --db a
// demo database is generated first.

#include "bench_support.h"
#include "demo_data.h"
#include "demo_gym.h"

#include "database/database_helper.h"
#include "reports/report_repository.h"
#include "utils/database_error.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>

namespace {

using BenchSupport::sqlite3Program;

struct Piece
{
    const char *name;
    ReportPeriod period;
    int repeats = 2;
    int iterations = 15;
    BenchSupport::SlopeScripts scripts;
};

std::array<Piece, 3> pieces{{
    {"reports_week", ReportPeriod::Week, 2, 15, {}},
    {"reports_month", ReportPeriod::Month, 2, 15, {}},
    {"reports_year", ReportPeriod::Year, 2, 15, {}},
}};

QString floorDatabase;

void load(const Piece &piece)
{
    benchmark::DoNotOptimize(ReportRepository().load(piece.period));
}

// How many loads make about 20 ms, and the floor's scripts for one and for
// that many.
void record(Piece &piece, const BenchSupport::Workspace &workspace)
{
    qint64 callNs = 0;
    const int repeats = BenchSupport::repeatsForAPass([&piece] { load(piece); }, 2000, &callNs);
    piece.iterations = BenchSupport::slopeIterations(callNs, repeats);
    QByteArray call;
    {
        BenchSupport::StatementRecorder recorder(DatabaseHelper::instance().database());
        load(piece);
        call = recorder.script();
    }
    piece.scripts = BenchSupport::writeSlopeScripts(workspace, QString::fromLatin1(piece.name),
                                                    "PRAGMA foreign_keys = ON;\n", call, repeats);
    piece.repeats = piece.scripts.repeats;
}

void travikSide(benchmark::State &state, const Piece *piece)
{
    try {
        for (auto _ : state)
            BenchSupport::timeCallSlope(state, piece->repeats, [piece] { load(*piece); });
    } catch (const TravikError &error) {
        state.SkipWithError(error.message().toStdString().c_str());
    }
    state.counters["passes"] = piece->repeats;
    state.counters["per_call"] = 1;
}

void floorSide(benchmark::State &state, const Piece *piece)
{
    for (auto _ : state) {
        if (!BenchSupport::timeFloorSlope(state, floorDatabase, piece->scripts))
            break;
    }
    state.counters["passes"] = piece->repeats;
    state.counters["per_call"] = 1;
}

void sqlite3Startup(benchmark::State &state)
{
    BenchSupport::runStartupFloor(
        state, {sqlite3Program(), QStringLiteral("-bail"), floorDatabase, QStringLiteral("SELECT 1")});
}

} // namespace

int main(int argc, char *argv[])
{
    const QString source = BenchSupport::takeDatabaseArgument(&argc, argv);
    QCoreApplication app(argc, argv);
    if (!BenchSupport::initialise(&argc, argv, source))
        return 1;

    return BenchSupport::runGuarded("bench_reports", [&] {
        const BenchSupport::Workspace workspace;
        BenchSupport::openGym(workspace, source);
        // Both sides read the file as the application leaves it after opening it.
        floorDatabase = workspace.path(QStringLiteral("floor.db"));
        const QString opened = workspace.path(QStringLiteral("opened.db"));
        workspace.saveLive(opened);
        BenchSupport::copyFile(opened, floorDatabase);
        workspace.install(opened);

        for (Piece &piece : pieces) {
            record(piece, workspace);
            benchmark::RegisterBenchmark(
                (QString::fromLatin1(piece.name) + QStringLiteral("/travik")).toStdString().c_str(), travikSide, &piece)
                ->UseManualTime()
                ->Iterations(piece.iterations)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(
                (QString::fromLatin1(piece.name) + QStringLiteral("/sqlite3")).toStdString().c_str(), floorSide, &piece)
                ->UseManualTime()
                ->Iterations(piece.iterations)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark("sqlite3_startup", sqlite3Startup)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
    });
}

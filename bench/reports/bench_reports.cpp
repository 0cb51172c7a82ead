// bench_reports: the reports screen's load for each period (this week, this
// month, this year) on a demo gym of 10,000 members with a year of history,
// each beside the same statements run by the sqlite3 command on a copy of
// the same file.
//
// The floor's statements come from SQLite's statement trace of one load with
// the bound values written in, so both sides run exactly the same SQL. The
// load only reads: the application's connection stays open and warm, as after
// any earlier screen, and a pass repeats the load until it takes about 20 ms
// so that sqlite3's start-up does not swamp it (the floor's script holds as
// many loads).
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
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

namespace {

using BenchSupport::sqlite3Program;

constexpr qint64 kPassTargetNs = 20'000'000;
constexpr int kMaxRepeats = 2000;
constexpr double kMinTime = 0.5;
constexpr double kWarmUpTime = 0.1;

struct Piece
{
    const char *name;
    ReportPeriod period;
    int repeats = 1;
    QString script;
};

std::array<Piece, 3> pieces{{
    {"reports_week", ReportPeriod::Week, 1, {}},
    {"reports_month", ReportPeriod::Month, 1, {}},
    {"reports_year", ReportPeriod::Year, 1, {}},
}};

QString floorDatabase;

void pass(const Piece &piece)
{
    for (int i = 0; i < piece.repeats; ++i)
        benchmark::DoNotOptimize(ReportRepository().load(piece.period));
}

// How many loads make a pass of about 20 ms, and the floor's script for them.
void record(Piece &piece, const BenchSupport::Workspace &workspace)
{
    pass(piece); // warm the connection's cache, as the timed passes find it
    qint64 fastest = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        pass(piece);
        fastest = std::min(fastest, std::max<qint64>(timer.nsecsElapsed(), 1));
    }
    piece.repeats = static_cast<int>(std::clamp<qint64>(kPassTargetNs / fastest, 1, kMaxRepeats));
    QByteArray script;
    {
        BenchSupport::StatementRecorder recorder(DatabaseHelper::instance().database());
        pass(piece);
        script = "PRAGMA foreign_keys = ON;\n" + recorder.script();
    }
    piece.script = workspace.path(QString::fromLatin1(piece.name) + QStringLiteral(".sql"));
    BenchSupport::writeFile(piece.script, script);
}

void travikSide(benchmark::State &state, const Piece *piece)
{
    try {
        for (auto _ : state)
            pass(*piece);
    } catch (const TravikError &error) {
        state.SkipWithError(error.message().toStdString().c_str());
    }
    state.counters["passes"] = piece->repeats;
}

void floorSide(benchmark::State &state, const Piece *piece)
{
    const QString program = sqlite3Program();
    for (auto _ : state) {
        if (!BenchSupport::runFloor(state, {program, QStringLiteral("-bail"), floorDatabase}, piece->script))
            break;
    }
    state.counters["passes"] = piece->repeats;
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
                ->UseRealTime()
                ->MinTime(kMinTime)
                ->MinWarmUpTime(kWarmUpTime)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(
                (QString::fromLatin1(piece.name) + QStringLiteral("/sqlite3")).toStdString().c_str(), floorSide, &piece)
                ->UseRealTime()
                ->MinTime(kMinTime)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark("sqlite3_startup", sqlite3Startup)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
    });
}

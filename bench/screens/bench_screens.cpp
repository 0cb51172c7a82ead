// bench_screens: the reading of the screens no other program measures, each
// beside the statements it ran replayed by the sqlite3 command on a copy of
// the same file, per call on both sides (bench/support/recorded_pieces.h):
//
// - expenses_load: the expenses screen's overview (every expense, the
//   lifetime and this month's takings and spending);
// - packages_load: the packages screen's plans.
//
// Usage: bench_screens [--db=FILE] [Google Benchmark flags]; without --db a
// demo database is generated first.

#include "bench_support.h"
#include "demo_data.h"
#include "demo_gym.h"
#include "recorded_pieces.h"

#include "expenses/expense_repository.h"
#include "packages/plan_repository.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

int main(int argc, char *argv[])
{
    const QString source = BenchSupport::takeDatabaseArgument(&argc, argv);
    QCoreApplication app(argc, argv);
    if (!BenchSupport::initialise(&argc, argv, source))
        return 1;

    return BenchSupport::runGuarded("bench_screens", [&] {
        BenchSupport::Workspace workspace;
        BenchSupport::openGym(workspace, source);
        // As the application leaves a file after opening it.
        const QString opened = workspace.path(QStringLiteral("opened.db"));
        workspace.saveLive(opened);
        workspace.install(opened);

        BenchSupport::RecordedPieces pieces(workspace);
        pieces.addReader(QStringLiteral("expenses_load"), opened,
                         [] { benchmark::DoNotOptimize(ExpenseRepository().loadOverview()); });
        pieces.addReader(QStringLiteral("packages_load"), opened,
                         [] { benchmark::DoNotOptimize(PlanRepository().getAllPlans()); });
        pieces.registerBenchmarks();
        benchmark::RunSpecifiedBenchmarks();
    });
}

// bench_backup: one automatic backup of a database of about 100 MB (a demo
// gym with 1,150,000 attendance rows) — the consistent snapshot through
// SQLite's online backup, synced, checked with integrity_check and renamed
// into place, the time recorded and old copies sorted out — beside
// `sqlite3 FILE ".backup OUT" ".open OUT" "PRAGMA quick_check"` (the snapshot
// and a check of every page, the measure it is held to), the same with
// `PRAGMA integrity_check` (the check the application runs), `sqlite3 FILE
// ".backup OUT"` (the snapshot unchecked) and `cp FILE OUT` (a byte copy,
// neither consistent nor checked) on the same file. Every floor writes a new
// OUT each time, as every backup writes a new file.
//
// Usage: bench_backup [--db=FILE] [Google Benchmark flags]; without --db a
// demo database is generated first.

#include "bench_support.h"
#include "demo_data.h"
#include "demo_gym.h"

#include "backup/auto_backup_service.h"
#include "database/database_helper.h"
#include "utils/database_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using BenchSupport::sqlite3Program;

constexpr qint64 kRows = 1'150'000;

struct BackupBench
{
    QString live;
    QString folder;
    QString floorOut;
};

BackupBench *bench = nullptr;

void travikBackup(benchmark::State &state)
{
    for (auto _ : state) {
        try {
            if (!AutoBackupService::instance().runBackupToPath(bench->folder)) {
                state.SkipWithError("no backup was made");
                return;
            }
        } catch (const TravikError &error) {
            state.SkipWithError(error.message().toStdString().c_str());
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(bench->live).size());
}

// Each floor writes a new file, as every backup does: a .backup over an
// existing copy would first journal the old one.
void removeFloorOut()
{
    for (const char *suffix : {"", "-journal"})
        QFile::remove(bench->floorOut + QLatin1String(suffix));
}

void runFloorInto(benchmark::State &state, const QStringList &arguments)
{
    for (auto _ : state) {
        state.PauseTiming();
        removeFloorOut();
        state.ResumeTiming();
        if (!BenchSupport::runFloor(state, arguments))
            return;
    }
}

void floorBackup(benchmark::State &state)
{
    runFloorInto(state, {sqlite3Program(), bench->live, QStringLiteral(".backup '%1'").arg(bench->floorOut)});
}

// The measure the automatic backup is held to: the snapshot and a check of
// every page of the copy.
void floorQuickCheckedBackup(benchmark::State &state)
{
    runFloorInto(state, {sqlite3Program(), bench->live, QStringLiteral(".backup '%1'").arg(bench->floorOut),
                         QStringLiteral(".open '%1'").arg(bench->floorOut), QStringLiteral("PRAGMA quick_check")});
}

// The same snapshot with the check the application runs (every index
// against its table as well).
void floorCheckedBackup(benchmark::State &state)
{
    runFloorInto(state, {sqlite3Program(), bench->live, QStringLiteral(".backup '%1'").arg(bench->floorOut),
                         QStringLiteral(".open '%1'").arg(bench->floorOut), QStringLiteral("PRAGMA integrity_check")});
}

void floorCopy(benchmark::State &state)
{
    runFloorInto(state, {QStringLiteral("cp"), bench->live, bench->floorOut});
}

void sqlite3Startup(benchmark::State &state)
{
    BenchSupport::runStartupFloor(state, {sqlite3Program(), bench->live, QStringLiteral("SELECT 1")});
}

} // namespace

int main(int argc, char *argv[])
{
    const QString source = BenchSupport::takeDatabaseArgument(&argc, argv);
    QCoreApplication app(argc, argv);
    if (!BenchSupport::initialise(&argc, argv, source))
        return 1;

    return BenchSupport::runGuarded("bench_backup", [&] {
        BenchSupport::Workspace workspace;
        DemoOptions options;
        options.attendanceRows = kRows;
        BenchSupport::openGym(workspace, source, options);
        BackupBench state;
        state.live = workspace.livePath();
        state.folder = workspace.path(QStringLiteral("backups"));
        state.floorOut = workspace.path(QStringLiteral("floor_backup.sqlite"));
        QDir().mkpath(state.folder);
        bench = &state;

        benchmark::RegisterBenchmark("backup/travik", travikBackup)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("backup/sqlite3_quick_checked", floorQuickCheckedBackup)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("backup/sqlite3_checked", floorCheckedBackup)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("backup/sqlite3", floorBackup)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("backup/sqlite3_cp", floorCopy)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("sqlite3_startup", sqlite3Startup)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        bench = nullptr;
    });
}

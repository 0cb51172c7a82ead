// bench_backup_page: "Run Now" on the backup page, as the owner presses it,
// on a database of about 100 MB — the snapshot on a worker thread under the
// busy overlay, then the time recorded and old copies sorted out on the GUI
// thread — until the overlay is gone, beside `sqlite3 FILE ".backup OUT"
// ".open OUT" "PRAGMA integrity_check"` (the same snapshot and check) and the
// snapshot alone on the same file. The counter max_gui_stall_ms is the longest the window's
// event loop went without a turn meanwhile (a 1 ms timer's longest gap): what
// the owner would feel as a freeze. Likewise the restore of a copy of the same
// file, from the chosen file to the overlay gone, beside `cp BACKUP COPY`,
// `sqlite3 COPY "PRAGMA quick_check"` and `sqlite3 LIVE ".backup SAFETY"
// ".restore COPY"`.
//
// Usage: bench_backup_page [--db=FILE] [Google Benchmark flags]; without
// --db a demo database is generated first.

#include "bench_support.h"
#include "demo_data.h"
#include "demo_gym.h"

#include "backup/auto_backup_service.h"
#include "backup/database_restore.h"
#include "database/database_helper.h"
#include "database/settings.h"
#include "kit/app_theme.h"
#include "kit/confirm_dialog.h"
#include "settings/backup_restore_settings_screen.h"
#include "utils/database_error.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

using BenchSupport::sqlite3Program;

constexpr qint64 kRows = 1'150'000;

struct PageBench
{
    QString live;
    QString folder;
    QString floorOut;
    QString chosen;      // the backup restored
    QString floorLive;   // what the floor restores into
    QString floorStaged; // the floor's private copy of the chosen file
    QString floorSafety; // the floor's copy of the data it replaces
    BackupRestoreSettingsScreen *page = nullptr;
};

PageBench *bench = nullptr;

void removeBackups()
{
    QDir folder(bench->folder);
    for (const QString &name : folder.entryList(QDir::Files))
        folder.remove(name);
}

// The copies of replaced data each restore keeps beside the live file.
void removeSafetyCopies()
{
    QDir folder(QFileInfo(DatabaseHelper::getDbPath()).absolutePath());
    for (const QString &name : folder.entryList({QStringLiteral("travik_before_restore_*")}, QDir::Files))
        folder.remove(name);
}

void pageRunNow(benchmark::State &state)
{
    qint64 longestGap = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer tick;
        QElapsedTimer sinceTick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            longestGap = std::max(longestGap, sinceTick.restart());
            if (!bench->page->isBusy())
                loop.quit();
        });
        bench->page->runNow();
        if (!bench->page->isBusy()) {
            state.SkipWithError("Run Now did not start");
            return;
        }
        sinceTick.start();
        tick.start();
        loop.exec();
        state.PauseTiming();
        if (QDir(bench->folder).entryList(QDir::Files).isEmpty()) {
            state.SkipWithError("no backup was made");
            return;
        }
        removeBackups();
        state.ResumeTiming();
    }
    state.counters["max_gui_stall_ms"] = static_cast<double>(longestGap);
    state.counters["bytes"] = static_cast<double>(QFileInfo(bench->live).size());
}

// The whole restore of the chosen file: the private copy checked and brought
// up to date (on a worker thread in the application, before its question;
// here on this thread, outside the stall probe), then the question answered
// and the swap on a worker thread, until the overlay is gone.
void pageRestore(benchmark::State &state)
{
    qint64 longestGap = 0;
    for (auto _ : state) {
        std::shared_ptr<DatabaseRestore::PreparedRestore> prepared;
        try {
            prepared = DatabaseRestore::prepare(bench->chosen, DatabaseHelper::getDbPath());
        } catch (const TravikError &error) {
            state.SkipWithError(error.what());
            return;
        }
        bench->page->confirmRestore(prepared);
        ConfirmDialog *question = bench->page->restoreConfirmation();
        if (question == nullptr) {
            state.SkipWithError("the restore did not ask");
            return;
        }
        QEventLoop loop;
        QTimer tick;
        QElapsedTimer sinceTick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            longestGap = std::max(longestGap, sinceTick.restart());
            if (!bench->page->isBusy())
                loop.quit();
        });
        question->accept();
        sinceTick.start();
        tick.start();
        loop.exec();
        state.PauseTiming();
        removeSafetyCopies();
        state.ResumeTiming();
    }
    state.counters["max_gui_stall_ms"] = static_cast<double>(longestGap);
}

// The restore's measure, by SQLite's own tool and cp: a private copy of the
// chosen file, checked; the current data kept as a new copy; the copy's pages
// put in place of the live file's.
void floorRestore(benchmark::State &state)
{
    const QString program = sqlite3Program();
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString &file : {bench->floorStaged, bench->floorSafety})
            QFile::remove(file);
        state.ResumeTiming();
        if (!BenchSupport::runFloor(state, {QStringLiteral("cp"), bench->chosen, bench->floorStaged}) ||
            !BenchSupport::runFloor(state, {program, bench->floorStaged, QStringLiteral("PRAGMA quick_check")}) ||
            !BenchSupport::runFloor(state,
                                    {program, bench->floorLive, QStringLiteral(".backup '%1'").arg(bench->floorSafety),
                                     QStringLiteral(".restore '%1'").arg(bench->floorStaged)}))
            return;
    }
}

void floorBackup(benchmark::State &state)
{
    for (auto _ : state) {
        if (!BenchSupport::runFloor(
                state, {sqlite3Program(), bench->live, QStringLiteral(".backup '%1'").arg(bench->floorOut)}))
            return;
    }
}

void floorCheckedBackup(benchmark::State &state)
{
    for (auto _ : state) {
        if (!BenchSupport::runFloor(
                state, {sqlite3Program(), bench->live, QStringLiteral(".backup '%1'").arg(bench->floorOut),
                        QStringLiteral(".open '%1'").arg(bench->floorOut), QStringLiteral("PRAGMA integrity_check")}))
            return;
    }
}

void sqlite3Startup(benchmark::State &state)
{
    BenchSupport::runStartupFloor(state, {sqlite3Program(), bench->live, QStringLiteral("SELECT 1")});
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString source = BenchSupport::takeDatabaseArgument(&argc, argv);
    QApplication app(argc, argv);
    if (!BenchSupport::initialise(&argc, argv, source))
        return 1;
    AppTheme::install(app);

    return BenchSupport::runGuarded("bench_backup_page", [&] {
        BenchSupport::Workspace workspace;
        DemoOptions options;
        options.attendanceRows = kRows;
        BenchSupport::openGym(workspace, source, options);
        PageBench state;
        state.live = workspace.livePath();
        state.folder = workspace.path(QStringLiteral("backups"));
        state.floorOut = workspace.path(QStringLiteral("floor_backup.sqlite"));
        QDir().mkpath(state.folder);
        Settings::autoBackupPath.write(state.folder);
        state.chosen = workspace.path(QStringLiteral("chosen_backup.sqlite"));
        state.floorLive = workspace.path(QStringLiteral("floor_live.sqlite"));
        state.floorStaged = workspace.path(QStringLiteral("floor_staged.sqlite"));
        state.floorSafety = workspace.path(QStringLiteral("floor_safety.sqlite"));
        BenchSupport::copyFile(state.live, state.chosen);
        BenchSupport::copyFile(state.live, state.floorLive);

        BackupRestoreSettingsScreen page(false);
        page.resize(800, 900);
        page.show();
        state.page = &page;
        bench = &state;

        benchmark::RegisterBenchmark("backup_page/travik", pageRunNow)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("backup_page/sqlite3", floorBackup)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("backup_page/sqlite3_checked", floorCheckedBackup)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("restore_page/travik", pageRestore)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("restore_page/sqlite3", floorRestore)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("sqlite3_startup", sqlite3Startup)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        bench = nullptr;
    });
}

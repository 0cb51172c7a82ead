// bench_export_attendance: the attendance CSV export over a demo gym with
// 1,000,000 attendance rows, beside `sqlite3 -csv FILE "<the same query>" >
// out.csv` on a copy of the same file.
//
// Two ways to the file: the service alone (ExportService, on the
// application's connection), and the screen's path (ExportJob: a worker
// thread with its own read-only connection, progress sent back to an event
// loop that keeps turning), as CSV and as an Excel workbook. Both run the
// same statements. The screen's path also reports the longest the event
// loop went without turning (`stall_ms`, a frame is 16.7 ms).
//
// The floor's statements are the ones the export runs, taken from SQLite's
// statement trace with their bound values written in. A second floor produces
// the same rows and columns from one plain joined query, however the export
// gets them. Both sides write their file into the same temporary folder; the
// share step is a no-op.
//
// Usage: bench_export_attendance [--db=FILE] [Google Benchmark flags];
// without --db a demo database is generated first.

#include "bench_support.h"
#include "demo_data.h"
#include "demo_gym.h"

#include "database/database_helper.h"
#include "export/export_job.h"
#include "export/export_service.h"
#include "platform/platform_services.h"
#include "platform/share_facility.h"
#include "utils/database_error.h"
#include "utils/formatters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using BenchSupport::sqlite3Program;

constexpr qint64 kExportRows = 1'000'000;
constexpr double kFrameMs = 1000.0 / 60;

// Accepts every file and opens nothing.
class NoShareFacility final : public ShareFacility
{
public:
    void shareFiles(const QStringList &, const QString &) override {}
};

struct ExportBench
{
    QString floorDatabase;
    QString query;       // what the export ran
    QString singleQuery; // the same rows and columns from one joined query
    QString floorOut;
};

// The straightforward way to the file's rows: the join with every column,
// sorted by SQLite, roll numbers padded by printf.
QString singleQuery()
{
    return QStringLiteral("SELECT printf('#%04d', m.roll_no), m.full_name, m.phone, m.plan, a.date, a.checked_in_at, "
                          "a.checked_out_at FROM attendance a INNER JOIN members m ON a.member_id = m.id "
                          "WHERE a.date BETWEEN '2020-01-01' AND '%1' ORDER BY a.date DESC, m.roll_no ASC")
        .arg(DateHelper::nowIso());
}

ExportBench *bench = nullptr;

double fileSize(const QString &path)
{
    return static_cast<double>(QFileInfo(path).size());
}

void travikExport(benchmark::State &state)
{
    QString path;
    try {
        for (auto _ : state)
            path = ExportService::instance().exportAttendanceCSV();
    } catch (const TravikError &error) {
        state.SkipWithError(error.message().toStdString().c_str());
        return;
    }
    state.counters["bytes"] = fileSize(path);
}

// Runs the export as the reports screen does and turns the event loop until
// the file is in place; a 1 ms timer measures the longest the loop stood still.
void screenExport(benchmark::State &state, ExportFormat format)
{
    QString path;
    QString error;
    double longestStall = 0;
    double finishingMs = 0;
    qint64 turns = 0;
    qint64 longerThanAFrame = 0;
    for (auto _ : state) {
        ExportJob job;
        QEventLoop loop;
        QElapsedTimer sinceFinishing;
        QObject::connect(&job, &ExportJob::finishing, &loop, [&] { sinceFinishing.start(); });
        QObject::connect(&job, &ExportJob::finished, &loop, [&](const QString &written) {
            path = written;
            finishingMs = std::max(finishingMs, double(sinceFinishing.nsecsElapsed()) / 1e6);
            loop.quit();
        });
        QObject::connect(&job, &ExportJob::failed, &loop, [&](const QString &message) {
            error = message;
            loop.quit();
        });
        QTimer probe;
        probe.setInterval(1);
        probe.setTimerType(Qt::PreciseTimer);
        QElapsedTimer sinceTurn;
        QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
            const double stall = double(sinceTurn.nsecsElapsed()) / 1e6;
            longestStall = std::max(longestStall, stall);
            longerThanAFrame += stall > kFrameMs ? 1 : 0;
            sinceTurn.restart();
            ++turns;
        });
        probe.start();
        sinceTurn.start();
        job.start(ExportKind::Attendance, format);
        loop.exec();
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    state.counters["bytes"] = fileSize(path);
    state.counters["stall_ms"] = longestStall;
    state.counters["stalls_over_a_frame"] = double(longerThanAFrame);
    // From the last row to the file in place: the workbook's compression.
    state.counters["finishing_ms"] = finishingMs;
    state.counters["turns"] = benchmark::Counter(double(turns), benchmark::Counter::kAvgIterations);
}

// The same probe on an event loop with nothing to do: the stall the machine
// itself causes, to read the screen's figure against.
void idleLoop(benchmark::State &state)
{
    double longestStall = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer probe;
        probe.setInterval(1);
        probe.setTimerType(Qt::PreciseTimer);
        QElapsedTimer sinceTurn;
        QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
            longestStall = std::max(longestStall, double(sinceTurn.nsecsElapsed()) / 1e6);
            sinceTurn.restart();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        probe.start();
        sinceTurn.start();
        loop.exec();
    }
    state.counters["stall_ms"] = longestStall;
}

void floorExport(benchmark::State &state, const QString *query)
{
    const QStringList arguments{sqlite3Program(), QStringLiteral("-bail"), QStringLiteral("-csv"), bench->floorDatabase,
                                *query};
    for (auto _ : state) {
        if (!BenchSupport::runFloor(state, arguments, {}, bench->floorOut))
            return;
    }
    state.counters["bytes"] = fileSize(bench->floorOut);
}

void sqlite3Startup(benchmark::State &state)
{
    BenchSupport::runStartupFloor(state, {sqlite3Program(), QStringLiteral("-bail"), QStringLiteral("-csv"),
                                          bench->floorDatabase, QStringLiteral("SELECT 1")});
}

} // namespace

int main(int argc, char *argv[])
{
    const QString source = BenchSupport::takeDatabaseArgument(&argc, argv);
    QCoreApplication app(argc, argv);
    if (!BenchSupport::initialise(&argc, argv, source))
        return 1;
    PlatformServices::setShareFacility(std::make_unique<NoShareFacility>());

    return BenchSupport::runGuarded("bench_export_attendance", [&] {
        BenchSupport::Workspace workspace;
        DemoOptions options;
        options.attendanceRows = kExportRows;
        BenchSupport::openGym(workspace, source, options);
        ExportBench state;
        state.floorDatabase = workspace.path(QStringLiteral("floor.db"));
        state.floorOut = workspace.path(QStringLiteral("tmp/floor_out.csv"));
        workspace.saveLive(state.floorDatabase);
        workspace.install(state.floorDatabase);
        {
            BenchSupport::StatementRecorder recorder(DatabaseHelper::instance().database());
            ExportService::instance().exportAttendanceCSV();
            QStringList statements;
            for (const QByteArray &statement : recorder.statements())
                statements.append(QString::fromUtf8(statement));
            recorder.script(); // throws when a statement could not be written out
            state.query = statements.join(QStringLiteral(";\n"));
        }
        if (state.query.isEmpty())
            throw DatabaseError(QStringLiteral("the export ran no statement"));
        bench = &state;

        benchmark::RegisterBenchmark("export_attendance/travik", travikExport)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("export_attendance/travik_screen", screenExport, ExportFormat::Csv)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("export_attendance/travik_screen_xlsx", screenExport, ExportFormat::Xlsx)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        state.singleQuery = singleQuery();
        benchmark::RegisterBenchmark("export_attendance/sqlite3", floorExport, &state.query)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("export_attendance/sqlite3_single_query", floorExport, &state.singleQuery)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("event_loop_idle", idleLoop)
            ->UseRealTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("sqlite3_startup", sqlite3Startup)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        bench = nullptr;
    });
}

// bench_startup: Travik's start, from exec to its first frame and to the
// settled main screen, beside the floor: a bare QMainWindow showing one QLabel
// (bench_startup_window), which pays for the platform, a window and the font
// system as any Qt Widgets program does, and for nothing of Travik's own.
//
// Both programs run offscreen (QT_QPA_PLATFORM=offscreen) with the same probe
// preloaded (travik_startup_probe, see startup_probe.cpp), which notes when
// the first frame was drawn and when the window settled (the last frame
// before 300 ms of an idle event loop) and then ends the program. A sample is
// the time from just before the program is spawned to that frame. Travik
// starts on a copy of the demo gym, and for settled_new_gym on a database
// with no members yet (its first start, which creates the file, runs before
// measuring), and for first_frame_new_gym to its first frame on that file.
//
// Usage: bench_startup [--db=FILE] [Google Benchmark flags]; without --db a
// demo database is generated first.

#include "bench_support.h"
#include "demo_data.h"
#include "demo_gym.h"

#include "database/database_helper.h"
#include "utils/database_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <optional>

namespace {

enum class Mark {
    FirstFrame,
    Settled,
};

struct Run
{
    QString program;
    QString dataFolder; // LOCALAPPDATA
    Mark mark;
};

QString g_marks; // where the probe writes

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// One start of the program up to the mark: nanoseconds from the spawn to the
// frame, or nothing with the reason in error.
std::optional<qint64> startOnce(const Run &run, QString *error)
{
    QFile::remove(g_marks);
    qputenv("LOCALAPPDATA", QDir::toNativeSeparators(run.dataFolder).toUtf8());
    qputenv("TRAVIK_PROBE_UNTIL", run.mark == Mark::Settled ? "settled" : "first_frame");
    const qint64 spawned = monotonicNs();
    const int code = BenchSupport::runProcess({run.program}, {}, {}, error);
    if (code != 0) {
        if (error != nullptr && error->isEmpty())
            *error = QStringLiteral("%1 ended with exit code %2").arg(run.program).arg(code);
        return std::nullopt;
    }
    QFile file(g_marks);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error != nullptr)
            *error = QStringLiteral("the probe wrote no times for ") + run.program;
        return std::nullopt;
    }
    const QByteArray wanted = run.mark == Mark::Settled ? "settled" : "first_frame";
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2 && fields.at(0) == wanted)
            return fields.at(1).toLongLong() - spawned;
    }
    if (error != nullptr)
        *error = QStringLiteral("the probe wrote no %1 time").arg(QString::fromLatin1(wanted));
    return std::nullopt;
}

void startup(benchmark::State &state, const Run *run)
{
    for (auto _ : state) {
        QString error;
        const std::optional<qint64> elapsed = startOnce(*run, &error);
        if (!elapsed) {
            state.SkipWithError(error.left(500).toStdString().c_str());
            return;
        }
        state.SetIterationTime(double(*elapsed) / 1e9);
    }
}

// Starts the program once unmeasured: the page cache holds it, and a new
// data folder gets its database.
void warmUp(const Run &run)
{
    QString error;
    if (!startOnce(run, &error))
        throw DatabaseError(QStringLiteral("cannot start %1: %2").arg(run.program, error));
}

} // namespace

int main(int argc, char *argv[])
{
    const QString source = BenchSupport::takeDatabaseArgument(&argc, argv);
    QCoreApplication app(argc, argv);
    if (!BenchSupport::initialise(&argc, argv, source))
        return 1;

    return BenchSupport::runGuarded("bench_startup", [&] {
        BenchSupport::Workspace workspace;
        BenchSupport::openGym(workspace, source);
        // Travik opens the file itself.
        DatabaseHelper::instance().closeDatabase();
        const QString demoGym = workspace.path(QStringLiteral("app"));
        const QString newGym = workspace.path(QStringLiteral("new_gym"));
        QDir().mkpath(newGym);

        g_marks = workspace.path(QStringLiteral("marks.txt"));
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("LD_PRELOAD", TRAVIK_STARTUP_PROBE);
        qputenv("TRAVIK_PROBE_OUT", g_marks.toLocal8Bit());
        const QString travik = QStringLiteral(TRAVIK_APP);
        const QString window = QStringLiteral(TRAVIK_BARE_WINDOW);

        const Run runs[] = {
            {travik, demoGym, Mark::FirstFrame}, {window, demoGym, Mark::FirstFrame}, {travik, demoGym, Mark::Settled},
            {window, demoGym, Mark::Settled},    {travik, newGym, Mark::Settled},     {window, newGym, Mark::Settled},
            {travik, newGym, Mark::FirstFrame},  {window, newGym, Mark::FirstFrame},
        };
        const char *const names[] = {
            "first_frame/travik",
            "first_frame/window",
            "settled/travik",
            "settled/window",
            "settled_new_gym/travik",
            "settled_new_gym/window",
            "first_frame_new_gym/travik",
            "first_frame_new_gym/window",
        };
        warmUp(runs[0]);
        warmUp(runs[1]);
        warmUp(runs[4]);
        for (std::size_t i = 0; i < std::size(runs); ++i) {
            benchmark::RegisterBenchmark(names[i], startup, &runs[i])
                ->UseManualTime()
                ->MinTime(0.5)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RunSpecifiedBenchmarks();
    });
}

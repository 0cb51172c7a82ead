// bench_attendance: the attendance screen on a demo gym (10,000 members, a
// year of history), offscreen, each piece beside the statements it ran
// replayed by the sqlite3 command on a copy of the same file.
//
// - attendance_load: AttendanceScreen::reload() for today, what every tap
//   and every scanned card waits for (the active members, the day's visits,
//   both lists and the counts);
// - attendance_open: a new AttendanceScreen, its widgets and first load;
// - mark_all_present: "Mark All Present" for 10,000 members (every member
//   made active, nobody in yet): the batch in one transaction and the reload
//   after it, each iteration from a fresh copy of that file. The screen runs
//   the batch on a worker connection, which the statement trace does not
//   see; here the same batch runs on the application's connection.
//
// Usage: bench_attendance [--db=FILE] [Google Benchmark flags]; without --db
// a demo database is generated first.

#include "bench_support.h"
#include "demo_data.h"
#include "demo_gym.h"
#include "recorded_pieces.h"

#include "attendance/attendance_repository.h"
#include "attendance/attendance_screen.h"
#include "attendance/member_attendance_model.h"
#include "database/database_helper.h"
#include "kit/app_theme.h"
#include "kit/background_reader.h"
#include "utils/database_error.h"
#include "utils/formatters.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    const QString source = BenchSupport::takeDatabaseArgument(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!BenchSupport::initialise(&argc, argv, source))
        return 1;
    AppTheme::install(app);
    // The screens' reads on the calling thread: the cost measured is the
    // reads' own, on the one connection whose statements make the floor
    // (bench_gui measures what the worker spares the GUI thread).
    BackgroundReader::setInline(true);

    return BenchSupport::runGuarded("bench_attendance", [&] {
        BenchSupport::Workspace workspace;
        BenchSupport::openGym(workspace, source);
        // As the application leaves a file after opening it.
        const QString pristine = workspace.path(QStringLiteral("pristine.db"));
        workspace.saveLive(pristine);
        workspace.install(pristine);
        // Every member active and nobody in yet: Mark All Present checks in all of them.
        const QString today = DateHelper::nowIso();
        DatabaseHelper::instance().exec(QStringLiteral("UPDATE members SET status = 'active'"));
        DatabaseHelper::instance().exec(QStringLiteral("DELETE FROM attendance WHERE date = ?"), {today});
        const QString nobodyIn = workspace.path(QStringLiteral("nobody_in.db"));
        workspace.saveLive(nobodyIn);

        std::unique_ptr<AttendanceScreen> screen;
        BenchSupport::RecordedPieces pieces(workspace);
        pieces.addReader(QStringLiteral("attendance_load"), pristine, [&screen] {
            if (!screen)
                screen = std::make_unique<AttendanceScreen>();
            screen->reload();
        });
        pieces.addReader(QStringLiteral("attendance_open"), pristine,
                         [] { benchmark::DoNotOptimize(std::make_unique<AttendanceScreen>()); });
        std::unique_ptr<AttendanceScreen> marking;
        pieces.addWriter(
            QStringLiteral("mark_all_present"), nobodyIn,
            [&marking, &today] {
                AttendanceRepository().markAllPresent(marking->memberModel()->memberIds(), today);
                marking->reload();
                if (marking->counts().absent != 0)
                    throw DatabaseError(
                        QStringLiteral("Mark All Present left %1 absent").arg(marking->counts().absent));
            },
            QStringLiteral("SELECT member_id, date FROM attendance WHERE date = '%1' ORDER BY member_id;").arg(today),
            [&marking] { marking = std::make_unique<AttendanceScreen>(); });
        pieces.registerBenchmarks();
        benchmark::RunSpecifiedBenchmarks();
    });
}

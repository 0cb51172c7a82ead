// bench_dashboard: the dashboard on a demo gym (10,000 members, a year of
// history), its data path piece by piece and the screen itself, each beside
// the same statements run by the sqlite3 command in the same state.
//
// The screen's first load of a day is timed to its numbers shown (set and
// painted) with the sweep's pause at its real 200 ms: the paced alert hooks
// follow on the event loop afterwards and are not part of the load.
//
// The statements of the floor are not written by hand: each piece runs once
// with SQLite's statement trace on, and what it ran (bound values written in)
// becomes the sqlite3 script. Pieces that write (the sweep, the whole load)
// start every iteration, on both sides, from a fresh copy of the untouched
// database, so each measures the first load of the day. Read-only pieces run
// on the database as the sweep leaves it, with the connection kept open as the
// application keeps it; both sides time them per call, as the slope over K
// calls in one process (K calls making about 20 ms), so that neither
// sqlite3's start-up nor its cold first run counts.
//
// Usage: bench_dashboard [--db=FILE] [Google Benchmark flags]; without --db a
// demo database is generated first.

#include "bench_support.h"
#include "demo_data.h"
#include "demo_gym.h"

#include "attendance/attendance_repository.h"
#include "dashboard/dashboard_data.h"
#include "dashboard/dashboard_screen.h"
#include "database/database_helper.h"
#include "fees/payment_repository.h"
#include "kit/app_theme.h"
#include "kit/background_reader.h"
#include "members/member_repository.h"
#include "members/notification_service.h"
#include "utils/database_error.h"
#include "utils/formatters.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

using BenchSupport::copyFile;
using BenchSupport::sqlite3Program;

constexpr double kWritingMinTime = 1.0;

// The sweep as the dashboard runs it; with the pause at 0 it ends inline.
void runSweep()
{
    bool finished = false;
    QString failure;
    MemberRepository().updateStatuses([&] { finished = true; },
                                      [&](const QString &error) {
                                          failure = error;
                                          finished = true;
                                      });
    if (!failure.isEmpty())
        throw DatabaseError(QStringLiteral("the sweep failed: ") + failure);
    if (!finished)
        throw DatabaseError(QStringLiteral("the sweep did not end inline; is its pause 0?"));
}

// The dashboard screen's load without its widgets.
DashboardData loadDashboard()
{
    return DashboardData::load(MemberRepository(), PaymentRepository());
}

QList<Member> todaysCheckins()
{
    return DashboardData::loadTodayCheckins(MemberRepository());
}

// The real screen in an offscreen window. One load of it: the sweep at its
// real pause, the numbers set and painted; the hooks still wait behind it.
class ScreenLoad final
{
public:
    ScreenLoad()
    {
        m_window.resize(kWindowSize);
        m_window.show();
        m_screen = new DashboardScreen(0, &m_window);
        m_screen->resize(kWindowSize);
        m_screen->show();
    }

    void pass()
    {
        NotificationService &service = NotificationService::instance();
        service.setPause(kRealPause);
        m_screen->reload();
        service.setPause(std::chrono::milliseconds(0));
        m_screen->repaint();
    }

    // Once, before measuring: the numbers are those of a load without pauses,
    // and most of the day's hooks are still to come when they show.
    void check()
    {
        int handedOver = 0;
        NotificationService::instance().setAlertObserver([&](const NotificationService::Alert &) { ++handedOver; });
        pass();
        NotificationService::instance().setAlertObserver({});
        const MemberStats shown = m_screen->data().stats;
        if (m_screen->isLoading() || shown != MemberRepository().getMemberStats())
            throw DatabaseError(QStringLiteral("the dashboard screen does not show the numbers of its load"));
        if (shown.expiring + shown.overdue > 1 && handedOver > 1)
            throw DatabaseError(QStringLiteral("the dashboard screen waited for the sweep's paced hooks"));
    }

private:
    static constexpr QSize kWindowSize{1280, 800};
    static constexpr std::chrono::milliseconds kRealPause{200};

    QWidget m_window;
    DashboardScreen *m_screen = nullptr;
};

struct Scenario
{
    QString name;
    std::function<void()> pass;
    bool writes = false;
    int repeats = 1;
    int iterations = 15;              // readers: slopes per repetition
    QString script;                   // writers: the floor's statements
    BenchSupport::SlopeScripts slope; // readers: one call and `repeats` calls
};

class DashboardBench final
{
public:
    explicit DashboardBench(const QString &source)
        : m_pristine(m_workspace.path(QStringLiteral("pristine.db")))
        , m_swept(m_workspace.path(QStringLiteral("swept.db")))
        , m_floorSwept(m_workspace.path(QStringLiteral("floor_swept.db")))
        , m_floorScratch(m_workspace.path(QStringLiteral("floor_scratch.db")))
    {
        BenchSupport::openGym(m_workspace, source);
        // The untouched state, as the application leaves a file after opening it.
        m_workspace.saveLive(m_pristine);
        m_workspace.install(m_pristine);
        runSweep();
        m_workspace.saveLive(m_swept);
        copyFile(m_swept, m_floorSwept);
    }

    // The untouched file goes live again, as before a first load of the day.
    void installPristine()
    {
        m_workspace.install(m_pristine);
        m_sweptLive = false;
    }

    std::vector<std::unique_ptr<Scenario>> &scenarios() { return m_scenarios; }

    void add(const QString &name, std::function<void()> pass, bool writes)
    {
        auto scenario = std::make_unique<Scenario>();
        scenario->name = name;
        scenario->pass = std::move(pass);
        scenario->writes = writes;
        record(*scenario);
        m_scenarios.push_back(std::move(scenario));
    }

    // Brings the database into the state the scenario starts from.
    void prepareTravik(const Scenario &scenario)
    {
        if (scenario.writes) {
            m_workspace.install(m_pristine);
            m_sweptLive = false;
        } else if (!m_sweptLive) {
            m_workspace.install(m_swept);
            m_sweptLive = true;
        }
    }

    QString prepareFloor(const Scenario &scenario) const
    {
        if (!scenario.writes)
            return m_floorSwept;
        copyFile(m_pristine, m_floorScratch);
        return m_floorScratch;
    }

    QString floorSwept() const { return m_floorSwept; }

private:
    void record(Scenario &scenario)
    {
        prepareTravik(scenario);
        if (!scenario.writes) {
            // Warm, then as many calls as make about 20 ms: the slope's K.
            qint64 callNs = 0;
            const int repeats = BenchSupport::repeatsForAPass(scenario.pass, 2000, &callNs);
            scenario.iterations = BenchSupport::slopeIterations(callNs, repeats);
            QByteArray call;
            {
                BenchSupport::StatementRecorder recorder(DatabaseHelper::instance().database());
                scenario.pass();
                call = recorder.script();
            }
            scenario.slope = BenchSupport::writeSlopeScripts(m_workspace, scenario.name, "PRAGMA foreign_keys = ON;\n",
                                                             call, repeats);
            scenario.repeats = scenario.slope.repeats;
            return;
        }
        QByteArray script;
        {
            BenchSupport::StatementRecorder recorder(DatabaseHelper::instance().database());
            scenario.pass();
            // The application's connection enforces foreign keys; so does the floor.
            script = "PRAGMA foreign_keys = ON;\n" + recorder.script();
        }
        scenario.script = m_workspace.path(scenario.name + QStringLiteral(".sql"));
        BenchSupport::writeFile(scenario.script, script);
        checkSameEffect(scenario);
    }

    // The floor must leave the file exactly as the application did.
    void checkSameEffect(const Scenario &scenario)
    {
        const QString travikResult = m_workspace.path(QStringLiteral("travik_result.db"));
        m_workspace.saveLive(travikResult);
        m_sweptLive = false;
        const QString floor = prepareFloor(scenario);
        QString error;
        if (BenchSupport::runProcess({sqlite3Program(), QStringLiteral("-bail"), floor}, scenario.script, {}, &error) !=
            0)
            throw DatabaseError(QStringLiteral("the %1 floor script fails: %2").arg(scenario.name, error));
        const QString digest =
            QStringLiteral("SELECT id, status, updated_at, notification_dismissed, fee_reminded "
                           "FROM members ORDER BY id; SELECT key, value FROM settings ORDER BY key;");
        if (BenchSupport::queryText(travikResult, digest) != BenchSupport::queryText(floor, digest))
            throw DatabaseError(QStringLiteral("the %1 floor leaves members or settings unlike the application does")
                                    .arg(scenario.name));
    }

    BenchSupport::Workspace m_workspace;
    QString m_pristine;
    QString m_swept;
    QString m_floorSwept;
    QString m_floorScratch;
    bool m_sweptLive = false;
    std::vector<std::unique_ptr<Scenario>> m_scenarios;
};

DashboardBench *bench = nullptr;

void travikSide(benchmark::State &state, Scenario *scenario)
{
    try {
        if (!scenario->writes)
            bench->prepareTravik(*scenario);
        for (auto _ : state) {
            if (!scenario->writes) {
                BenchSupport::timeCallSlope(state, scenario->repeats, scenario->pass);
                continue;
            }
            state.PauseTiming();
            bench->prepareTravik(*scenario);
            state.ResumeTiming();
            scenario->pass();
        }
    } catch (const TravikError &error) {
        state.SkipWithError(error.message().toStdString().c_str());
    }
    state.counters["passes"] = scenario->repeats;
    if (!scenario->writes)
        state.counters["per_call"] = 1;
}

void floorSide(benchmark::State &state, Scenario *scenario)
{
    const QString program = sqlite3Program();
    try {
        for (auto _ : state) {
            if (!scenario->writes) {
                if (!BenchSupport::timeFloorSlope(state, bench->prepareFloor(*scenario), scenario->slope))
                    break;
                continue;
            }
            state.PauseTiming();
            const QString database = bench->prepareFloor(*scenario);
            state.ResumeTiming();
            if (!BenchSupport::runFloor(state, {program, QStringLiteral("-bail"), database}, scenario->script))
                break;
        }
    } catch (const TravikError &error) {
        state.SkipWithError(error.message().toStdString().c_str());
    }
    state.counters["passes"] = scenario->repeats;
    if (!scenario->writes)
        state.counters["per_call"] = 1;
}

// What every floor pays before its first statement: starting sqlite3 and
// opening the file.
void sqlite3Startup(benchmark::State &state)
{
    BenchSupport::runStartupFloor(
        state, {sqlite3Program(), QStringLiteral("-bail"), bench->floorSwept(), QStringLiteral("SELECT 1")});
}

} // namespace

int main(int argc, char *argv[])
{
    const QString source = BenchSupport::takeDatabaseArgument(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!BenchSupport::initialise(&argc, argv, source))
        return 1;
    NotificationService::instance().setPause(std::chrono::milliseconds(0));
    AppMotion::setEnabled(false);
    AppTheme::install(app);
    // The screens' reads on the calling thread: the cost measured is the
    // reads' own, on the one connection whose statements make the floor
    // (bench_gui measures what the worker spares the GUI thread).
    BackgroundReader::setInline(true);

    return BenchSupport::runGuarded("bench_dashboard", [&] {
        DashboardBench dashboard(source);
        bench = &dashboard;
        // Built on the swept file; every measured load starts from the untouched one.
        ScreenLoad screen;
        dashboard.installPristine();
        screen.check();
        dashboard.add(
            QStringLiteral("dashboard_screen"), [&screen] { screen.pass(); }, true);
        dashboard.add(
            QStringLiteral("dashboard_load"), [] { benchmark::DoNotOptimize(loadDashboard()); }, true);
        dashboard.add(
            QStringLiteral("sweep"), [] { runSweep(); }, true);
        // A return to the dashboard: the sweep again on the swept file, with
        // little left to do (a few motivation reminders per run).
        dashboard.add(
            QStringLiteral("sweep_again"), [] { runSweep(); }, false);
        dashboard.add(
            QStringLiteral("member_stats"), [] { benchmark::DoNotOptimize(MemberRepository().getMemberStats()); },
            false);
        dashboard.add(
            QStringLiteral("today_revenue"), [] { benchmark::DoNotOptimize(PaymentRepository().getTodayRevenue()); },
            false);
        dashboard.add(
            QStringLiteral("today_checkins"), [] { benchmark::DoNotOptimize(todaysCheckins()); }, false);
        dashboard.add(
            QStringLiteral("attendance_for_date"),
            [] { benchmark::DoNotOptimize(AttendanceRepository().getAttendanceForDate(DateHelper::nowIso())); }, false);

        for (const auto &scenario : dashboard.scenarios()) {
            const std::string travik = (scenario->name + QStringLiteral("/travik")).toStdString();
            const std::string floor = (scenario->name + QStringLiteral("/sqlite3")).toStdString();
            if (!scenario->writes) {
                // Readers find the connection warm, as after any earlier
                // screen load; both sides are timed per call by the slope.
                benchmark::RegisterBenchmark(travik.c_str(), travikSide, scenario.get())
                    ->UseManualTime()
                    ->Iterations(scenario->iterations)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(floor.c_str(), floorSide, scenario.get())
                    ->UseManualTime()
                    ->Iterations(scenario->iterations)
                    ->Unit(benchmark::kMillisecond);
                continue;
            }
            // A pass that writes takes half a second: give each repetition a few.
            benchmark::RegisterBenchmark(travik.c_str(), travikSide, scenario.get())
                ->UseRealTime()
                ->MinTime(kWritingMinTime)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(floor.c_str(), floorSide, scenario.get())
                ->UseRealTime()
                ->MinTime(kWritingMinTime)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark("sqlite3_startup", sqlite3Startup)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        bench = nullptr;
    });
}

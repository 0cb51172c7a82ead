// bench_gui: the real window on a demo gym, offscreen, and what the owner
// feels of each action: how long the GUI thread went without a turn of its
// event loop (a 0 ms timer's longest gap, from the action until its screen
// shows its data and the window is quiet again) and the memory the program
// holds. Each action is a benchmark gui/<action> with the counters
//   stall_ms  the longest gap, over every iteration
//   rss_mb    VmRSS of a fresh process that started the window on the same
//             gym, opened the members list, then ran the action once
// and gui/bare_window is the floor: a QMainWindow with a QLabel, shown.
//
// Usage: bench_gui [--db=FILE] [Google Benchmark flags]; without --db a demo
// database is generated first. bench_gui --rss=ACTION --db=FILE prints the
// resident memory after ACTION and exits (the child the counter comes from).

#include "bench_support.h"
#include "demo_data.h"
#include "demo_gym.h"

#include "backup/auto_backup_service.h"
#include "database/database_helper.h"
#include "database/settings.h"
#include "expenses/expense_manager_screen.h"
#include "kit/app_theme.h"
#include "kit/background_reader.h"
#include "members/member_profile_screen.h"
#include "navigation/main_screens.h"
#include "shell/app_startup.h"
#include "shell/main_nav.h"
#include "shell/page_stack.h"
#include "shell/travik_app.h"
#include "utils/database_error.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

// How long the window must stay quiet after an action for it to count as done:
// the frames that follow a load (layout, paint) belong to the action.
constexpr qint64 kQuietMs = 60;
constexpr int kGiveUpMs = 120'000;
constexpr int kBareIterations = 20;
constexpr int kActionIterations = 3;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0.0;
}

struct Settled
{
    qint64 longestGap = 0; // ms between two turns of the event loop
    qint64 busyFor = 0;    // ms from the start to the end of the last busy turn
};

// Turns the event loop until every read asked has been handed over and no
// turn came later than 4 ms for kQuietMs.
Settled settle(const std::function<void()> &action = {}, const std::function<bool()> &busy = {})
{
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(0);
    QElapsedTimer sinceTick;
    QElapsedTimer quiet;
    QElapsedTimer total;
    Settled settled;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 gap = sinceTick.restart();
        settled.longestGap = std::max(settled.longestGap, gap);
        if (gap > 4 || BackgroundReader::pendingReads() > 0 || (busy && busy())) {
            quiet.restart();
            settled.busyFor = total.elapsed();
        }
        if (quiet.elapsed() >= kQuietMs || total.elapsed() > kGiveUpMs)
            loop.quit();
    });
    total.start();
    quiet.start();
    sinceTick.start();
    tick.start();
    if (action) {
        // The action's own call is on the GUI thread: part of the first gap.
        QTimer::singleShot(0, &loop, action);
    }
    loop.exec();
    return settled;
}

// The window as the program builds it: TravikApp in a top-level widget, on
// the dashboard, its first load done.
struct Window
{
    std::unique_ptr<QWidget> top;
    TravikApp *app = nullptr;

    MainNav *nav() const { return app->startup()->mainNav(); }
};

std::unique_ptr<Window> openWindow()
{
    auto window = std::make_unique<Window>();
    window->top = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window->top.get());
    layout->setContentsMargins(0, 0, 0, 0);
    window->app = new TravikApp(&createMainScreen, window->top.get());
    layout->addWidget(window->app);
    window->top->resize(kWidth, kHeight);
    window->top->show();
    QElapsedTimer waited;
    waited.start();
    while (window->app->startup()->state() == AppStartup::State::Loading && waited.elapsed() < kGiveUpMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (window->nav() == nullptr)
        throw TravikError(QStringLiteral("the window did not start: ") +
                          window->app->startup()->errorText().value_or(QString()));
    settle();
    return window;
}

// Index of each main screen in the shell.
enum Screen { Dashboard = 0, Members = 1, Packages = 2, Attendance = 3, Fees = 4, Reports = 5, Settings = 6 };

qint64 anyMemberId()
{
    QSqlQuery query =
        DatabaseHelper::instance().exec(QStringLiteral("SELECT id FROM members ORDER BY roll_no LIMIT 1"));
    return query.next() ? query.value(0).toLongLong() : 0;
}

void makeBackupDue(const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    Settings::autoBackupPath.write(folder);
    Settings::autoBackupEnabled.write(true);
    DatabaseHelper::instance().exec(QStringLiteral("DELETE FROM settings WHERE key IN (?, ?)"),
                                    {Settings::autoBackupLastRun.name(), Settings::autoBackupDamagedAt.name()});
}

// One action: what is made ready untimed, and the action itself.
struct Action
{
    const char *name;
    // Prepares the window (already on the dashboard, loaded) for the action.
    std::function<void(Window &)> prepare;
    std::function<void(Window &)> run;
    // The window is made anew for each iteration: a first open.
    bool freshWindow = true;
    // While true the action has not ended (beside the screens' reads).
    std::function<bool()> busy = {};
    std::function<void()> cleanUp = {};
};

int g_checksBefore = 0;

// The backup timer's check, as it fires with the window open.
void startBackupCheck()
{
    AutoBackupService &service = AutoBackupService::instance();
    g_checksBefore = service.checksRun();
    service.setIntervals(std::chrono::milliseconds(0), AutoBackupService::kCheckPeriod);
    service.start();
}

void endBackups()
{
    AutoBackupService::instance().stop();
    AutoBackupService::instance().setIntervals(AutoBackupService::kFirstCheckDelay, AutoBackupService::kCheckPeriod);
    Settings::autoBackupEnabled.write(false);
}

QString g_backupFolder;

std::vector<Action> actions()
{
    const auto select = [](int index) {
        return [index](Window &window) {
            window.app->selectMainScreen(index);
        };
    };
    const auto nothing = [](Window &) {
    };
    return {
        {"back_to_dashboard", select(Packages), select(Dashboard), false},
        {"members_first_open", nothing, select(Members)},
        {"fee_collection_first_open", nothing, select(Fees)},
        {"reports_first_open", nothing, select(Reports)},
        {"settings_first_open", nothing, select(Settings)},
        {"attendance_first_open", nothing, select(Attendance)},
        {"packages_first_open", nothing, select(Packages)},
        {"expenses_first_open", nothing,
         [](Window &window) {
             window.app->pageStack()->push(new ExpenseManagerScreen);
         }},
        {"profile_open", select(Members),
         [](Window &window) {
             window.app->pageStack()->push(new MemberProfileScreen(anyMemberId()));
         }},
        {"automatic_backup", [](Window &) { makeBackupDue(g_backupFolder); }, [](Window &) { startBackupCheck(); },
         false, [] { return AutoBackupService::instance().checksRun() == g_checksBefore; }, endBackups},
    };
}

const Action *findAction(const QString &name)
{
    static const std::vector<Action> all = actions();
    for (const Action &action : all) {
        if (name == QLatin1String(action.name))
            return &action;
    }
    return nullptr;
}

QString g_program;
QString g_database;
std::map<std::string, double> g_rss;

// The resident memory of a fresh process after the action (or the bare window).
double childRss(const QString &action)
{
    const auto cached = g_rss.find(action.toStdString());
    if (cached != g_rss.end())
        return cached->second;
    QProcess child;
    QStringList arguments{QStringLiteral("--rss=") + action};
    if (!g_database.isEmpty())
        arguments.append(QStringLiteral("--db=") + g_database);
    child.start(g_program, arguments);
    double mb = 0.0;
    if (child.waitForFinished(kGiveUpMs) && child.exitCode() == 0)
        mb = child.readAllStandardOutput().trimmed().toDouble();
    else
        std::fprintf(stderr, "bench_gui: the memory of %s was not measured: %s\n", qPrintable(action),
                     child.readAllStandardError().constData());
    g_rss[action.toStdString()] = mb;
    return mb;
}

void runAction(benchmark::State &state, const Action *action)
{
    qint64 longest = 0;
    std::unique_ptr<Window> window;
    for (auto _ : state) {
        if (!window || action->freshWindow) {
            window.reset();
            window = openWindow();
        }
        action->prepare(*window);
        settle();
        // Until the last busy turn: the quiet tail that ends it is not the action's.
        const Settled settled = settle([&] { action->run(*window); }, action->busy);
        state.SetIterationTime(double(settled.busyFor) / 1000.0);
        longest = std::max(longest, settled.longestGap);
        if (action->cleanUp)
            action->cleanUp();
    }
    window.reset();
    state.counters["stall_ms"] = static_cast<double>(longest);
    state.counters["rss_mb"] = childRss(QString::fromLatin1(action->name));
}

void bareWindow(benchmark::State &state)
{
    qint64 longest = 0;
    for (auto _ : state) {
        std::unique_ptr<QMainWindow> window;
        const Settled settled = settle([&] {
            window = std::make_unique<QMainWindow>();
            auto *label = new QLabel(QStringLiteral("Travik \u2014 Gym Management"), window.get());
            label->setAlignment(Qt::AlignCenter);
            window->setCentralWidget(label);
            window->resize(kWidth, kHeight);
            window->show();
        });
        state.SetIterationTime(double(settled.busyFor) / 1000.0);
        longest = std::max(longest, settled.longestGap);
    }
    state.counters["stall_ms"] = static_cast<double>(longest);
    state.counters["rss_mb"] = childRss(QStringLiteral("bare_window"));
}

// The child: the window on the gym, the members list open, then the action.
int printRss(const QString &actionName, const QString &source)
{
    if (actionName == QLatin1String("bare_window")) {
        QMainWindow window;
        auto *label = new QLabel(QStringLiteral("Travik \u2014 Gym Management"), &window);
        label->setAlignment(Qt::AlignCenter);
        window.setCentralWidget(label);
        window.resize(kWidth, kHeight);
        window.show();
        settle();
        std::printf("%.2f\n", residentMb());
        return 0;
    }
    const Action *action = findAction(actionName);
    if (action == nullptr) {
        std::fprintf(stderr, "bench_gui: no action %s\n", qPrintable(actionName));
        return 1;
    }
    return BenchSupport::runGuarded("bench_gui", [&] {
        BenchSupport::Workspace workspace;
        BenchSupport::openGym(workspace, source);
        g_backupFolder = workspace.path(QStringLiteral("backups"));
        std::fprintf(stderr, "bench_gui: %.2f MB resident with the gym open\n", residentMb());
        std::unique_ptr<Window> window = openWindow();
        std::fprintf(stderr, "bench_gui: %.2f MB with the window on the dashboard\n", residentMb());
        window->app->selectMainScreen(Members);
        settle();
        std::fprintf(stderr, "bench_gui: %.2f MB with the members list open\n", residentMb());
        action->prepare(*window);
        settle();
        settle([&] { action->run(*window); }, action->busy);
        std::printf("%.2f\n", residentMb());
    });
}

QtMessageHandler g_previousHandler = nullptr;

// The offscreen platform says this of every dialog and sheet.
void quietPlatform(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    if (g_previousHandler != nullptr)
        g_previousHandler(type, context, message);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QString rssAction;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith("--rss=")) {
            rssAction = QString::fromLocal8Bit(argument.mid(6));
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    const QString source = BenchSupport::takeDatabaseArgument(&argc, argv);
    QApplication app(argc, argv);
    g_previousHandler = qInstallMessageHandler(quietPlatform);
    if (!rssAction.isEmpty()) {
        if (rssAction != QLatin1String("bare_window"))
            AppTheme::install(app);
        return printRss(rssAction, source);
    }
    if (!BenchSupport::initialise(&argc, argv, source))
        return 1;
    AppTheme::install(app);
    g_program = QCoreApplication::applicationFilePath();

    return BenchSupport::runGuarded("bench_gui", [&] {
        BenchSupport::Workspace workspace;
        BenchSupport::openGym(workspace, source);
        g_database = source.isEmpty() ? workspace.path(QStringLiteral("gym.sqlite")) : source;
        if (source.isEmpty())
            workspace.saveLive(g_database);
        g_backupFolder = workspace.path(QStringLiteral("backups"));

        // Fixed counts: a first open makes a window each time, and a quick
        // action would otherwise be run thousands of times.
        benchmark::RegisterBenchmark("gui/bare_window", bareWindow)
            ->UseManualTime()
            ->Iterations(kBareIterations)
            ->Unit(benchmark::kMillisecond);
        for (const Action &action : actions()) {
            const Action *found = findAction(QString::fromLatin1(action.name));
            benchmark::RegisterBenchmark((std::string("gui/") + action.name).c_str(),
                                         [found](benchmark::State &state) { runAction(state, found); })
                ->UseManualTime()
                ->Iterations(kActionIterations)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RunSpecifiedBenchmarks();
        DatabaseHelper::instance().closeDatabase();
    });
}

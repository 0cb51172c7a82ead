// bench_profile: opening a member profile on a demo gym (10,000 members, a
// year of history) — its four queries (the member, the total paid, the last
// payment, the attendance count) and the building of the page with its
// cards, polished and laid out at 1280 x 800 — beside the same statements
// run by the sqlite3 command on the same file.
//
// One iteration opens one profile, as the front desk does; the members
// opened cycle through a spread of roll numbers, each side opening the same
// member in the same iteration. The statements of each member's floor are
// recorded from the application's own connection (SQLite's trace), not
// written by hand. "profile_first_frame" also shows the page and paints it
// once, which is what the user waits for; "profile_queries" runs the four
// reads alone, to tell the data's share from the widgets'.
//
// Usage: bench_profile [--db=FILE] [Google Benchmark flags]; without --db a
// demo database is generated first.

#include "bench_support.h"
#include "demo_data.h"
#include "demo_gym.h"

#include "attendance/attendance_repository.h"
#include "database/database_helper.h"
#include "fees/payment_repository.h"
#include "kit/app_theme.h"
#include "kit/background_reader.h"
#include "members/member_profile_screen.h"
#include "members/member_repository.h"
#include "utils/database_error.h"

#include <QApplication>
#include <QLayout>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using BenchSupport::sqlite3Program;

constexpr int kMembers = 100;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

struct Opened
{
    qint64 id = 0;
    QString script; // the floor's statements for this member
};

struct ProfileBench
{
    BenchSupport::Workspace workspace;
    QString floorDb;
    std::vector<Opened> members;
};

ProfileBench *bench = nullptr;

// What opening the page costs before its first frame: the queries, the
// widgets, the style sheet applied, the layout computed.
std::unique_ptr<MemberProfileScreen> openProfile(qint64 id)
{
    auto page = std::make_unique<MemberProfileScreen>(id);
    page->resize(kWidth, kHeight);
    page->ensurePolished();
    page->layout()->activate();
    if (!page->member())
        throw DatabaseError(QStringLiteral("member %1 did not load").arg(id));
    return page;
}

void record(ProfileBench &profile)
{
    const Rows rows =
        readMaps(DatabaseHelper::instance().exec(QStringLiteral("SELECT id FROM members ORDER BY roll_no")));
    if (rows.isEmpty())
        throw DatabaseError(QStringLiteral("the demo gym has no members"));
    const qsizetype step = std::max<qsizetype>(1, rows.size() / kMembers);
    for (qsizetype i = 0; i < rows.size() && profile.members.size() < std::size_t(kMembers); i += step) {
        Opened opened;
        opened.id = rows.at(i).value(QStringLiteral("id")).toLongLong();
        QByteArray script;
        {
            BenchSupport::StatementRecorder recorder(DatabaseHelper::instance().database());
            openProfile(opened.id);
            script = recorder.script();
        }
        opened.script = profile.workspace.path(QStringLiteral("profile_%1.sql").arg(opened.id));
        BenchSupport::writeFile(opened.script, script);
        profile.members.push_back(opened);
    }
}

void travikOpen(benchmark::State &state, bool paint)
{
    std::size_t next = 0;
    try {
        for (auto _ : state) {
            const Opened &opened = bench->members[next++ % bench->members.size()];
            std::unique_ptr<MemberProfileScreen> page = openProfile(opened.id);
            if (paint) {
                page->show();
                benchmark::DoNotOptimize(page->grab());
            }
            state.PauseTiming();
            page.reset();
            state.ResumeTiming();
        }
    } catch (const TravikError &error) {
        state.SkipWithError(error.message().toStdString().c_str());
    }
}

// The page's four reads alone, for the split between the data and the widgets.
void travikQueries(benchmark::State &state)
{
    std::size_t next = 0;
    try {
        for (auto _ : state) {
            const qint64 id = bench->members[next++ % bench->members.size()].id;
            const std::optional<Member> member = MemberRepository().getMemberById(id);
            if (!member)
                throw DatabaseError(QStringLiteral("member %1 did not load").arg(id));
            benchmark::DoNotOptimize(PaymentRepository().getTotalPaidByMember(id));
            benchmark::DoNotOptimize(PaymentRepository().getLastPaymentForMember(id));
            benchmark::DoNotOptimize(AttendanceRepository().getMemberAttendancePercent(id, member->joinDate));
        }
    } catch (const TravikError &error) {
        state.SkipWithError(error.message().toStdString().c_str());
    }
}

void floorOpen(benchmark::State &state)
{
    const QString program = sqlite3Program();
    std::size_t next = 0;
    for (auto _ : state) {
        const Opened &opened = bench->members[next++ % bench->members.size()];
        if (!BenchSupport::runFloor(state, {program, QStringLiteral("-bail"), bench->floorDb}, opened.script))
            break;
    }
}

void sqlite3Startup(benchmark::State &state)
{
    BenchSupport::runStartupFloor(
        state, {sqlite3Program(), QStringLiteral("-bail"), bench->floorDb, QStringLiteral("SELECT 1")});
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
    AppMotion::setEnabled(false);
    AppTheme::install(app);
    // The screens' reads on the calling thread: the cost measured is the
    // reads' own, on the one connection whose statements make the floor
    // (bench_gui measures what the worker spares the GUI thread).
    BackgroundReader::setInline(true);

    return BenchSupport::runGuarded("bench_profile", [&] {
        ProfileBench profile;
        BenchSupport::openGym(profile.workspace, source);
        // The floor reads a copy of the file as the application opened it.
        profile.floorDb = profile.workspace.path(QStringLiteral("floor.db"));
        profile.workspace.saveLive(profile.floorDb);
        DatabaseHelper::instance().database();
        record(profile);
        bench = &profile;

        benchmark::RegisterBenchmark("profile_open/travik", travikOpen, false)
            ->UseRealTime()
            ->MinWarmUpTime(0.2)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("profile_open/sqlite3", floorOpen)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("profile_queries/travik", travikQueries)
            ->UseRealTime()
            ->MinWarmUpTime(0.2)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("profile_queries/sqlite3", floorOpen)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("profile_first_frame/travik", travikOpen, true)
            ->UseRealTime()
            ->MinWarmUpTime(0.2)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("profile_first_frame/sqlite3", floorOpen)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("sqlite3_startup", sqlite3Startup)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        bench = nullptr;
    });
}

// bench_members: the members list's data path on a demo gym (10,000 members,
// a year of history).
//
// - get_all_members: MemberRepository::getAllMembers beside the sqlite3
//   command running the statement it ran (taken from SQLite's trace), on a
//   copy of the same file. Both sides per call, as the slope over K calls in
//   one process (K calls making about 20 ms): neither sqlite3's start-up nor
//   a cold first run counts.
// - members_search: one keystroke in the search field, the list model's
//   filter and reset over 10,000 members, for the texts a user types on the
//   way to a name, beside a plain substring scan of the same strings in C++.
// - members_fill: the list model filled with 10,000 members as the screen's
//   first open does (days left, counts per filter); no floor.
//
// Usage: bench_members [--db=FILE] [Google Benchmark flags]; without --db a
// demo database is generated first.

#include "bench_support.h"
#include "demo_data.h"
#include "demo_gym.h"

#include "database/database_helper.h"
#include "members/member_list_model.h"
#include "members/member_repository.h"
#include "utils/database_error.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using BenchSupport::sqlite3Program;

// What a user types on the way to "Muhammad", one keystroke at a time, and
// back out again: each step filters the whole list.
const QStringList kKeystrokes{
    QStringLiteral("m"),  QStringLiteral("mu"), QStringLiteral("muh"), QStringLiteral("muha"), QStringLiteral("muh"),
    QStringLiteral("mu"), QStringLiteral("m"),  QStringLiteral("3"),   QStringLiteral("03"),   QStringLiteral(""),
};

struct MembersBench
{
    QString floorDatabase;
    BenchSupport::SlopeScripts scripts;
    QList<Member> members;
};

MembersBench *bench = nullptr;

void loadAll()
{
    benchmark::DoNotOptimize(MemberRepository().getAllMembers());
}

void getAllMembers(benchmark::State &state)
{
    try {
        for (auto _ : state)
            BenchSupport::timeCallSlope(state, bench->scripts.repeats, loadAll);
    } catch (const TravikError &error) {
        state.SkipWithError(error.message().toStdString().c_str());
    }
    state.counters["passes"] = bench->scripts.repeats;
    state.counters["per_call"] = 1;
}

void getAllMembersFloor(benchmark::State &state)
{
    for (auto _ : state) {
        if (!BenchSupport::timeFloorSlope(state, bench->floorDatabase, bench->scripts))
            return;
    }
    state.counters["passes"] = bench->scripts.repeats;
    state.counters["per_call"] = 1;
}

void sqlite3Startup(benchmark::State &state)
{
    BenchSupport::runStartupFloor(
        state, {sqlite3Program(), QStringLiteral("-bail"), bench->floorDatabase, QStringLiteral("SELECT 1")});
}

// The list model as the screen drives it: every keystroke refilters and resets.
void searchKeystroke(benchmark::State &state)
{
    MemberListModel model;
    model.setMembers(bench->members);
    qsizetype step = 0;
    for (auto _ : state) {
        model.setSearchText(kKeystrokes.at(step));
        benchmark::DoNotOptimize(model.rowCount());
        step = (step + 1) % kKeystrokes.size();
    }
}

// The first open's model: every member's days left and filter counted.
void fillModel(benchmark::State &state)
{
    for (auto _ : state) {
        MemberListModel model;
        model.setMembers(bench->members);
        benchmark::DoNotOptimize(model.rowCount());
    }
}

// The least any search can do: the same lower-cased strings, scanned for the
// text, the matching positions collected.
void searchScan(benchmark::State &state)
{
    struct Strings
    {
        QString name;
        QString phone;
        QString roll;
    };
    QList<Strings> strings;
    for (const Member &member : bench->members)
        strings.append({member.fullName.toLower(), member.phone, QString::number(member.rollNo)});
    QList<int> shown;
    qsizetype step = 0;
    for (auto _ : state) {
        const QString query = kKeystrokes.at(step).toLower();
        shown.clear();
        for (qsizetype i = 0; i < strings.size(); ++i) {
            const Strings &s = strings.at(i);
            if (query.isEmpty() || s.name.contains(query) || s.phone.contains(query) || s.roll.contains(query))
                shown.append(static_cast<int>(i));
        }
        benchmark::DoNotOptimize(shown.size());
        step = (step + 1) % kKeystrokes.size();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const QString source = BenchSupport::takeDatabaseArgument(&argc, argv);
    QCoreApplication app(argc, argv);
    if (!BenchSupport::initialise(&argc, argv, source))
        return 1;

    return BenchSupport::runGuarded("bench_members", [&] {
        BenchSupport::Workspace workspace;
        BenchSupport::openGym(workspace, source);
        MembersBench state;
        state.floorDatabase = workspace.path(QStringLiteral("floor.db"));
        workspace.saveLive(state.floorDatabase);
        workspace.install(state.floorDatabase);

        state.members = MemberRepository().getAllMembers();
        qint64 callNs = 0;
        const int repeats = BenchSupport::repeatsForAPass(loadAll, 1000, &callNs);
        const int iterations = BenchSupport::slopeIterations(callNs, repeats);
        QByteArray call;
        {
            BenchSupport::StatementRecorder recorder(DatabaseHelper::instance().database());
            loadAll();
            call = recorder.script();
        }
        if (call.isEmpty())
            throw DatabaseError(QStringLiteral("getAllMembers ran no statement"));
        state.scripts =
            BenchSupport::writeSlopeScripts(workspace, QStringLiteral("get_all_members"), {}, call, repeats);
        bench = &state;

        benchmark::RegisterBenchmark("get_all_members/travik", getAllMembers)
            ->UseManualTime()
            ->Iterations(iterations)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("get_all_members/sqlite3", getAllMembersFloor)
            ->UseManualTime()
            ->Iterations(iterations)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("members_search/travik", searchKeystroke)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("members_fill/travik", fillModel)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("members_search/scan", searchScan)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("sqlite3_startup", sqlite3Startup)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        bench = nullptr;
    });
}

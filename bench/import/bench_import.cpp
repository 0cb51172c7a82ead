// bench_import: bringing a register of 10,000 members in from a CSV file into
// a new gym — reading the file, matching its header, checking every row, the
// safety copy of the database and the one transaction that writes them —
// beside the sqlite3 command's `.import` of the same rows into a table of
// their own, each on a fresh copy of the same new database.
//
// Usage: bench_import [Google Benchmark flags]

#include "bench_support.h"

#include "database/database_helper.h"
#include "import/import_table.h"
#include "import/member_import.h"
#include "utils/database_error.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

namespace {

// Sets both the rows written to the register and the count import() demands back, so the two
// change together.
constexpr int kRows = 10000;

struct ImportBench
{
    BenchSupport::Workspace *workspace = nullptr;
    QString newGym;
    QString register_;
    QString floorDatabase;
};

// Benchmark functions take only a State, so they reach their files through this pointer. It points
// at a local in main's lambda and is valid only while the benchmarks run.
ImportBench *bench = nullptr;

// Row 1 reads: Member 1,03100000001,1,Basic Monthly,01/02/2025,"Batch 1, morning". Adding the row
// to 100000000 keeps each phone at eleven digits and different from the others. The comma inside
// Notes makes the quotes necessary, so both sides have to parse quoted fields.
QByteArray registerText()
{
    QByteArray text = "Name,Phone,Roll No,Plan,Join Date,Notes\n";
    for (int row = 1; row <= kRows; ++row) {
        text += "Member " + QByteArray::number(row) + ",03" + QByteArray::number(100000000 + row) + "," +
                QByteArray::number(row) + ",Basic Monthly,01/02/2025,\"Batch " + QByteArray::number(row % 7) +
                ", morning\"\n";
    }
    return text;
}

void import(benchmark::State &state)
{
    try {
        for (auto _ : state) {
            state.PauseTiming();
            // Each pass starts from the empty gym again; otherwise the second would meet the same
            // phones and roll numbers already stored.
            bench->workspace->install(bench->newGym);
            state.ResumeTiming();
            const ImportTable table = ImportSource::read(bench->register_);
            const ImportOutcome outcome =
                MemberImport::run(DatabaseHelper::getDbPath(), table, MemberImport::suggestMapping(table));
            // A short import would look fast, so it ends the benchmark as an error through the
            // catch below.
            if (outcome.imported != kRows)
                throw DatabaseError(QStringLiteral("%1 of %2 rows imported").arg(outcome.imported).arg(kRows));
            state.PauseTiming();
            // Deleted off the clock so that safety copies don't pile up over the iterations.
            QFile::remove(outcome.backupPath);
            state.ResumeTiming();
        }
    } catch (const TravikError &error) {
        state.SkipWithError(error.message().toStdString().c_str());
    }
}

void importFloor(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Replaces the file holding the last pass's register_rows. If that table existed, .import
        // would append to it and take the header line as data.
        BenchSupport::copyFile(bench->newGym, bench->floorDatabase);
        state.ResumeTiming();
        if (!BenchSupport::runFloor(
                state, {BenchSupport::sqlite3Program(), QStringLiteral("-bail"), bench->floorDatabase,
                        QStringLiteral(".import --csv ") + bench->register_ + QStringLiteral(" register_rows")}))
            return;
    }
}

// The same command with a trivial query, to show how much of import/sqlite3 is process start-up.
void sqlite3Startup(benchmark::State &state)
{
    BenchSupport::runStartupFloor(state, {BenchSupport::sqlite3Program(), QStringLiteral("-bail"), bench->floorDatabase,
                                          QStringLiteral("SELECT 1")});
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (!BenchSupport::initialise(&argc, argv, {}))
        return 1;

    return BenchSupport::runGuarded("bench_import", [&] {
        BenchSupport::Workspace workspace;
        DatabaseHelper::instance().database();
        ImportBench state;
        state.workspace = &workspace;
        state.newGym = workspace.path(QStringLiteral("new_gym.db"));
        workspace.saveLive(state.newGym);
        state.register_ = workspace.path(QStringLiteral("register.csv"));
        BenchSupport::writeFile(state.register_, registerText());
        state.floorDatabase = workspace.path(QStringLiteral("floor.db"));
        // Made here too, so that sqlite3_startup has its database even when a filter leaves
        // import/sqlite3 out.
        BenchSupport::copyFile(state.newGym, state.floorDatabase);
        bench = &state;

        // Wall time, because the sqlite3 side works in another process whose CPU time isn't
        // counted in this one.
        benchmark::RegisterBenchmark("import/travik", import)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("import/sqlite3", importFloor)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("sqlite3_startup", sqlite3Startup)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        bench = nullptr;
    });
}

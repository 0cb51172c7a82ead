// bench_fees: the fee collection screen on a demo gym (10,000 members, a
// year of history), offscreen.
//
// - fees_load: FeeCollectionScreen::reload(), the due list, today's totals
//   and the full payment history with both lists filled, beside the
//   statements it ran replayed by the sqlite3 command on a copy of the file;
// - history_search: one keystroke in the history's search box over a year of
//   payments (the history and the due list refiltered, the shown list laid
//   out again), for the texts a user types on the way to a name, beside a
//   plain substring scan of the same strings in C++. Its target is absolute:
//   under 16 ms, one frame.
//
// Usage: bench_fees [--db=FILE] [Google Benchmark flags]; without --db a demo
// database is generated first.

#include "bench_support.h"
#include "demo_data.h"
#include "demo_gym.h"
#include "recorded_pieces.h"

#include "database/database_helper.h"
#include "fees/fee_collection_screen.h"
#include "fees/payment_history_model.h"
#include "fees/payment_repository.h"
#include "kit/app_theme.h"
#include "kit/background_reader.h"
#include "utils/database_error.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// What a user types on the way to "Muhammad", and back out again, then a
// roll number and a phone prefix.
const QStringList kKeystrokes{
    QStringLiteral("m"),  QStringLiteral("mu"), QStringLiteral("muh"), QStringLiteral("muha"), QStringLiteral("muh"),
    QStringLiteral("mu"), QStringLiteral("m"),  QStringLiteral("3"),   QStringLiteral("03"),   QStringLiteral(""),
};

FeeCollectionScreen *screen = nullptr;
QList<PaymentHistoryRow> history;

void searchKeystroke(benchmark::State &state)
{
    QLineEdit *box = screen->searchField();
    qsizetype step = 0;
    for (auto _ : state) {
        const QString &text = kKeystrokes.at(step);
        box->setText(text);
        emit box->textEdited(text);
        benchmark::DoNotOptimize(screen->historyModel()->rowCount());
        step = (step + 1) % kKeystrokes.size();
    }
    state.counters["payments"] = double(screen->historyModel()->totalCount());
}

// The least any search can do: the same lower-cased strings scanned for the
// text, the matching positions collected.
void searchScan(benchmark::State &state)
{
    struct Strings
    {
        QString name;
        QString roll;
        QString phone;
    };
    QList<Strings> strings;
    for (const PaymentHistoryRow &row : history)
        strings.append({row.fullName.toLower(), QString::number(row.rollNo), row.phone.toLower()});
    QList<int> shown;
    qsizetype step = 0;
    for (auto _ : state) {
        const QString query = kKeystrokes.at(step).trimmed().toLower();
        shown.clear();
        for (qsizetype i = 0; i < strings.size(); ++i) {
            const Strings &s = strings.at(i);
            if (query.isEmpty() || s.name.contains(query) || s.roll.contains(query) || s.phone.contains(query))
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

    return BenchSupport::runGuarded("bench_fees", [&] {
        BenchSupport::Workspace workspace;
        BenchSupport::openGym(workspace, source);
        const QString pristine = workspace.path(QStringLiteral("pristine.db"));
        workspace.saveLive(pristine);

        std::unique_ptr<FeeCollectionScreen> loading;
        BenchSupport::RecordedPieces pieces(workspace);
        pieces.addReader(QStringLiteral("fees_load"), pristine, [&loading] {
            if (!loading)
                loading = std::make_unique<FeeCollectionScreen>();
            loading->reload();
        });

        // The search as the user sees it: the History tab shown in a window.
        workspace.install(pristine);
        history = PaymentRepository().getPaymentHistory();
        FeeCollectionScreen shown;
        shown.resize(1280, 800);
        shown.show();
        shown.tabBar()->setCurrentIndex(FeeCollectionScreen::HistoryTab);
        QApplication::processEvents();
        screen = &shown;

        pieces.registerBenchmarks();
        benchmark::RegisterBenchmark("history_search/travik", searchKeystroke)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("history_search/scan", searchScan)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        screen = nullptr;
    });
}

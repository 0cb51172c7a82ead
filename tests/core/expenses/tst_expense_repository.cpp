// The expense manager's figures without widgets: the rows and their order,
// the lifetime and monthly sums, the profit and loss, and the spending per
// category.

#include <memory>

#include <QTest>

#include "database/database_helper.h"
#include "expenses/expense.h"
#include "expenses/expense_repository.h"
#include "expenses/financial_summary.h"
#include "support/settings_test_data.h"
#include "support/test_env.h"

using SettingsTestData::addExpense;
using SettingsTestData::addPayment;

// Makes the enum known to Qt's metatype system, through which addColumn and QFETCH pass their
// values.
Q_DECLARE_METATYPE(ExpenseCategory)

class TestExpenseRepository final : public QObject
{
    Q_OBJECT

private slots:
    // Built anew for each data row, because the lifetime sums would otherwise include the rows of
    // earlier cases.
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void rowsRoundTripNewestFirstAndDelete();
    void storedTextOutsideTheKeysCountsAsOther_data();
    void storedTextOutsideTheKeysCountsAsOther();
    void profitAndLoss_data();
    void profitAndLoss();
    void monthSumsTakeOnlyTheCurrentMonth();
    void breakdownLargestFirstTiesInTableOrder();

private:
    std::unique_ptr<TestEnv> m_env;
    // Created before the first environment exists and used across all of them, so the tests hold
    // only if it reads the current database at each call and keeps no figures of its own.
    ExpenseRepository m_expenses;
};

// The insertion order is chosen so that only sorting by date passes: the newest entry is added
// last, but the oldest is added second. Reversed insertion order would put the bill before the
// rent.
void TestExpenseRepository::rowsRoundTripNewestFirstAndDelete()
{
    const qint64 rent = addExpense("Hall rent 🏢", 150000, "2025-03-01", "Rent");
    addExpense("Bill", 4620.5, "2025-02-10", "Electricity");
    addExpense("Trainer", 40000, "2025-03-04", "Salaries");

    const QList<Expense> all = m_expenses.getAllExpenses();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.at(0).title, QString("Trainer"));
    QCOMPARE(all.at(1).title, QString("Hall rent 🏢"));
    QCOMPARE(all.at(1).amount, 150000.0);
    QCOMPARE(all.at(1).category, QString("Rent"));
    // This comparison would accept a null text as well; the query below settles that no NULL was
    // stored.
    QCOMPARE(all.at(1).notes, QString()); // empty text, not NULL
    QCOMPARE(all.at(2).amount, 4620.5);
    QVERIFY(!readMaps(DatabaseHelper::instance().exec("SELECT 1 FROM expenses WHERE notes IS NULL")).size());

    m_expenses.deleteExpense(rent);
    QCOMPARE(m_expenses.getAllExpenses().size(), 2);
    // 4620.5 + 40000 remain once the rent is gone.
    QCOMPARE(m_expenses.totalExpenses(), 44620.5);
}

// Only an exact key counts as its category. Case matters, and a label with an emoji is not matched
// back to its key.
void TestExpenseRepository::storedTextOutsideTheKeysCountsAsOther_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<ExpenseCategory>("counted");

    QTest::newRow("a key") << "Supplements" << ExpenseCategory::Supplements;
    QTest::newRow("another program's text") << "Gym equipment" << ExpenseCategory::Other;
    QTest::newRow("keys are exact") << "rent" << ExpenseCategory::Other;
    QTest::newRow("the dialog label is not a key") << "👥 Staff Salaries" << ExpenseCategory::Other;
    QTest::newRow("empty") << "" << ExpenseCategory::Other;
}

void TestExpenseRepository::storedTextOutsideTheKeysCountsAsOther()
{
    QFETCH(QString, stored);
    QFETCH(ExpenseCategory, counted);

    addExpense("Paid", 700, "2025-03-02", stored);
    const ExpenseRepository::Overview overview = m_expenses.loadOverview();
    // Only the sums map unknown text to Other; the listed expense keeps its own, so loading loses
    // nothing.
    QCOMPARE(overview.expenses.first().category, stored); // kept as stored
    const FinancialSummary &summary = overview.summary;
    QCOMPARE(summary.categoryTotals.at(std::size_t(ExpenseCategories::indexOf(counted))), 700.0);
    // One entry means that categories without spending are left out of the breakdown, although
    // categoryTotals has a place for them.
    QCOMPARE(summary.breakdown().size(), 1);
    QCOMPARE(summary.breakdown().first().category, counted);
}

// The margin is the net as a percentage of revenue: 1000 - 1250 = -250, and -250 / 1000 gives -25.
// Without revenue there is nothing to divide by and the margin is 0, though the result is still a
// loss.
void TestExpenseRepository::profitAndLoss_data()
{
    QTest::addColumn<QList<double>>("payments");
    QTest::addColumn<QList<double>>("expenses");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("margin");
    QTest::addColumn<bool>("loss");

    QTest::newRow("nothing yet: zero counts as profit") << QList<double>{} << QList<double>{} << 0.0 << 0.0 << false;
    QTest::newRow("expenses without revenue: a loss, margin 0")
        << QList<double>{} << QList<double>{500, 250} << -750.0 << 0.0 << true;
    QTest::newRow("revenue 1000, expenses 1250")
        << QList<double>{600, 400} << QList<double>{1250} << -250.0 << -25.0 << true;
    // Only a net below zero is a loss; exactly zero is not.
    QTest::newRow("break-even is profit") << QList<double>{800} << QList<double>{800} << 0.0 << 0.0 << false;
    QTest::newRow("profit") << QList<double>{2000} << QList<double>{500} << 1500.0 << 75.0 << false;
}

void TestExpenseRepository::profitAndLoss()
{
    QFETCH(QList<double>, payments);
    QFETCH(QList<double>, expenses);
    QFETCH(double, net);
    QFETCH(double, margin);
    QFETCH(bool, loss);

    // All dates lie in 2024, outside the current month, so net() and margin() must come from the
    // lifetime sums and not the monthly ones.
    for (const double amount : payments)
        addPayment(amount, "2024-11-20");
    for (const double amount : expenses)
        addExpense("Cost", amount, "2024-12-01", "Other");
    const FinancialSummary summary = m_expenses.loadOverview().summary;
    QCOMPARE(summary.net(), net);
    QCOMPARE(summary.margin(), margin);
    QCOMPARE(summary.isLoss(), loss);
}

void TestExpenseRepository::monthSumsTakeOnlyTheCurrentMonth()
{
    // Today is 5 March 2025.
    addPayment(3000, "2025-03-01");
    // Later than today but still in March: the month counts as a whole, not only up to today.
    addPayment(2500, "2025-03-31");
    addPayment(9000, "2025-02-28");
    addPayment(1000, "2024-03-05"); // March, but of last year
    addExpense("This month", 1200, "2025-03-04", "Rent");
    // Dated after today, so it is missing from the month's 1200 but included in the lifetime 2400.
    addExpense("Later this year", 800, "2025-07-01", "Rent");
    addExpense("Last month", 400, "2025-02-15", "Rent");

    QCOMPARE(ExpenseRepository::currentMonthKey(), QString("2025-03"));
    const FinancialSummary summary = m_expenses.loadOverview().summary;
    // 3000 + 2500. The payment of March 2024 stays out because the month key includes the year.
    QCOMPARE(summary.monthRevenue, 5500.0);
    QCOMPARE(summary.monthExpenses, 1200.0);
    QCOMPARE(summary.monthNet(), 4300.0);
    // 3000 + 2500 + 9000 + 1000, whatever the date.
    QCOMPARE(summary.lifetimeRevenue, 15500.0);
    QCOMPARE(summary.lifetimeExpenses, 2400.0);
    QCOMPARE(m_expenses.totalRevenue(), 15500.0);
    QCOMPARE(m_expenses.totalExpenses(), 2400.0);

    // The month must be worked out again at each load: with today in July, the same rows give only
    // the 800 dated 1 July.
    TestEnv::setToday(QDate(2025, 7, 10));
    QCOMPARE(m_expenses.loadOverview().summary.monthExpenses, 800.0);
}

void TestExpenseRepository::breakdownLargestFirstTiesInTableOrder()
{
    // Marketing is added before Rent and Electricity, so neither insertion order nor alphabetical
    // order would give the expected result for the ties.
    addExpense("a", 300, "2025-03-01", "Marketing");
    addExpense("b", 500, "2025-03-01", "Supplements");
    addExpense("c", 300, "2025-03-01", "Rent");
    addExpense("d", 300, "2025-03-01", "Electricity");
    addExpense("e", 100, "2025-03-01", "Unknown");
    addExpense("f", 200, "2025-03-01", "Other");

    const QList<FinancialSummary::Share> shares = m_expenses.loadOverview().summary.breakdown();
    QList<ExpenseCategory> order;
    for (const FinancialSummary::Share &share : shares)
        order.append(share.category);
    // Rent, Electricity and Marketing tie at 300: the categories' own order.
    QCOMPARE(order,
             (QList<ExpenseCategory>{ExpenseCategory::Supplements, ExpenseCategory::Rent, ExpenseCategory::Electricity,
                                     ExpenseCategory::Marketing, ExpenseCategory::Other}));
    // The whole is 300 + 500 + 300 + 300 + 100 + 200 = 1700, so the first share is about 29.4
    // percent.
    QCOMPARE(shares.first().percent, 500.0 / 1700.0 * 100.0);
    // 100 + 200 makes 300, so Other ties with the three before it and comes last only through the
    // categories' own order.
    QCOMPARE(shares.last().total, 300.0); // "Unknown" counted with Other
}

// Runs the tests under a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestExpenseRepository)
#include "tst_expense_repository.moc"

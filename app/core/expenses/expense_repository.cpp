#include "expenses/expense_repository.h"

#include "database/database_helper.h"
#include "utils/clock.h"

namespace {

const QString kExpenses = QStringLiteral("expenses");

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// The one "total" of a SUM query; NULL (no rows) is 0.
double total(const QString &sql, const QVariantList &arguments = {})
{
    const Rows rows = db().rawQuery(sql, arguments);
    return rows.isEmpty() ? 0.0 : rows.first().value(QStringLiteral("total")).toDouble();
}

} // namespace

QList<Expense> ExpenseRepository::getAllExpenses() const
{
    const Rows rows = db().query(kExpenses, {}, {}, QStringLiteral("date DESC"));
    QList<Expense> expenses;
    expenses.reserve(rows.size());
    for (const Row &row : rows)
        expenses.append(Expense::fromMap(row));
    return expenses;
}

qint64 ExpenseRepository::addExpense(const Expense &expense) const
{
    return db().insert(kExpenses, expense.toMap());
}

void ExpenseRepository::deleteExpense(qint64 id) const
{
    db().remove(kExpenses, QStringLiteral("id = ?"), {id});
}

double ExpenseRepository::totalRevenue() const
{
    return total(QStringLiteral("SELECT SUM(amount) AS total FROM payments"));
}

double ExpenseRepository::totalExpenses() const
{
    return total(QStringLiteral("SELECT SUM(amount) AS total FROM expenses"));
}

double ExpenseRepository::monthRevenue(const QString &monthKey) const
{
    return total(QStringLiteral("SELECT SUM(amount) AS total FROM payments WHERE payment_date LIKE ?"),
                 {monthKey + QLatin1Char('%')});
}

double ExpenseRepository::monthExpenses(const QString &monthKey) const
{
    return total(QStringLiteral("SELECT SUM(amount) AS total FROM expenses WHERE date LIKE ?"),
                 {monthKey + QLatin1Char('%')});
}

ExpenseRepository::Overview ExpenseRepository::loadOverview() const
{
    Overview overview;
    const double revenue = totalRevenue();
    overview.expenses = getAllExpenses();
    const QString month = currentMonthKey();
    overview.summary = FinancialSummary::from(revenue, overview.expenses, monthRevenue(month), monthExpenses(month));
    return overview;
}

QString ExpenseRepository::currentMonthKey()
{
    return Clock::today().toString(QStringLiteral("yyyy-MM"));
}

/*
 * Runs the SQL for expenses and for the payments they are set against, through the shared
 * DatabaseHelper and without data of its own. Adding and deleting each write their activity log
 * entry inside the same transaction as the change. The sums are left to SQLite, and loadOverview
 * feeds them with the loaded list into FinancialSummary.
 */
#include "expenses/expense_repository.h"

#include "activity/activity_log.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "utils/clock.h"
#include "utils/formatters.h"

#include <QSqlQuery>

namespace {

const QString kExpenses = QStringLiteral("expenses");

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// The one "total" of a SUM query; NULL (no rows) is 0.
double total(const QString &sql, const QVariantList &arguments = {})
{
    QSqlQuery query = db().exec(sql, arguments);
    return query.next() ? query.value(0).toDouble() : 0.0;
}

} // namespace

QList<Expense> ExpenseRepository::getAllExpenses() const
{
    // Dates are compared as text, which is also their time order because they are stored as
    // "yyyy-MM-dd".
    QSqlQuery query = db().exec(QStringLiteral("SELECT * FROM expenses ORDER BY date DESC"));
    return Expense::fromQuery(query);
}

qint64 ExpenseRepository::addExpense(const Expense &expense) const
{
    return db().transaction([&] {
        // toMap carries no id, so one already set on the expense is ignored; the id logged and
        // returned comes from the insert.
        const qint64 id = db().exec(Sql::insertOrReplace(kExpenses, expense.toMap())).lastInsertId().toLongLong();
        ActivityLog::append(
            QLatin1String(ActivityLog::Action::ExpenseAdd), std::nullopt, id,
            QStringLiteral("Expense %1 %2 on %3")
                .arg(expense.title, CurrencyFormatter::format(expense.amount), DateHelper::toDisplay(expense.date)));
        return id;
    });
}

void ExpenseRepository::deleteExpense(qint64 id) const
{
    db().transaction([&] {
        // Read before the delete, because the log entry needs the title, amount and date. An id
        // without a row logs nothing.
        QSqlQuery query = db().exec(QStringLiteral("SELECT * FROM expenses WHERE id = ?"), {id});
        const QList<Expense> gone = Expense::fromQuery(query);
        db().exec(QStringLiteral("DELETE FROM expenses WHERE id = ?"), {id});
        if (!gone.isEmpty())
            ActivityLog::append(QLatin1String(ActivityLog::Action::ExpenseDelete), std::nullopt, id,
                                QStringLiteral("Deleted expense %1 %2 of %3")
                                    .arg(gone.first().title, CurrencyFormatter::format(gone.first().amount),
                                         DateHelper::toDisplay(gone.first().date)));
    });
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
    // The range lets the payment date index find the month's rows; the
    // pattern keeps the match exactly what it was. Every text starting with
    // the key sorts below the key with its last character raised by one
    // (a month key is digits and a dash: no case for LIKE to fold).
    if (monthKey.isEmpty())
        return totalRevenue();
    // For "2024-05" the bound becomes "2024-06". For "2024-09" it becomes "2024-0:", since the
    // colon follows 9 in Unicode, and that still sorts above every date of September. back() needs
    // a non-empty text, which the return above ensures.
    QString after = monthKey;
    after.back() = QChar(after.back().unicode() + 1);
    return total(QStringLiteral("SELECT SUM(amount) AS total FROM payments "
                                "WHERE payment_date >= ? AND payment_date < ? AND payment_date LIKE ?"),
                 {monthKey, after, monthKey + QLatin1Char('%')});
}

double ExpenseRepository::monthExpenses(const QString &monthKey) const
{
    // An empty key gives the pattern "%", which takes in every expense with a date.
    return total(QStringLiteral("SELECT SUM(amount) AS total FROM expenses WHERE date LIKE ?"),
                 {monthKey + QLatin1Char('%')});
}

ExpenseRepository::Overview ExpenseRepository::loadOverview() const
{
    Overview overview;
    const double revenue = totalRevenue();
    overview.expenses = getAllExpenses();
    // Fetched once, so that both month figures mean the same month even when midnight passes
    // between the queries.
    const QString month = currentMonthKey();
    overview.summary = FinancialSummary::from(revenue, overview.expenses, monthRevenue(month), monthExpenses(month));
    return overview;
}

QString ExpenseRepository::currentMonthKey()
{
    return Clock::today().toString(QStringLiteral("yyyy-MM"));
}

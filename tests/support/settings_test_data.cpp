/*
 * Puts payments and expenses into the open database for tests that only care about the figures.
 * Payments all hang on one member, found by its uuid or made on the first call; expenses need no
 * member and go through ExpenseRepository.
 */
#include "support/settings_test_data.h"

#include "database/database_helper.h"
#include "database/sql.h"
#include "expenses/expense.h"
#include "expenses/expense_repository.h"
#include "support/seed.h"

namespace SettingsTestData {

namespace {
// Looked up on each call instead of kept in a static, so the id stays right after a test moves to
// a fresh database.
qint64 payingMember()
{
    DatabaseHelper &db = DatabaseHelper::instance();
    const Rows rows = readMaps(db.exec(QStringLiteral("SELECT id FROM members WHERE uuid = 'settings-test'")));
    if (!rows.isEmpty())
        return rows.first().value(QStringLiteral("id")).toLongLong();
    return Seed::member()
        .uuid(QStringLiteral("settings-test"))
        .roll(1)
        .created(QStringLiteral("2025-01-01 10:00:00"))
        .addId();
}
} // namespace

void addPayment(double amount, const QString &date)
{
    // The stamp falls on the payment's own day: "2025-03-01" is created at "2025-03-01 10:00:00".
    Seed::payment(payingMember()).untyped().amount(amount).on(date).created(date + QStringLiteral(" 10:00:00")).add();
}

qint64 addExpense(const QString &title, double amount, const QString &date, const QString &category)
{
    Expense expense;
    expense.title = title;
    expense.amount = amount;
    expense.date = date;
    expense.category = category;
    return ExpenseRepository().addExpense(expense);
}

} // namespace SettingsTestData

#include "support/settings_test_data.h"

#include "database/database_helper.h"
#include "database/sql.h"
#include "expenses/expense.h"
#include "expenses/expense_repository.h"

namespace SettingsTestData {

namespace {
qint64 payingMember()
{
    DatabaseHelper &db = DatabaseHelper::instance();
    const Rows rows = readMaps(db.exec(QStringLiteral("SELECT id FROM members WHERE uuid = 'settings-test'")));
    if (!rows.isEmpty())
        return rows.first().value(QStringLiteral("id")).toLongLong();
    return db
        .exec(Sql::insertOrReplace(QStringLiteral("members"),
                                   {
                                       {QStringLiteral("uuid"), QStringLiteral("settings-test")},
                                       {QStringLiteral("roll_no"), 1},
                                       {QStringLiteral("full_name"), QStringLiteral("Ali Raza")},
                                       {QStringLiteral("phone"), QStringLiteral("03001234567")},
                                       {QStringLiteral("plan"), QStringLiteral("Basic Monthly")},
                                       {QStringLiteral("monthly_fee"), 2500.0},
                                       {QStringLiteral("join_date"), QStringLiteral("2025-01-01")},
                                       {QStringLiteral("expiry_date"), QStringLiteral("2025-04-01")},
                                       {QStringLiteral("created_at"), QStringLiteral("2025-01-01 10:00:00")},
                                       {QStringLiteral("updated_at"), QStringLiteral("2025-01-01 10:00:00")},
                                   }))
        .lastInsertId()
        .toLongLong();
}
} // namespace

void addPayment(double amount, const QString &date)
{
    DatabaseHelper::instance().exec(Sql::insertOrReplace(
        QStringLiteral("payments"), {
                                        {QStringLiteral("member_id"), payingMember()},
                                        {QStringLiteral("amount"), amount},
                                        {QStringLiteral("payment_method"), QStringLiteral("cash")},
                                        {QStringLiteral("payment_date"), date},
                                        {QStringLiteral("created_at"), date + QStringLiteral(" 10:00:00")},
                                    }));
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

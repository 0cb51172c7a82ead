#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "expenses/expense_category.h"

class QSqlQuery;
class RowReader;

// One of the gym's running costs, a row of the expenses table.
struct Expense
{
    std::optional<qint64> id; // absent until inserted
    QString title;
    double amount = 0; // rupees, greater than 0
    QString date;      // "yyyy-MM-dd"
    QString category;  // as stored; see ExpenseCategories::fromKey
    QString notes;     // empty, not NULL, when left blank

    ExpenseCategory categoryKind() const { return ExpenseCategories::fromKey(category); }

    static Expense fromMap(const QVariantMap &map);
    static Expense read(const RowReader &row);
    // Every remaining row of a query.
    static QList<Expense> fromQuery(QSqlQuery &query);
    // Every column but the id, for insert.
    QVariantMap toMap() const;

    friend bool operator==(const Expense &, const Expense &) = default;
};

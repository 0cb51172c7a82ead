#pragma once

#include <QList>
#include <QString>

#include "expenses/expense.h"
#include "expenses/financial_summary.h"

// The gym's expenses and the income they are set against. Stateless;
// every call may throw DatabaseError.
class ExpenseRepository final
{
public:
    // Every expense, newest date first.
    QList<Expense> getAllExpenses() const;
    // Returns the new row's id.
    qint64 addExpense(const Expense &expense) const;
    void deleteExpense(qint64 id) const;

    // Every payment ever booked, joining fees included; 0 without any.
    double totalRevenue() const;
    double totalExpenses() const;
    // Of the month "yyyy-MM".
    double monthRevenue(const QString &monthKey) const;
    double monthExpenses(const QString &monthKey) const;

    // Everything the expense manager shows, for the month of today.
    struct Overview
    {
        QList<Expense> expenses;
        FinancialSummary summary;
    };
    Overview loadOverview() const;

    // "yyyy-MM" of today.
    static QString currentMonthKey();
};

#pragma once

#include <QList>

#include <array>

#include "expenses/expense.h"
#include "expenses/expense_category.h"

// The expense manager's figures: lifetime revenue against lifetime
// expenses, this month's run rate and the spending per category.
struct FinancialSummary
{
    double lifetimeRevenue = 0;
    double lifetimeExpenses = 0;
    double monthRevenue = 0;
    double monthExpenses = 0;
    // Indexed by ExpenseCategories::indexOf.
    std::array<double, ExpenseCategories::kCount> categoryTotals{};

    struct Share
    {
        ExpenseCategory category = ExpenseCategory::Other;
        double total = 0;
        double percent = 0; // of the lifetime expenses, 0 to 100
    };

    // Sums the expenses into the lifetime and category totals; a category
    // outside the seven counts as Other.
    static FinancialSummary from(double lifetimeRevenue, const QList<Expense> &expenses, double monthRevenue,
                                 double monthExpenses);

    double net() const { return lifetimeRevenue - lifetimeExpenses; }
    // net as a percentage of the revenue; 0 without revenue.
    double margin() const;
    // Zero counts as profit.
    bool isLoss() const { return net() < 0; }
    double monthNet() const { return monthRevenue - monthExpenses; }
    // The categories that had spending, largest first; ties keep the
    // categories' own order.
    QList<Share> breakdown() const;
};

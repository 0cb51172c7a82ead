/*
 * Turns a list of expenses and three sums made beforehand into one set of figures. from adds each
 * amount both to the lifetime total and to its category, and margin and breakdown work out their
 * percentages from those totals when called.
 */
#include "expenses/financial_summary.h"

#include <algorithm>

FinancialSummary FinancialSummary::from(double lifetimeRevenue, const QList<Expense> &expenses, double monthRevenue,
                                        double monthExpenses)
{
    FinancialSummary summary;
    summary.lifetimeRevenue = lifetimeRevenue;
    summary.monthRevenue = monthRevenue;
    summary.monthExpenses = monthExpenses;
    for (const Expense &expense : expenses) {
        summary.lifetimeExpenses += expense.amount;
        summary.categoryTotals.at(static_cast<std::size_t>(ExpenseCategories::indexOf(expense.categoryKind()))) +=
            expense.amount;
    }
    return summary;
}

double FinancialSummary::margin() const
{
    // Can fall below zero: revenue 2000 against expenses 2500 gives -500 / 2000 * 100 = -25.
    return lifetimeRevenue > 0 ? net() / lifetimeRevenue * 100.0 : 0.0;
}

QList<FinancialSummary::Share> FinancialSummary::breakdown() const
{
    QList<Share> shares;
    // Written as a negation so that NaN also ends here, as zero does, before the total is used as
    // a divisor.
    if (!(lifetimeExpenses > 0))
        return shares;
    for (const ExpenseCategory category : ExpenseCategories::kAll) {
        const double total = categoryTotals.at(static_cast<std::size_t>(ExpenseCategories::indexOf(category)));
        if (total > 0)
            shares.append({category, total, total / lifetimeExpenses * 100.0});
    }
    // Shares arrive in kAll order; only a stable sort keeps that order among equal totals.
    std::stable_sort(shares.begin(), shares.end(), [](const Share &a, const Share &b) { return a.total > b.total; });
    return shares;
}

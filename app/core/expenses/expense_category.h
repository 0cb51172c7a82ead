#pragma once

#include <QString>

#include <array>

// What an expense was for. The key is what the expenses table stores; a
// stored text outside the seven keys counts as Other.
enum class ExpenseCategory { Rent, Electricity, Salaries, Maintenance, Supplements, Marketing, Other };

namespace ExpenseCategories {

inline constexpr int kCount = 7;
// In the order the drop-down lists them and ties in the totals keep.
inline constexpr std::array<ExpenseCategory, kCount> kAll{
    ExpenseCategory::Rent,        ExpenseCategory::Electricity, ExpenseCategory::Salaries, ExpenseCategory::Maintenance,
    ExpenseCategory::Supplements, ExpenseCategory::Marketing,   ExpenseCategory::Other,
};

// "Rent", "Electricity", "Salaries", …: the stored text.
QString key(ExpenseCategory category);
// The key's category; Other for any other text (exact, case-sensitive).
ExpenseCategory fromKey(const QString &key);
// "🏢 Rent", "👥 Staff Salaries", …: what the add dialog's drop-down shows.
QString dialogLabel(ExpenseCategory category);
// "Rent", "Staff Salaries", "Other", …: what the totals show.
QString breakdownLabel(ExpenseCategory category);
inline int indexOf(ExpenseCategory category)
{
    return static_cast<int>(category);
}

} // namespace ExpenseCategories

/*
 * Translates each category to its stored key and its two display texts, and a stored text back to
 * its category. Both directions read the one table kTexts, so a key that is written is also found
 * again.
 */
#include "expenses/expense_category.h"

namespace ExpenseCategories {

namespace {

struct Texts
{
    const char *key;
    const char *dialogLabel;
    const char *breakdownLabel;
};

// Rows follow the enum's declaration order, because textsOf uses the enum value as the index:
// Salaries is 2 and finds the third row.
constexpr std::array<Texts, kCount> kTexts{{
    {"Rent", "\U0001F3E2 Rent", "Rent"},
    {"Electricity", "\u26A1 Electricity", "Electricity"},
    {"Salaries", "\U0001F465 Staff Salaries", "Staff Salaries"},
    {"Maintenance", "\U0001F6E0 Maintenance", "Maintenance"},
    {"Supplements", "\U0001F48A Supplements", "Supplements"},
    {"Marketing", "\U0001F4E2 Marketing", "Marketing"},
    {"Other", "\U0001F4E6 Other Expense", "Other"},
}};

const Texts &textsOf(ExpenseCategory category)
{
    return kTexts.at(static_cast<std::size_t>(indexOf(category)));
}

} // namespace

QString key(ExpenseCategory category)
{
    return QString::fromLatin1(textsOf(category).key);
}

ExpenseCategory fromKey(const QString &key)
{
    for (const ExpenseCategory category : kAll) {
        if (key == QLatin1String(textsOf(category).key))
            return category;
    }
    return ExpenseCategory::Other;
}

QString dialogLabel(ExpenseCategory category)
{
    // The emoji lie outside Latin-1, so the labels are decoded as UTF-8.
    return QString::fromUtf8(textsOf(category).dialogLabel);
}

QString breakdownLabel(ExpenseCategory category)
{
    return QString::fromUtf8(textsOf(category).breakdownLabel);
}

} // namespace ExpenseCategories

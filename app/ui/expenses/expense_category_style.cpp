/*
 * Gives an expense category its look: the switch in icon() picks an icon name and the one in
 * color() a theme colour. Neither keeps any state, so both can be called for each row as it is
 * drawn.
 */
#include "expenses/expense_category_style.h"

#include "kit/app_theme.h"

namespace ExpenseCategoryStyle {

QString icon(ExpenseCategory category)
{
    switch (category) {
    case ExpenseCategory::Rent:
        return QStringLiteral("apartment");
    case ExpenseCategory::Electricity:
        return QStringLiteral("bolt");
    case ExpenseCategory::Salaries:
        return QStringLiteral("badge");
    case ExpenseCategory::Maintenance:
        return QStringLiteral("construction");
    case ExpenseCategory::Supplements:
        return QStringLiteral("medication");
    case ExpenseCategory::Marketing:
        return QStringLiteral("campaign");
    // Leaves the switch for the return below it, which also serves a value outside the
    // enumerators. Without a default label, the compiler can warn when a new category is not
    // handled here.
    case ExpenseCategory::Other:
        break;
    }
    return QStringLiteral("shopping_bag");
}

QColor color(ExpenseCategory category)
{
    switch (category) {
    case ExpenseCategory::Rent:
        return AppColors::secondary();
    case ExpenseCategory::Electricity:
        return AppColors::amber();
    case ExpenseCategory::Salaries:
        return AppColors::accent();
    case ExpenseCategory::Maintenance:
        return AppColors::purple();
    case ExpenseCategory::Supplements:
        return AppColors::error();
    case ExpenseCategory::Marketing:
        return AppColors::cyan();
    case ExpenseCategory::Other:
        break;
    }
    return AppColors::textMuted();
}

} // namespace ExpenseCategoryStyle

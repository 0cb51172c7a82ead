#pragma once

#include <QColor>
#include <QString>

#include "expenses/expense_category.h"

// How each expense category looks: its Material icon and its colour.
namespace ExpenseCategoryStyle {

QString icon(ExpenseCategory category);
QColor color(ExpenseCategory category);

} // namespace ExpenseCategoryStyle

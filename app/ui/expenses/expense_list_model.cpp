/*
 * Serves a copied list of expenses to the tile view, one row per expense. setExpenses() replaces
 * the whole list and data() works out texts, icon, colours and the delete action on request, so
 * nothing derived is stored or has to be kept in step.
 */
#include "expenses/expense_list_model.h"

#include "expenses/expense_category_style.h"
#include "kit/app_theme.h"
#include "utils/formatters.h"

ExpenseListModel::ExpenseListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int ExpenseListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_expenses.size());
}

QVariant ExpenseListModel::data(const QModelIndex &index, int role) const
{
    // Rejects an invalid index, a foreign model's index or a row past the end, so at() below stays
    // within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Expense &expense = m_expenses.at(index.row());
    const ExpenseCategory category = expense.categoryKind();
    switch (role) {
    case Qt::DisplayRole:
    case TileRoles::Title:
        return expense.title;
    case Qt::AccessibleTextRole:
        // The four-argument arg() fills all places in one pass, so a title containing "%2" is not
        // itself expanded.
        return QStringLiteral("%1, %2, %3, %4")
            .arg(expense.title, expense.category, DateHelper::toDisplay(expense.date),
                 CurrencyFormatter::format(expense.amount));
    case TileRoles::Subtitle:
        return expense.category + QStringLiteral(" \u2022 ") + DateHelper::toDisplay(expense.date);
    case TileRoles::LeadingIcon:
        return ExpenseCategoryStyle::icon(category);
    case TileRoles::LeadingColor:
        return ExpenseCategoryStyle::color(category);
    case TileRoles::TrailingText:
        return QStringLiteral("-") + CurrencyFormatter::format(expense.amount);
    case TileRoles::TrailingColor:
        return AppColors::error();
    case TileRoles::Actions: {
        TileAction remove;
        remove.id = static_cast<int>(Action::Delete);
        remove.text = QStringLiteral("Delete");
        remove.icon = QStringLiteral("delete");
        remove.variant = TileAction::Variant::DangerText;
        return QVariant::fromValue(TileActions{remove});
    }
    case ExpenseIdRole:
        // An expense without an id gives an invalid QVariant, which toLongLong() turns into 0.
        return expense.id ? QVariant(*expense.id) : QVariant();
    default:
        return {};
    }
}

void ExpenseListModel::setExpenses(const QList<Expense> &expenses)
{
    // The reset makes attached views drop their current index and selection, so an index kept from
    // before must not be used afterwards.
    beginResetModel();
    m_expenses = expenses;
    endResetModel();
}

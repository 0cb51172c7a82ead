#pragma once

#include <QAbstractListModel>
#include <QList>

#include "expenses/expense.h"
#include "kit/tile_delegate.h"

// The recorded expenses as tiles: the category's icon and colour, the
// title, the stored category and the date, the amount in red and a delete
// button.
class ExpenseListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseListModel)

public:
    enum Role {
        ExpenseIdRole = TileRoles::FirstFreeRole, // qint64
    };
    enum class Action { Delete = 1 };

    explicit ExpenseListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setExpenses(const QList<Expense> &expenses);
    const Expense &expenseAt(int row) const { return m_expenses.at(row); }

private:
    QList<Expense> m_expenses;
};

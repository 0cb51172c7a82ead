#pragma once

#include "shell/settings_page.h"

#include <QPointer>

#include "expenses/add_expense_dialog.h"
#include "expenses/financial_summary.h"
#include "kit/background_reader.h"
#include "kit/confirm_dialog.h"

class CategoryBreakdownCard;
class ExpenseListModel;
class LoadPages;
class PnlCard;
class QLabel;
class QPushButton;
class RunrateCard;
class TileListView;

// The gym's running costs against its fee income: the lifetime P&L, this
// month's run rate, the spending per category, and every recorded expense
// with a dialog to add one and a confirmation to delete one.
class ExpenseManagerScreen final : public SettingsPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseManagerScreen)

public:
    explicit ExpenseManagerScreen(bool embedded = false, QWidget *parent = nullptr);

    // True until a load has succeeded.
    bool isLoading() const;
    // The spinner, the failed view or the page.
    QWidget *shownPage() const;
    const FinancialSummary &summary() const { return m_summary; }
    PnlCard *pnlCard() const { return m_pnl; }
    RunrateCard *runrateCard() const { return m_runrate; }
    CategoryBreakdownCard *breakdownCard() const { return m_breakdown; }
    ExpenseListModel *model() const { return m_model; }
    TileListView *list() const { return m_list; }
    QString countText() const;
    QPushButton *addButton() const { return m_add; }
    // The dialog or confirmation on show, for tests.
    AddExpenseDialog *addDialog() const { return m_dialog; }
    ConfirmDialog *deleteConfirmation() const { return m_confirm; }

public slots:
    void showAddExpenseDialog();
    // Asks first; deletes the row and reloads on yes.
    void confirmDelete(qint64 id);

protected:
    void load() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildContent();
    void record(AddExpenseDialog *dialog, const Expense &expense);
    void deleteExpense(qint64 id);
    void placeAddButton();
    void fitListHeight();

    LoadPages *m_pages = nullptr;
    PnlCard *m_pnl = nullptr;
    RunrateCard *m_runrate = nullptr;
    CategoryBreakdownCard *m_breakdown = nullptr;
    QLabel *m_count = nullptr;
    ExpenseListModel *m_model = nullptr;
    TileListView *m_list = nullptr;
    QPushButton *m_add = nullptr;
    QPointer<AddExpenseDialog> m_dialog;
    QPointer<ConfirmDialog> m_confirm;
    FinancialSummary m_summary;
    BackgroundReader m_reader{this};
};

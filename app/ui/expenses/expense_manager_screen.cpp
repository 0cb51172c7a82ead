/*
 * Builds the expenses page once and refills it whenever a load succeeds. load() reads the overview
 * on a worker, then hands its summary to the three cards and its expenses to the list model.
 * Adding and deleting each pass through a dialog, write to the repository and, on success, call
 * reload(), so the figures come from a new read and are not patched in place. The add button lies
 * outside the layouts, and the event filter keeps it in its corner.
 */
#include "expenses/expense_manager_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "expenses/add_expense_dialog.h"
#include "expenses/category_breakdown_card.h"
#include "expenses/expense_list_model.h"
#include "expenses/expense_repository.h"
#include "expenses/pnl_card.h"
#include "expenses/runrate_card.h"
#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/confirm_dialog.h"
#include "kit/load_pages.h"
#include "kit/message_bar.h"
#include "kit/progress.h"
#include "kit/tile_delegate.h"
#include "kit/tile_list_view.h"
#include "utils/clock.h"
#include "utils/formatters.h"
#include "utils/guard.h"

namespace {
constexpr int kAddButtonSize = 56;
constexpr int kEmptyListHeight = 96;
} // namespace

ExpenseManagerScreen::ExpenseManagerScreen(bool embedded, QWidget *parent)
    : SettingsPage(QStringLiteral("Financial Dashboard"), embedded, AppMetrics::kContentMaxWidth, parent)
    , m_model(new ExpenseListModel(this))
{
    setObjectName(QStringLiteral("expenseManagerScreen"));
    buildContent();

    auto *addKey = new QShortcut(QKeySequence::New, this);
    connect(addKey, &QShortcut::activated, this, &ExpenseManagerScreen::showAddExpenseDialog);

    // Comes last, because load() uses m_pages and the cards, list and labels that buildContent()
    // creates.
    reload();
}

void ExpenseManagerScreen::buildContent()
{
    // The page's scrolling column becomes the loaded page.
    m_pages = new LoadPages(QStringLiteral("Expenses could not be loaded"), body());
    connect(m_pages, &LoadPages::retryRequested, this, &ScreenScaffold::reload);
    // The scroll area leaves the body's layout before m_pages takes it over; m_pages then fills
    // the place at index 0 with all the stretch. From here on, the scrolling column is just one of
    // the pages that can be shown.
    bodyLayout()->removeWidget(scrollArea());
    m_pages->addWidget(scrollArea());
    bodyLayout()->insertWidget(0, m_pages, 1);

    QWidget *box = column()->parentWidget();
    // A gutter on the right for the floating button, so that it never covers a
    // card's figures nor a row's Delete button.
    column()->setContentsMargins(0, 0, kAddButtonSize + AppMetrics::kSpaceM, 0);
    m_pnl = new PnlCard(box);
    column()->addWidget(m_pnl);
    m_runrate = new RunrateCard(box);
    column()->addWidget(m_runrate);
    m_breakdown = new CategoryBreakdownCard(box);
    column()->addWidget(m_breakdown);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, AppMetrics::kSpaceS, 0, 0);
    auto *recent = new QLabel(QStringLiteral("RECENT EXPENSES"), box);
    AppTheme::applyTextStyle(recent, TextStyle::LabelSmall);
    header->addWidget(recent, 1);
    m_count = new QLabel(box);
    m_count->setObjectName(QStringLiteral("expenseCount"));
    AppTheme::applyTextStyle(m_count, TextStyle::BodySmall);
    header->addWidget(m_count);
    column()->addLayout(header);

    m_list = new TileListView(box);
    m_list->setObjectName(QStringLiteral("expenseList"));
    m_list->setAccessibleName(QStringLiteral("Recorded expenses"));
    m_list->setModel(m_model);
    // The page scrolls, not the list: it is always as tall as its tiles.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setEmptyText(QStringLiteral("No expenses recorded yet. Click + to log rent, electricity, etc."));
    // Lets eventFilter() see the list's key presses before the list handles them, for the Delete
    // key.
    m_list->installEventFilter(this);
    column()->addWidget(m_list);
    // Room below the last tile for the floating button.
    column()->addSpacing(kAddButtonSize);
    // The id is read from the row at the moment of the click and passed on by value, so a reload
    // while the confirmation is open cannot make it point to another expense.
    connect(m_list, &TileListView::actionClicked, this, [this](const QModelIndex &index, int action) {
        if (action == static_cast<int>(ExpenseListModel::Action::Delete))
            confirmDelete(index.data(ExpenseListModel::ExpenseIdRole).toLongLong());
    });

    m_add = new QPushButton(body());
    m_add->setObjectName(QStringLiteral("addExpense"));
    m_add->setIcon(AppIcons::icon(QStringLiteral("add"), AppColors::onAccent()));
    m_add->setIconSize(QSize(AppMetrics::kIconSize + 4, AppMetrics::kIconSize + 4));
    m_add->setToolTip(QStringLiteral("Log Gym Expense (Ctrl+N)"));
    m_add->setAccessibleName(QStringLiteral("Log Gym Expense"));
    m_add->setFixedSize(kAddButtonSize, kAddButtonSize);
    m_add->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyleProperty(m_add, "variant", QStringLiteral("fab"));
    // Stays hidden until the first load succeeds, in step with showAddExpenseDialog(), which
    // refuses to open before then.
    m_add->hide();
    connect(m_add, &QPushButton::clicked, this, &ExpenseManagerScreen::showAddExpenseDialog);
    // Installed after m_add exists, since a resize of the body leads straight to placeAddButton(),
    // which uses it.
    body()->installEventFilter(this);
}

QString ExpenseManagerScreen::countText() const
{
    return m_count->text();
}

bool ExpenseManagerScreen::isLoading() const
{
    return !m_pages->hasLoaded();
}

QWidget *ExpenseManagerScreen::shownPage() const
{
    return m_pages->currentWidget();
}

void ExpenseManagerScreen::load()
{
    m_pages->startLoading();
    const QString logPrefix = QStringLiteral("Error loading expenses: ");
    // Shared by two kinds of failure: the read on the worker, and the filling of the widgets once
    // the read is done.
    const auto failed = [this](const QString &error) {
        m_pages->showFailed(error, QStringLiteral("Failed to load expenses: ") + error);
    };
    // Read on a worker; what is shown stays meanwhile.
    m_reader.start<ExpenseRepository::Overview>(
        logPrefix, [] { return ExpenseRepository().loadOverview(); },
        [this, logPrefix, failed](ExpenseRepository::Overview &&overview) {
            Guard::guarded(
                logPrefix,
                [this, &overview] {
                    // Stored first, because the cards below are filled from m_summary and
                    // summary() should match what they show.
                    m_summary = overview.summary;
                    m_model->setExpenses(overview.expenses);
                    m_pnl->setSummary(m_summary);
                    m_runrate->setSummary(m_summary, Clock::today());
                    m_breakdown->setSummary(m_summary);
                    m_count->setText(TextFormat::plural(overview.expenses.size(), QStringLiteral("log")));
                    // Needs the model's new row count, so it must follow setExpenses().
                    fitListHeight();
                    m_pages->showLoaded(scrollArea());
                    m_add->show();
                    // Placed here as well as on resize, because the body may already have its
                    // final size and send no further resize event.
                    placeAddButton();
                },
                failed);
        },
        failed);
}

void ExpenseManagerScreen::fitListHeight()
{
    // The height grows with the rows because the list's own scroll bar is off and a shorter list
    // would cut off tiles. If a tile and its gap came to 80 pixels, 3 rows would give 3 * 80 + 2 =
    // 242; an empty list gets 96, room for its hint.
    const int rows = m_model->rowCount();
    m_list->setFixedHeight(rows == 0 ? kEmptyListHeight
                                     : rows * (m_list->tileDelegate()->tileHeight() + TileDelegate::kGap) + 2);
}

void ExpenseManagerScreen::placeAddButton()
{
    // Measured from the bottom right corner: in a body of 800 by 600, x is 800 - 56 = 744 less the
    // margin and y is 544 less the margin. raise() is needed because the pages share the same
    // parent and could otherwise cover the button.
    const int margin = AppMetrics::kSpaceXl;
    m_add->move(body()->width() - kAddButtonSize - margin, body()->height() - kAddButtonSize - margin);
    m_add->raise();
}

bool ExpenseManagerScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed, not consumed, and still reaches the base class below.
    if (watched == body() && event->type() == QEvent::Resize)
        placeAddButton();
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Without a current row there is nothing to delete, so the key goes on to the base class.
        // When a row is current, returning true keeps the key from the list.
        if (key->key() == Qt::Key_Delete && m_list->currentIndex().isValid()) {
            confirmDelete(m_list->currentIndex().data(ExpenseListModel::ExpenseIdRole).toLongLong());
            return true;
        }
    }
    return SettingsPage::eventFilter(watched, event);
}

void ExpenseManagerScreen::showAddExpenseDialog()
{
    // Ctrl+N works even while the button is hidden, so the loading check belongs here. m_dialog is
    // a QPointer and turns null once the closed dialog is deleted, which allows the next one to
    // open.
    if (m_dialog || isLoading())
        return;
    auto *dialog = new AddExpenseDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    const QPointer<ExpenseManagerScreen> self(this);
    connect(dialog, &AddExpenseDialog::recordRequested, this, [self, dialog](const Expense &expense) {
        if (self)
            self->record(dialog, expense);
    });
    // open() returns at once; the result arrives later through recordRequested, so nothing after
    // this line may rely on an answer.
    dialog->open();
}

void ExpenseManagerScreen::record(AddExpenseDialog *dialog, const Expense &expense)
{
    // The write runs directly in this call, not on m_reader's worker, so its outcome is known
    // before the dialog is closed.
    const bool recorded = Guard::guarded(
        QStringLiteral("Error recording expense: "), [&expense] { ExpenseRepository().addExpense(expense); },
        [this](const QString &error) {
            // The dialog stays open with what was typed.
            MessageBar::showError(this, QStringLiteral("Failed to record expense: ") + error);
        });
    if (!recorded)
        return;
    // Reached only after a successful write; closing the dialog any earlier would lose the typed
    // values on a failure.
    dialog->accept();
    reload();
    MessageBar::showSuccess(this, QStringLiteral("\U0001F4B0 Expense recorded successfully!"));
}

void ExpenseManagerScreen::confirmDelete(qint64 id)
{
    // A second request while a confirmation exists is dropped, so repeated Delete presses do not
    // stack up dialogs.
    if (m_confirm)
        return;
    auto *confirm = new ConfirmDialog(this, QStringLiteral("Confirm Deletion"),
                                      QStringLiteral("Are you sure you want to delete this expense entry?"),
                                      QStringLiteral("Delete"), QStringLiteral("danger"));
    m_confirm = confirm;
    const QPointer<ExpenseManagerScreen> self(this);
    connect(confirm, &QDialog::accepted, this, [self, id] {
        if (self)
            self->deleteExpense(id);
    });
    confirm->open();
}

void ExpenseManagerScreen::deleteExpense(qint64 id)
{
    const bool deleted = Guard::guarded(
        QStringLiteral("Error deleting expense: "), [id] { ExpenseRepository().deleteExpense(id); },
        [this](const QString &error) {
            MessageBar::showError(this, QStringLiteral("Failed to delete expense: ") + error);
        });
    // After a failed delete the list is left as it is, with the row still in place.
    if (!deleted)
        return;
    reload();
    MessageBar::showError(this, QStringLiteral("\U0001F5D1 Expense entry deleted"));
}

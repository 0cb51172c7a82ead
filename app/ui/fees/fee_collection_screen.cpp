/*
 * Runs the fee screen: today's revenue above a search box and two tabs, the due members and the
 * payment history. load reads all three on a worker, and its callback hands them to the models and
 * the header together. m_filter is the one search and filter state; changes to it go through
 * setFilter, which passes it to both models and ends in refresh, where tab title, hints and
 * visible pages are derived. Collecting and voiding are handed a reloader instead of patching
 * rows. The history is dropped while the screen is hidden and read again on return.
 */
#include "fees/fee_collection_screen.h"

#include <QAction>
#include <QCursor>
#include <QHideEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "database/settings.h"
#include "fees/advanced_filter_dialog.h"
#include "fees/cash_close_dialog.h"
#include "fees/due_list_model.h"
#include "fees/history_filter_bar.h"
#include "fees/payment_history_model.h"
#include "fees/payment_repository.h"
#include "fees/revenue_header.h"
#include "kit/app_theme.h"
#include "kit/centred_column.h"
#include "kit/empty_state.h"
#include "kit/load_pages.h"
#include "kit/message_bar.h"
#include "kit/progress.h"
#include "kit/search_field.h"
#include "kit/tile_delegate.h"
#include "kit/tile_list_view.h"
#include "kit/tone_menu.h"
#include "members/due_member_order.h"
#include "members/fee_reminder.h"
#include "members/member_profile_screen.h"
#include "members/member_repository.h"
#include "members/quick_collect_sheet.h"
#include "members/void_payment_dialog.h"
#include "printing/print_actions.h"
#include "shell/screen_tabs.h"
#include "shell/screen_title_bar.h"
#include "utils/guard.h"

#include <utility>

namespace {

// Each prefix is given to the guard or the reader and also put before the error in the message
// shown.
const QString kLoadError = QStringLiteral("Error loading fees: ");
const QString kReminderError = QStringLiteral("Could not send the reminder: ");
const QString kOpenError = QStringLiteral("Could not open the member: ");
// Two buttons stacked at the right of a due member.
constexpr int kDueTileHeight = 84;
// One height for the whole history list, as the due list has its own above.
constexpr int kHistoryTileHeight = 80;

} // namespace

// The models are made in the initialiser list because buildContent attaches the lists to them;
// this owns both. The two payment types start at 0.0, so there are totals to show before the first
// read is done.
FeeCollectionScreen::FeeCollectionScreen(QWidget *parent)
    : ScreenScaffold(QStringLiteral("Fee Management"), Options{}, parent)
    , m_todayByType{{paymentTypeText(PaymentType::Joining), 0.0}, {paymentTypeText(PaymentType::Monthly), 0.0}}
    , m_dueModel(new DueListModel(this))
    , m_historyModel(new PaymentHistoryModel(this))
{
    setObjectName(QStringLiteral("feeCollectionScreen"));

    // Made before buildContent, which connects m_tabs to the stack of pages.
    auto *tabs = new ScreenTabs({QStringLiteral("Due (0)"), QStringLiteral("History")});
    m_tabs = tabs->tabBar();
    m_tabs->setObjectName(QStringLiteral("feeTabs"));
    titleBar()->setBottom(tabs);
    QToolButton *cashClose =
        ScreenTitleBar::iconButton(QStringLiteral("receipt_long"), QStringLiteral("Daily cash close"), this);
    cashClose->setObjectName(QStringLiteral("cashCloseButton"));
    connect(cashClose, &QToolButton::clicked, this, &FeeCollectionScreen::showCashClose);
    titleBar()->addActionBeforeSettings(cashClose);
    // A tab change empties the search, the box and the query alike.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] {
        // clear() does not emit textEdited, which is sent for typing alone, so the query has to be
        // emptied by the call after it.
        m_search->clear();
        setSearchQuery(QString());
    });

    m_body = new LoadPages(QStringLiteral("Fees could not be loaded"), body());
    connect(m_body, &LoadPages::retryRequested, this, &ScreenScaffold::reload);
    bodyLayout()->addWidget(m_body, 1);
    m_content = buildContent(m_body);
    m_body->addWidget(m_content);

    // The first read comes last, when the pages and models it works on exist.
    reload();
}

FeeCollectionScreen::~FeeCollectionScreen() = default;

// Builds what LoadPages shows once the data is there. The search box sits above the stack of tab
// pages, so both tabs share it.
QWidget *FeeCollectionScreen::buildContent(QWidget *parent)
{
    auto *content = new QWidget(parent);
    QVBoxLayout *column =
        addCentredColumn(content, QMargins(AppMetrics::kSpaceXl, AppMetrics::kSpaceL, AppMetrics::kSpaceXl, 0));
    column->setSpacing(AppMetrics::kSpaceM);
    // Widgets of the column take the box that carries the layout as parent, not content itself.
    QWidget *columnBox = column->parentWidget();

    m_revenue = new RevenueHeader(columnBox);
    column->addWidget(m_revenue);

    auto *search = new SearchField(columnBox);
    m_search = search;
    m_search->setObjectName(QStringLiteral("feeSearch"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    // Shown while the query is set, which the filter dialog may set too (see refresh).
    m_clearSearch = search->clearAction();
    connect(search, &SearchField::cleared, this, [this] { setSearchQuery(QString()); });
    // textEdited and not textChanged: a change made by code must not run the query a second time.
    connect(m_search, &QLineEdit::textEdited, this, &FeeCollectionScreen::setSearchQuery);
    column->addWidget(m_search);

    m_tabPages = new QStackedWidget(columnBox);
    // The order of these two pages must match the order of the tabs, because the tab's index is
    // passed straight to the stack below.
    m_tabPages->addWidget(buildDuePage(m_tabPages));
    m_tabPages->addWidget(buildHistoryPage(m_tabPages));
    column->addWidget(m_tabPages, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_tabPages, &QStackedWidget::setCurrentIndex);

    // Needs both widgets, so it waits until the due page has been built.
    setTabOrder(m_search, m_dueList);
    return content;
}

// Stacks the list and two empty states in one place; refresh decides which of them is visible.
QWidget *FeeCollectionScreen::buildDuePage(QWidget *parent)
{
    m_duePages = new QStackedWidget(parent);

    m_dueList = new TileListView(m_duePages);
    m_dueList->setObjectName(QStringLiteral("dueList"));
    m_dueList->setAccessibleName(QStringLiteral("Due members"));
    m_dueList->tileDelegate()->setActionOrientation(Qt::Vertical);
    m_dueList->tileDelegate()->setTileHeight(kDueTileHeight);
    m_dueList->setModel(m_dueModel);
    connect(m_dueList, &TileListView::tileClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            openMemberProfile(m_dueModel->memberAt(index.row()));
    });
    connect(m_dueList, &TileListView::actionClicked, this, [this](const QModelIndex &index, int action) {
        if (!index.isValid())
            return;
        // A copy, because a reference into the model would dangle once a reload replaces its
        // members.
        const Member member = m_dueModel->memberAt(index.row());
        if (action == DueListModel::CollectAction)
            showCollectSheet(member);
        else if (action == DueListModel::RemindAction)
            sendReminder(member);
    });
    m_duePages->addWidget(m_dueList);

    m_allClear = new EmptyState(m_duePages);
    m_allClear->setEmoji(QStringLiteral("🎉"));
    m_allClear->setTitle(QStringLiteral("All fees collected!"));
    m_allClear->setMessage(QStringLiteral("No outstanding fees this month."));
    m_duePages->addWidget(m_allClear);

    // For a search that hides all due members, unlike m_allClear, which means that nobody is due.
    m_noMatch = new EmptyState(m_duePages);
    m_noMatch->setIconName(QStringLiteral("search_off"));
    m_noMatch->setTitle(QStringLiteral("No matching due members"));
    m_duePages->addWidget(m_noMatch);
    return m_duePages;
}

// Puts the filter bar above a stack of the list and its empty state. The bar just sends signals;
// the filter itself stays in m_filter, and refresh writes the state back to the bar.
QWidget *FeeCollectionScreen::buildHistoryPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppMetrics::kSpaceS);

    m_filterBar = new HistoryFilterBar(page);
    connect(m_filterBar, &HistoryFilterBar::typeChosen, this, &FeeCollectionScreen::chooseType);
    connect(m_filterBar, &HistoryFilterBar::advancedRequested, this, &FeeCollectionScreen::showAdvancedFilterDialog);
    connect(m_filterBar, &HistoryFilterBar::clearRequested, this, &FeeCollectionScreen::clearFilters);
    column->addWidget(m_filterBar);

    m_historyPages = new QStackedWidget(page);
    m_historyList = new TileListView(m_historyPages);
    m_historyList->setObjectName(QStringLiteral("historyList"));
    m_historyList->setAccessibleName(QStringLiteral("Payment history"));
    m_historyList->tileDelegate()->setTileHeight(kHistoryTileHeight);
    m_historyList->setModel(m_historyModel);
    // A click or a right-click on a payment offers what can be done with it.
    const auto popUp = [this](const QModelIndex &index, const QPoint &at) {
        if (ToneMenu *menu = index.isValid() ? historyRowMenu(index.row()) : nullptr)
            menu->popup(at);
    };
    connect(m_historyList, &TileListView::tileClicked, this, [this, popUp](const QModelIndex &index) {
        // Under the pointer for a click; over the tile when chosen with the keys.
        const QRect tile = m_historyList->visualRect(index);
        // visualRect is in the viewport's coordinates, so the pointer is brought into them before
        // the two are compared.
        const QPoint pointer = m_historyList->viewport()->mapFromGlobal(QCursor::pos());
        popUp(index, m_historyList->viewport()->mapToGlobal(tile.contains(pointer) ? pointer : tile.center()));
    });
    // Without this policy the signal connected next is not emitted.
    m_historyList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_historyList, &QWidget::customContextMenuRequested, this, [this, popUp](const QPoint &at) {
        // Beside the rows indexAt gives an invalid index, so a right-click there does nothing.
        popUp(m_historyList->indexAt(at), m_historyList->viewport()->mapToGlobal(at));
    });
    // The ⋮ of a row that can be voided pops the same menu.
    connect(m_historyList, &TileListView::actionClicked, this, [this](const QModelIndex &index, int action) {
        if (!index.isValid() || action != PaymentHistoryModel::MenuAction)
            return;
        if (ToneMenu *menu = historyRowMenu(index.row()))
            menu->popup(QCursor::pos());
    });
    m_historyPages->addWidget(m_historyList);
    m_noPayments = new EmptyState(m_historyPages);
    m_noPayments->setEmoji(QStringLiteral("💰"));
    m_noPayments->setTitle(QStringLiteral("No payments recorded yet"));
    m_historyPages->addWidget(m_noPayments);
    column->addWidget(m_historyPages, 1);
    return page;
}

// Worked out from the loaded members and the query on each call, not taken from the model.
QList<Member> FeeCollectionScreen::filteredDueMembers() const
{
    return DueMemberOrder::filtered(m_dueMembers, m_filter.search);
}

// Taken from the model, which has the whole filter applied, not just the search.
QList<PaymentHistoryRow> FeeCollectionScreen::filteredPayments() const
{
    return m_historyModel->shownPayments();
}

double FeeCollectionScreen::todayTotal() const
{
    return RevenueHeader::todayTotal(m_todayByType);
}

bool FeeCollectionScreen::isLoading() const
{
    return m_body->isLoading();
}

QWidget *FeeCollectionScreen::shownBody() const
{
    return m_body->currentWidget();
}

QWidget *FeeCollectionScreen::shownDuePage() const
{
    return m_duePages->currentWidget();
}

QWidget *FeeCollectionScreen::shownHistoryPage() const
{
    return m_historyPages->currentWidget();
}

// Makes a new menu for each call, or returns null for a row out of range or an adjustment. The
// caller has to pop it up: the menu deletes itself on closing, and one never shown would stay
// until the screen goes.
ToneMenu *FeeCollectionScreen::historyRowMenu(int row)
{
    if (row < 0 || row >= m_historyModel->rowCount())
        return nullptr;
    const PaymentHistoryRow &payment = m_historyModel->paymentAt(row);
    if (payment.type() == PaymentType::Adjustment)
        return nullptr;
    auto *menu = new ToneMenu(this);
    menu->setObjectName(QStringLiteral("historyRowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The lambda runs after this method has returned, so it takes the id and not the reference.
    const qint64 paymentId = payment.id;
    QAction *print = menu->addToneAction(QStringLiteral("Print Receipt"), QStringLiteral("receipt_long"));
    print->setObjectName(QStringLiteral("printReceiptAction"));
    connect(print, &QAction::triggered, this, [this, paymentId] { PrintActions::previewReceiptOf(this, paymentId); });
    QAction *voidAction =
        menu->addToneAction(QStringLiteral("Void Payment…"), QStringLiteral("block"), AppColors::error());
    voidAction->setObjectName(QStringLiteral("voidPaymentAction"));
    // Greyed out rather than left out, so the menu has the same entries for each payment that gets
    // one.
    voidAction->setEnabled(PaymentHistoryModel::canVoid(payment));
    // Capturing the reference by value copies the row, so the dialog gets this payment even if the
    // list is reset while the menu is open.
    connect(voidAction, &QAction::triggered, this, [this, payment] { openVoidDialog(payment); });
    return menu;
}

// Shows the wait, reads on a worker and comes back with either the data or a failure. Both
// callbacks end in refresh, since the state of m_body takes part in choosing the history page.
void FeeCollectionScreen::load()
{
    m_body->startLoading();
    refresh();
    struct Loaded
    {
        QList<Member> due;
        QMap<QString, double> byType;
        PaymentHistoryModel::Prepared history;
    };
    // All three or none, read on a worker: a failure halfway keeps what was
    // shown, and so does the wait.
    m_reader.start<Loaded>(
        kLoadError,
        [] {
            // Captures nothing and makes its own repositories, so the worker touches no member of
            // the screen.
            Loaded loaded;
            loaded.due = MemberRepository().getDueMembers(true);
            loaded.byType = PaymentRepository().getTodayRevenueByType();
            // The rows are prepared here too, which leaves the callback little more than handing
            // them over.
            loaded.history = PaymentHistoryModel::prepare(PaymentRepository().getPaymentHistory());
            return loaded;
        },
        [this](Loaded &&loaded) {
            // Stored before the models are filled: the lambda for the due list reads m_dueMembers,
            // and refresh counts it for the tab title.
            m_dueMembers = std::move(loaded.due);
            m_todayByType = std::move(loaded.byType);
            m_dueList->keepPlace([this] { m_dueModel->setMembers(m_dueMembers); });
            m_historyList->keepPlace([&] { m_historyModel->setPrepared(std::move(loaded.history)); });
            m_revenue->setTotals(m_todayByType);
            // Before refresh, which asks whether a load is running: an empty history would
            // otherwise keep the list in place of "No payments recorded yet".
            m_body->showLoaded(m_content);
            refresh();
        },
        [this](const QString &failure) {
            m_body->showFailed(failure, kLoadError + failure);
            refresh();
        });
}

// Releases the history's rows when the screen is left inside the application. With no rows held
// there is nothing to let go, and so no reload is asked for either.
void FeeCollectionScreen::hideEvent(QHideEvent *event)
{
    ScreenScaffold::hideEvent(event);
    // A minimised window keeps everything; another screen or a page over
    // this one lets the history go.
    if (event->spontaneous() || m_historyModel->totalCount() == 0)
        return;
    // Stops a running read first, as its result would fill the history again behind the hidden
    // screen.
    m_reader.cancel();
    m_historyModel->setPrepared({});
    // Tells showEvent to read again, which also makes up for a read cancelled above.
    m_historyReleased = true;
}

// exchange reads and clears the flag in one step, so one release leads to one reload. Coming back
// from a minimised window finds it false and reads nothing.
void FeeCollectionScreen::showEvent(QShowEvent *event)
{
    ScreenScaffold::showEvent(event);
    if (std::exchange(m_historyReleased, false))
        reload();
}

// Derives what is visible from the filter, the models and the load state, and changes none of
// them. Call it after any of these has changed.
void FeeCollectionScreen::refresh()
{
    // Counts all due members, so the number does not shrink while searching.
    m_tabs->setTabText(DueTab, QStringLiteral("Due (%1)").arg(m_dueMembers.size()));
    const bool due = m_tabs->currentIndex() == DueTab;
    m_search->setPlaceholderText(due ? QStringLiteral("Search due members by name, roll no, phone...")
                                     : QStringLiteral("Search history by name, roll no, phone..."));
    m_search->setToolTip(m_search->placeholderText() + QStringLiteral(" (Ctrl+F)"));
    m_clearSearch->setVisible(!m_filter.search.isEmpty());

    // totalCount ignores the search and rowCount follows it. Five due members and a search
    // matching none give 5 and 0, which is "no match"; 0 in total is "all collected", whatever the
    // search.
    if (m_dueModel->totalCount() == 0)
        m_duePages->setCurrentWidget(m_allClear);
    else if (m_dueModel->rowCount() == 0)
        m_duePages->setCurrentWidget(m_noMatch);
    else
        m_duePages->setCurrentWidget(m_dueList);

    m_filterBar->setType(m_filter.type);
    m_filterBar->setFiltersActive(m_filter.hasActiveFilters());
    // While the history is read again the list stays, not "no payments".
    const bool history = m_historyModel->rowCount() > 0 || (m_body->hasLoaded() && m_body->isLoading());
    // The cast gives both branches of the conditional one type.
    m_historyPages->setCurrentWidget(history ? static_cast<QWidget *>(m_historyList) : m_noPayments);
}

// Changes the search in a copy and leaves type, dates and amounts as they are.
void FeeCollectionScreen::setSearchQuery(const QString &query)
{
    PaymentFilter filter = m_filter;
    filter.search = query;
    setFilter(filter);
}

// The single way to change m_filter. The due list takes the search text alone; the history takes
// the whole filter.
void FeeCollectionScreen::setFilter(const PaymentFilter &filter)
{
    // Compared before m_filter is overwritten, or it would never differ.
    const bool searchChanged = filter.search != m_filter.search;
    m_filter = filter;
    m_dueModel->setSearchText(m_filter.search);
    m_historyModel->setFilter(m_filter);
    // Another search gives other rows, so both lists start at the top; other changes leave the
    // scrolling to the caller.
    if (searchChanged) {
        m_dueList->scrollToTop();
        m_historyList->scrollToTop();
    }
    refresh();
}

void FeeCollectionScreen::chooseType(const QString &type)
{
    PaymentFilter filter = m_filter;
    filter.type = type;
    setFilter(filter);
    // setFilter scrolls for a new search alone, and a new type changes the history without one.
    m_historyList->scrollToTop();
}

// Clearing the box does not touch the filter by itself; the cleared copy takes effect through
// setFilter.
void FeeCollectionScreen::clearFilters()
{
    m_search->clear();
    PaymentFilter filter = m_filter;
    filter.clearAdvanced();
    setFilter(filter);
}

void FeeCollectionScreen::showAdvancedFilterDialog()
{
    auto *dialog = new AdvancedFilterDialog(m_filter, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog can still be read here: deletion on closing is deferred to the event loop, and
    // accepted is emitted before that.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // The search box keeps what was typed in it; the query is the dialog's.
        setFilter(dialog->appliedFilter());
        m_historyList->scrollToTop();
    });
    // Returns at once, so the result arrives through accepted; after a cancel the filter stays as
    // it was.
    dialog->open();
}

// Reloads after a reminder was sent for a member with an id, so that the list is read anew with
// the reminder counted.
void FeeCollectionScreen::sendReminder(const Member &member)
{
    Guard::guarded(
        kReminderError,
        [&] {
            // Not handed to WhatsApp: a red bar, and the "Remind" button stays.
            if (FeeReminder::send(this, member, Settings::gymName.read()) && member.id)
                reload();
        },
        [this](const QString &error) { MessageBar::showError(this, kReminderError + error); });
}

// Guarded, so an error while the sheet is being set up becomes a message on this screen.
void FeeCollectionScreen::showCollectSheet(const Member &member)
{
    Guard::guarded(
        kOpenError,
        [&] {
            // The sheet reloads the screen after a collection; closed without one, nothing changed.
            auto *sheet = new QuickCollectSheet(member, this, reloader());
            sheet->open();
        },
        [this](const QString &error) { MessageBar::showError(this, kOpenError + error); });
}

void FeeCollectionScreen::openMemberProfile(const Member &member)
{
    if (!member.id)
        return;
    // Copied out, so the page factory below does not hold on to a member that a reload may
    // replace.
    const qint64 id = *member.id;
    Guard::guarded(
        kOpenError, [&] { openPage([id] { return new MemberProfileScreen(id); }); },
        [this](const QString &error) { MessageBar::showError(this, kOpenError + error); });
}

void FeeCollectionScreen::openVoidDialog(const PaymentHistoryRow &row)
{
    // Filled by position, so the values must keep the order of VoidTarget's fields. A payment
    // without a receipt number passes 0.
    const VoidTarget target{row.id, row.memberId, row.receiptNo.value_or(0), row.amount, row.fullName, row.paymentDate};
    VoidPaymentDialog::openFor(target, this, reloader());
}

// open() does not block, so the dialog returned is still showing. It deletes itself on closing;
// the pointer must not be kept beyond that.
CashCloseDialog *FeeCollectionScreen::showCashClose()
{
    auto *dialog = new CashCloseDialog(this);
    dialog->open();
    return dialog;
}

/*
 * Shows the overdue and the soon expiring memberships in a modal panel and lets the user dismiss,
 * restore, remind or open a member. load() reads both lists from the repository, and refresh()
 * derives from them what is visible. Clicks, keys and menu entries on a tile meet in runAction().
 * Dismissing and restoring then go through change(), which writes, reloads the dashboard and loads
 * again, so the tiles follow the database and are not edited in place. m_showDismissed decides
 * both whether dismissed members are kept and whether the sections are shown whole.
 */
#include "dashboard/notification_center_dialog.h"

#include <algorithm>
#include <array>

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "dashboard/alert_list_model.h"
#include "dashboard/alert_section_header.h"
#include "dashboard/alert_tile_delegate.h"
#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/confirm_dialog.h"
#include "kit/dialog_frame.h"
#include "kit/empty_state.h"
#include "kit/load_pages.h"
#include "kit/message_bar.h"
#include "kit/progress.h"
#include "kit/tile_list_view.h"
#include "members/fee_reminder.h"
#include "members/member_pages.h"
#include "shell/screen_title_bar.h"
#include "utils/guard.h"

namespace {

// Works on the already filtered list, so the cut counts the members that can be shown. A shorter
// list comes back whole.
QList<Member> firstOf(const QList<Member> &members, bool all)
{
    return all ? members : members.mid(0, NotificationCenterDialog::kShownPerSection);
}

bool anyNotDismissed(const QList<Member> &members)
{
    return std::any_of(members.cbegin(), members.cend(), [](const Member &m) { return m.alertDismissed == 0; });
}

QPushButton *smallTextButton(const QString &text, const QString &variant, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    // Enter presses the button that has the keyboard focus.
    button->setAutoDefault(true);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyleProperty(button, "variant", variant);
    AppTheme::setStyleProperty(button, "buttonSize", QStringLiteral("small"));
    return button;
}

} // namespace

// The order matters: header and content create the widgets that the Tab order, refresh() and
// load() use. The first load runs inside the constructor, so the lists are already filled, or the
// failure shown, when the dialog opens.
NotificationCenterDialog::NotificationCenterDialog(QWidget *opener, const MemberRepository &repository,
                                                   const QString &gymName, std::function<void()> reloadDashboard)
    : ModalOverlay(opener)
    , m_opener(opener)
    , m_repository(repository)
    , m_gymName(gymName)
    , m_reloadDashboard(std::move(reloadDashboard))
{
    setObjectName(QStringLiteral("notificationCenter"));
    setAccessibleName(tr("Notifications"));
    panel()->setRadius(AppMetrics::kRadiusCard);
    m_header = buildHeader();
    setHeader(m_header);
    setContent(buildContent());
    setContentMargins(QMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceM, AppMetrics::kSpaceL, AppMetrics::kSpaceL));

    // The lists take the keys and keep their current tile in view; the
    // scrolling box around them stays out of the Tab order.
    if (auto *box = panel()->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly))
        box->setFocusPolicy(Qt::NoFocus);
    setTabOrder(m_toggleDismissed, m_dismissAll);
    setTabOrder(m_dismissAll, m_close);
    setTabOrder(m_close, m_dueList);
    setTabOrder(m_dueList, m_expiringList);
    setTabOrder(m_expiringList, m_viewAll);

    refresh();
    load();
}

DialogFrame *NotificationCenterDialog::dismissAllConfirmation() const
{
    return m_confirmation;
}

QWidget *NotificationCenterDialog::buildHeader()
{
    auto *header = new QWidget(panel());
    header->setObjectName(QStringLiteral("notificationHeader"));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(AppMetrics::kSpaceXl, AppMetrics::kSpaceL, AppMetrics::kSpaceM, AppMetrics::kSpaceM);
    row->setSpacing(AppMetrics::kSpaceXs);
    auto *title = new QLabel(tr("🔔 Notifications"), header);
    title->setObjectName(QStringLiteral("notificationTitle"));
    AppTheme::applyTextStyle(title, TextStyle::HeadlineSmall);
    row->addWidget(title, 1);

    m_toggleDismissed = smallTextButton(tr("Show Dismissed"), QStringLiteral("text"), header);
    m_toggleDismissed->setObjectName(QStringLiteral("showDismissedButton"));
    connect(m_toggleDismissed, &QPushButton::clicked, this, &NotificationCenterDialog::toggleShowDismissed);
    row->addWidget(m_toggleDismissed);

    m_dismissAll = smallTextButton(tr("Dismiss All"), QStringLiteral("dangerText"), header);
    m_dismissAll->setObjectName(QStringLiteral("dismissAllButton"));
    connect(m_dismissAll, &QPushButton::clicked, this, &NotificationCenterDialog::confirmDismissAll);
    row->addWidget(m_dismissAll);

    m_close = ScreenTitleBar::iconButton(QStringLiteral("close"), tr("Close"), header);
    m_close->setObjectName(QStringLiteral("closeButton"));
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(m_close);
    column->addLayout(row);

    auto *divider = new QFrame(header);
    divider->setProperty("divider", true);
    column->addWidget(divider);
    return header;
}

// Builds both sections, the empty state and the "View All" button once. Later loads do not create
// widgets again; refresh() fills them and shows or hides them.
QWidget *NotificationCenterDialog::buildContent()
{
    m_pages = new LoadPages(tr("Notifications could not be loaded"), nullptr);
    connect(m_pages, &LoadPages::retryRequested, this, &NotificationCenterDialog::load);
    auto *content = new QWidget(m_pages);
    m_lists = content;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppMetrics::kSpaceXs);

    m_empty = new EmptyState(content);
    m_empty->setObjectName(QStringLiteral("notificationsEmpty"));
    m_empty->setEmoji(QStringLiteral("🎉"));
    m_empty->setTitle(tr("All memberships up to date!"));
    m_empty->setMessage(tr("No pending expiry alerts."));
    column->addWidget(m_empty);

    m_dueHeader = new AlertSectionHeader(tr("🔴 OVERDUE & EXPIRED"), AppColors::error(), content);
    m_dueHeader->setObjectName(QStringLiteral("overdueHeader"));
    column->addWidget(m_dueHeader);
    // The dialog is the parent because a Qt view does not take ownership of its model.
    m_dueModel = new AlertListModel(AlertListModel::Kind::Overdue, this);
    m_dueList = buildList(m_dueModel);
    m_dueList->setObjectName(QStringLiteral("overdueList"));
    m_dueList->setAccessibleName(tr("Overdue and expired memberships"));
    column->addWidget(m_dueList);

    column->addSpacing(AppMetrics::kSpaceM);
    m_expiringHeader = new AlertSectionHeader(tr("⚠️ EXPIRING IN NEXT 7 DAYS"), AppColors::amber(), content);
    m_expiringHeader->setObjectName(QStringLiteral("expiringHeader"));
    column->addWidget(m_expiringHeader);
    m_expiringModel = new AlertListModel(AlertListModel::Kind::Expiring, this);
    m_expiringList = buildList(m_expiringModel);
    m_expiringList->setObjectName(QStringLiteral("expiringList"));
    m_expiringList->setAccessibleName(tr("Memberships expiring in the next 7 days"));
    column->addWidget(m_expiringList);

    m_viewAll = new QPushButton(content);
    m_viewAll->setObjectName(QStringLiteral("viewAllButton"));
    m_viewAll->setAutoDefault(true);
    m_viewAll->setCursor(Qt::PointingHandCursor);
    m_viewAll->setIcon(AppIcons::icon(QStringLiteral("expand_more"), AppColors::accent()));
    AppTheme::setStyleProperty(m_viewAll, "variant", QStringLiteral("text"));
    connect(m_viewAll, &QPushButton::clicked, this, &NotificationCenterDialog::viewAll);
    column->addSpacing(AppMetrics::kSpaceS);
    column->addWidget(m_viewAll, 0, Qt::AlignHCenter);
    m_pages->addWidget(content);
    return m_pages;
}

// The list has no scroll bar of its own: fillList() makes it as high as its rows, and the box
// around both sections does the scrolling.
TileListView *NotificationCenterDialog::buildList(AlertListModel *model)
{
    auto *list = new TileListView;
    list->setTileDelegate(new AlertTileDelegate(list));
    list->setModel(model);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFocusPolicy(Qt::StrongFocus);
    list->setAccessibleDescription(tr("Up and Down choose a member. Enter opens the profile, D dismisses or restores, "
                                      "W sends a WhatsApp reminder, the menu key lists the actions."));
    // Both are watched because key presses go to the list, which has the focus, while mouse
    // presses go to its viewport.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    connect(list, &TileListView::actionClicked, this,
            [this, list](const QModelIndex &index, int action) { runAction(list, index, action); });
    // Must come after setModel(), which gives the view a new selection model; a connection to the
    // earlier one would miss the changes.
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, list](const QModelIndex &current) { keepCurrentVisible(list, current); });
    return list;
}

// Wide windows get a centred panel of fixed width, others one that fills the width up to a small
// margin. The height follows the content and is centred in the room left. With an area 800 high,
// margins of 40 and a content of 500, room is 720 and the panel starts at 40 + 110 = 150, which
// leaves 150 below it too.
QRect NotificationCenterDialog::panelGeometry(const QRect &area) const
{
    int left = area.left() + kNarrowMargin;
    int width = area.width() - 2 * kNarrowMargin;
    if (area.width() > kNarrowWindow) {
        width = kDialogWidth;
        left = area.left() + (area.width() - width) / 2;
    }
    // A very small window would give a zero or negative width. The room below has the same lower
    // limit, which std::clamp also needs, as its upper bound must not lie under its lower one.
    width = std::max(1, width);
    // As tall as its content, up to 40 pixels from the top and the bottom.
    const int room = std::max(1, area.height() - 2 * kVerticalMargin);
    const int height = std::clamp(preferredPanelHeight(width), 1, room);
    return QRect(left, area.top() + kVerticalMargin + (room - height) / 2, width, height);
}

void NotificationCenterDialog::showEvent(QShowEvent *event)
{
    ModalOverlay::showEvent(event);
    focusFirstTile();
}

// Takes the first section that has tiles, overdue before expiring, and falls back to the close
// button when both are empty. A current tile that is already set is kept.
void NotificationCenterDialog::focusFirstTile()
{
    for (TileListView *list : {m_dueList, m_expiringList}) {
        // isHidden() asks whether the list itself was hidden; isVisible() would also be false
        // while a parent is not shown yet.
        if (list->model()->rowCount() > 0 && !list->isHidden()) {
            if (!list->currentIndex().isValid())
                list->setCurrentIndex(list->model()->index(0, 0));
            list->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    m_close->setFocus(Qt::OtherFocusReason);
}

bool NotificationCenterDialog::isLoading() const
{
    return m_pages->isLoading();
}

QWidget *NotificationCenterDialog::spinnerBox() const
{
    return m_pages->spinnerPage();
}

QWidget *NotificationCenterDialog::shownPage() const
{
    return m_pages->currentWidget();
}

// Reads everything anew and then updates the view. The repository work runs inside the guard, and
// the message of a failure is carried out through the local string so that the page can show it.
void NotificationCenterDialog::load()
{
    m_pages->startLoading();
    QString failure;
    const bool loaded = Guard::guarded(
        QStringLiteral("Error loading notifications: "),
        [this] {
            // Both lists whole: the dismissed ones are counted even while hidden.
            QList<Member> due = m_repository.getDueMembers(true);
            // Both reads go into local lists first. If either one throws, m_due, m_expiring and
            // the dismissed count still hold the values of the last good load.
            QList<Member> expiring = m_repository.getExpiringMembers(true);
            const auto dismissed = [](const Member &m) {
                return m.alertDismissed != 0;
            };
            // Counted before the filter below removes them. With 5 due of which 2 are dismissed,
            // and 3 expiring of which 1 is, the count is 3 and the hidden view keeps 3 and 2
            // members.
            m_dismissedCount = static_cast<int>(std::count_if(due.cbegin(), due.cend(), dismissed) +
                                                std::count_if(expiring.cbegin(), expiring.cend(), dismissed));
            if (!m_showDismissed) {
                due.removeIf(dismissed);
                expiring.removeIf(dismissed);
            }
            m_due = std::move(due);
            m_expiring = std::move(expiring);
        },
        [&failure](const QString &error) { failure = error; });
    if (loaded) {
        m_pages->showLoaded(m_lists);
    } else {
        m_pages->showFailed(failure, tr("Could not load the notifications: %1").arg(failure));
        // The lists shown stay as they are; a first failure needs its header to close.
        if (m_pages->hasLoaded())
            return;
    }
    refresh();
}

// Sets each widget's visibility and text from the state of the pages and the lists, so it can be
// called at any time after the widgets exist. Until a load has succeeded the lists are filled with
// nothing.
void NotificationCenterDialog::refresh()
{
    // The header (with its close button) once a load has ended; the lists
    // once one has succeeded.
    const bool ended = !m_pages->isLoading();
    const bool ready = m_pages->hasLoaded();
    // Judged on the filtered lists: it is also true when every alert has been dismissed and the
    // dismissed ones are hidden, the case the dismissed count below tells apart.
    const bool empty = m_due.isEmpty() && m_expiring.isEmpty();
    m_header->setVisible(ended);
    m_empty->setVisible(ready && empty);
    // Members still need attention after "Dismiss All": the empty list says so.
    if (m_dismissedCount > 0) {
        m_empty->setEmoji(QStringLiteral("🔕"));
        m_empty->setTitle(tr("No new alerts · %1 dismissed").arg(m_dismissedCount));
        m_empty->setMessage(tr("Show Dismissed lists them again."));
    } else {
        m_empty->setEmoji(QStringLiteral("🎉"));
        m_empty->setTitle(tr("All memberships up to date!"));
        m_empty->setMessage(tr("No pending expiry alerts."));
    }

    m_toggleDismissed->setText(m_showDismissed ? tr("Hide Dismissed") : tr("Show Dismissed"));
    // While dismissed members are shown, the lists can be full and still hold nothing left to
    // dismiss, so their size would not do as the test.
    m_dismissAll->setVisible(ready && (anyNotDismissed(m_due) || anyNotDismissed(m_expiring)));

    // The header gets the size of the whole section, not the number of tiles shown. If the limit
    // per section were 5, a section of 12 would say 12 above 5 tiles.
    m_dueHeader->setCount(static_cast<int>(m_due.size()));
    m_dueHeader->setVisible(ready && !m_due.isEmpty());
    fillList(m_dueList, m_dueModel, ready ? firstOf(m_due, m_showDismissed) : QList<Member>());
    m_expiringHeader->setCount(static_cast<int>(m_expiring.size()));
    m_expiringHeader->setVisible(ready && !m_expiring.isEmpty());
    fillList(m_expiringList, m_expiringModel, ready ? firstOf(m_expiring, m_showDismissed) : QList<Member>());

    const qsizetype total = m_due.size() + m_expiring.size();
    m_viewAll->setText(tr("View All (") + QString::number(total) + tr(" alerts)"));
    // Needed as soon as one section is cut. With dismissed members shown nothing is cut, because
    // firstOf() then returns the lists whole.
    m_viewAll->setVisible(ready && !m_showDismissed &&
                          (m_due.size() > kShownPerSection || m_expiring.size() > kShownPerSection));
    // Last, because the height of the panel depends on which widgets are visible and on the list
    // heights set above.
    relayout();
}

// Refills one section and sizes it to its rows. The current row number is noted before the model
// changes, since the index itself may not survive the new members.
void NotificationCenterDialog::fillList(TileListView *list, AlertListModel *model, const QList<Member> &members)
{
    // The keyboard stays on the same place in the list when it changes.
    const int row = list->currentIndex().isValid() ? list->currentIndex().row() : -1;
    model->setMembers(members);
    const int rows = model->rowCount();
    // High enough for every tile with its gap, so the list has nothing to scroll by itself. An
    // empty list gets height 0 and is hidden.
    list->setFixedHeight(rows * (list->tileDelegate()->tileHeight() + TileDelegate::kGap));
    list->setVisible(rows > 0);
    // If the last of 5 tiles was current (row 4) and 4 are left, min(4, 3) picks row 3, the new
    // last one. After a dismissal higher up, the next member moves into the same row and becomes
    // current.
    if (row >= 0 && rows > 0)
        list->setCurrentIndex(model->index(std::min(row, rows - 1), 0));
}

void NotificationCenterDialog::toggleShowDismissed()
{
    // Needs a load and not just a refresh: while they are hidden, load() drops the dismissed
    // members from the lists, so they have to be read again.
    m_showDismissed = !m_showDismissed;
    load();
}

void NotificationCenterDialog::viewAll()
{
    // The same flag as "Show Dismissed", so the full view lists the dismissed members too, and
    // "Hide Dismissed" leads back to the short one.
    m_showDismissed = true;
    load();
}

// The common path of the writes: write, then the dashboard, then this dialog's own lists. A failed
// write shows its error and reloads nothing. The dialog may be destroyed while one of these calls
// runs, so the pointer is checked again before members are used after the write and after the
// dashboard reload.
void NotificationCenterDialog::change(const QString &logPrefix, const std::function<void()> &write)
{
    const QPointer<NotificationCenterDialog> self(this);
    const bool written = Guard::guarded(logPrefix, write, [self](const QString &error) {
        if (self)
            MessageBar::showError(self, error);
    });
    if (!written || !self)
        return;
    if (m_reloadDashboard)
        m_reloadDashboard();
    if (self)
        load();
}

void NotificationCenterDialog::dismissMember(qint64 memberId)
{
    change(QStringLiteral("Error dismissing notification: "),
           [this, memberId] { m_repository.dismissNotification(memberId); });
}

void NotificationCenterDialog::restoreMember(qint64 memberId)
{
    change(QStringLiteral("Error restoring notification: "),
           [this, memberId] { m_repository.restoreNotification(memberId); });
}

void NotificationCenterDialog::confirmDismissAll()
{
    // One confirmation at a time; a second click while it is open does nothing.
    if (m_confirmation)
        return;
    auto *confirmation =
        new ConfirmDialog(this, tr("Dismiss All"), tr("Are you sure you want to dismiss all active notifications?"),
                          tr("Dismiss All"), QStringLiteral("danger"));
    confirmation->setObjectName(QStringLiteral("dismissAllConfirmation"));
    // Anything but the red button is a no: Cancel, Esc, a click outside.
    connect(confirmation, &QDialog::finished, this, [self = QPointer<NotificationCenterDialog>(this)](int result) {
        if (self && result == QDialog::Accepted)
            self->dismissAllConfirmed();
    });
    m_confirmation = confirmation;
    confirmation->open();
    // Enter presses the focused button, so starting on Cancel keeps a stray Enter from dismissing
    // everything.
    confirmation->cancelButton()->setFocus(Qt::OtherFocusReason);
}

void NotificationCenterDialog::dismissAllConfirmed()
{
    change(QStringLiteral("Error dismissing all notifications: "), [this] { m_repository.dismissAllNotifications(); });
}

// Does not go through change(): neither the dashboard nor the lists are loaded again after a
// reminder.
void NotificationCenterDialog::sendReminder(const Member &member)
{
    Guard::guarded(
        QStringLiteral("Error sending reminder: "),
        // Marked reminded only once WhatsApp took the link; else a red bar.
        [this, &member] { FeeReminder::send(this, member, m_gymName); },
        [this](const QString &error) { MessageBar::showError(this, error); });
}

// Opener and callback are copied before accept() closes the dialog. The lambda after it uses these
// locals and the id alone, so it does not depend on the dialog still being there.
void NotificationCenterDialog::viewProfile(qint64 memberId)
{
    const QPointer<QWidget> opener = m_opener;
    const std::function<void()> reload = m_reloadDashboard;
    accept();
    Guard::guarded(QStringLiteral("Error opening the profile: "),
                   [&] { MemberPages::openProfile(opener, memberId, reload); });
}

// The single place where an action number becomes a call, shared by tile clicks, keys and the
// menu.
void NotificationCenterDialog::runAction(TileListView *list, const QModelIndex &index, int action)
{
    if (!index.isValid())
        return;
    // A copy, because dismissing or restoring refills the model this member comes from, and
    // sendReminder() takes it by reference.
    const Member member = static_cast<AlertListModel *>(list->model())->memberAt(index.row());
    // The actions address a member by id, so one without an id has none that could run.
    if (!member.id)
        return;
    switch (action) {
    case AlertListModel::DismissAction:
        dismissMember(*member.id);
        break;
    case AlertListModel::RestoreAction:
        restoreMember(*member.id);
        break;
    case AlertListModel::ReminderAction:
        sendReminder(member);
        break;
    case AlertListModel::ProfileAction:
        viewProfile(*member.id);
        break;
    default:
        break;
    }
}

bool NotificationCenterDialog::focusNextPrevChild(bool next)
{
    // Tab and Backtab: the keyboard is in use.
    setFocusVisible(true);
    return ModalOverlay::focusNextPrevChild(next);
}

// Switches the focus mark in both sections together, whichever one has the keyboard. The delegates
// are not widgets and cannot repaint themselves, so each viewport is asked to.
void NotificationCenterDialog::setFocusVisible(bool visible)
{
    if (visible == m_focusVisible)
        return;
    m_focusVisible = visible;
    for (TileListView *list : {m_dueList, m_expiringList}) {
        static_cast<AlertTileDelegate *>(list->tileDelegate())->setFocusVisible(visible);
        list->viewport()->update();
    }
}

// Returns true when the key has been used up; with false, eventFilter() passes it on and the list
// can still move its current tile. After a mouse click the first D merely shows the mark and the
// second one dismisses. Likewise, the first Down shows the mark and the next one moves.
bool NotificationCenterDialog::handleListKey(TileListView *list, QKeyEvent *event)
{
    const QModelIndex current = list->currentIndex();
    if (!current.isValid())
        return false;
    // Tested before the check for modifiers, which would turn it away because of Shift.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        setFocusVisible(true);
        showListMenu(list, list->visualRect(current).center());
        return true;
    }
    // Combinations such as Ctrl+D are left alone. The keypad flag is ignored because Enter on the
    // number pad carries it.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    static constexpr std::array kTileKeys{Qt::Key_Up,     Qt::Key_Down,   Qt::Key_Home,    Qt::Key_End,
                                          Qt::Key_Return, Qt::Key_Enter,  Qt::Key_D,       Qt::Key_W,
                                          Qt::Key_Delete, Qt::Key_PageUp, Qt::Key_PageDown};
    if (!m_focusVisible && std::find(kTileKeys.cbegin(), kTileKeys.cend(), event->key()) != kTileKeys.cend()) {
        // The first key shows which member the keys act on; the next ones act.
        setFocusVisible(true);
        return true;
    }
    const bool dismissed = current.data(AlertListModel::DismissedRole).toBool();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        runAction(list, current, AlertListModel::ProfileAction);
        return true;
    case Qt::Key_D:
        runAction(list, current, dismissed ? AlertListModel::RestoreAction : AlertListModel::DismissAction);
        return true;
    // Unlike D this does not toggle: on a dismissed member the key is used up without any effect.
    case Qt::Key_Delete:
        if (!dismissed)
            runAction(list, current, AlertListModel::DismissAction);
        return true;
    case Qt::Key_W:
        runAction(list, current, AlertListModel::ReminderAction);
        return true;
    default:
        return false;
    }
}

// Takes a position in viewport coordinates and opens the actions of the tile there; between or
// below the tiles there is no menu. The tile becomes the current one, so the keys and the menu
// mean the same member.
void NotificationCenterDialog::showListMenu(TileListView *list, const QPoint &viewportPos)
{
    const QModelIndex index = list->indexAt(viewportPos);
    if (!index.isValid())
        return;
    list->setCurrentIndex(index);
    // popup() does not wait for a choice, and the list can change while the menu is open. A plain
    // index would then be stale; this one follows its row or turns invalid, which is checked
    // before the action runs.
    const QPersistentModelIndex target(index);
    auto *menu = new QMenu(list);
    // The list is the menu's parent, so without this each opened menu would stay in memory as long
    // as the list.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<NotificationCenterDialog> self(this);
    for (const TileAction &action : index.data(TileRoles::Actions).value<TileActions>()) {
        QAction *item = menu->addAction(AppIcons::icon(action.icon, action.color), action.toolTip);
        switch (action.id) {
        case AlertListModel::DismissAction:
        case AlertListModel::RestoreAction:
            // The shortcuts match the keys in handleListKey(). Dismiss and restore share D, which
            // there picks one of them by the state of the member.
            item->setShortcut(QKeySequence(Qt::Key_D));
            break;
        case AlertListModel::ReminderAction:
            item->setShortcut(QKeySequence(Qt::Key_W));
            break;
        case AlertListModel::ProfileAction:
            item->setShortcut(QKeySequence(Qt::Key_Return));
            break;
        default:
            break;
        }
        connect(item, &QAction::triggered, this, [self, list, target, id = action.id] {
            if (self && target.isValid())
                self->runAction(list, target, id);
        });
    }
    menu->popup(list->viewport()->mapToGlobal(viewportPos));
}

// The list does not scroll itself, so this climbs to the nearest scroll area around it and moves
// that one. If there is none, nothing happens.
void NotificationCenterDialog::keepCurrentVisible(TileListView *list, const QModelIndex &index)
{
    if (!index.isValid())
        return;
    for (QWidget *at = list->parentWidget(); at != nullptr; at = at->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(at)) {
            const QRect tile = list->visualRect(index);
            const QPoint centre = list->viewport()->mapTo(area->widget(), tile.center());
            // The point is the middle of the tile, so half its height as margin brings in the
            // whole tile. With a centre at 300 and a height of 80, the range 260 to 340 becomes
            // visible, plus a little space on both sides.
            area->ensureVisible(centre.x(), centre.y(), 0, tile.height() / 2 + AppMetrics::kSpaceS);
            return;
        }
    }
}

bool NotificationCenterDialog::eventFilter(QObject *watched, QEvent *event)
{
    for (TileListView *list : {m_dueList, m_expiringList}) {
        // buildList() installs this filter before its result is stored, so events can arrive while
        // a list pointer is still unset.
        if (list == nullptr || (watched != list && watched != list->viewport()))
            continue;
        if (event->type() == QEvent::KeyPress && watched == list)
            return handleListKey(list, static_cast<QKeyEvent *>(event)) || ModalOverlay::eventFilter(watched, event);
        // The mouse takes over, so the keyboard mark goes. The press is not used up here and still
        // reaches the list through the base class path below.
        if (event->type() == QEvent::MouseButtonPress && watched == list->viewport())
            setFocusVisible(false);
        if (event->type() == QEvent::ContextMenu) {
            auto *menuEvent = static_cast<QContextMenuEvent *>(event);
            if (menuEvent->reason() == QContextMenuEvent::Keyboard)
                setFocusVisible(true);
            // From the keyboard: the current tile; from the mouse: the one under it.
            const QPoint at = menuEvent->reason() == QContextMenuEvent::Keyboard
                                  ? list->visualRect(list->currentIndex()).center()
                                  : list->viewport()->mapFrom(static_cast<QWidget *>(watched), menuEvent->pos());
            // The event may come from the list or its viewport; the mapping above brings both to
            // viewport coordinates. Returning true then stops it, so no second handler answers the
            // same request.
            showListMenu(list, at);
            return true;
        }
    }
    return ModalOverlay::eventFilter(watched, event);
}

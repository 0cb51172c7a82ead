/*
 * Shows the member list with a search field, filter chips and buttons for adding members and
 * printing cards. load() updates the stored statuses, reads the members on a worker and hands the
 * prepared result to m_model, which does the searching, filtering and counting; its countsChanged
 * signal refreshes the chip texts. Search and filter changes remember the current member by id,
 * because row numbers shift. m_loadedOn and the m_midnight timer make the list reload when the day
 * changes, since badges and counts depend on the date.
 */
#include "members/members_screen.h"

#include <algorithm>

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/centred_column.h"
#include "kit/chip.h"
#include "kit/load_pages.h"
#include "kit/progress.h"
#include "kit/search_field.h"
#include "kit/tile_list_view.h"
#include "members/add_member_screen.h"
#include "members/member_profile_screen.h"
#include "members/member_repository.h"
#include "printing/print_actions.h"
#include "utils/clock.h"
#include "utils/guard.h"
#include "utils/log.h"

namespace {

const QString kLoadError = QStringLiteral("Error loading members: ");
const QString kSweepError = QStringLiteral("Status sweep failed: ");

using Filter = MemberListModel::Filter;

// The order of the chips on screen. Each chip's slot in m_chips comes from its enum value instead,
// so the values must run from 0 to kFilterCount - 1, or at() throws.
constexpr std::array<Filter, MemberListModel::kFilterCount> kFilters{
    Filter::All, Filter::Active, Filter::Expired, Filter::Inactive, Filter::Expiring,
};

QString chipLabel(Filter filter)
{
    switch (filter) {
    case Filter::All:
        return QStringLiteral("All");
    case Filter::Active:
        return QStringLiteral("Active");
    case Filter::Expired:
        return QStringLiteral("Expired");
    case Filter::Inactive:
        return QStringLiteral("Inactive");
    case Filter::Expiring:
        return QStringLiteral("Expiring");
    }
    return {};
}

QWidget *createMemberPage(qint64 memberId)
{
    return new MemberProfileScreen(memberId);
}

} // namespace

// The content is built before reload(), because load() uses m_pages and the list at once.
MembersScreen::MembersScreen(QWidget *parent)
    : ScreenScaffold(QStringLiteral("Members"), Options{}, parent)
    , m_model(new MemberListModel(this))
    , m_midnight(new QTimer(this))
{
    setObjectName(QStringLiteral("membersScreen"));
    buildContent();

    m_midnight->setSingleShot(true);
    connect(m_midnight, &QTimer::timeout, this, [this] {
        // Hidden, the list loads when it shows again.
        if (isVisible())
            reloadIfDayChanged();
        // The timer fires once per start, so it is set again here even when nothing was reloaded.
        // After a reload this merely restarts it.
        scheduleMidnight();
    });

    auto *add = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    connect(add, &QShortcut::activated, this, &MembersScreen::openAddMember);

    reload();
}

Chip *MembersScreen::chip(MemberListModel::Filter filter) const
{
    return m_chips.at(static_cast<std::size_t>(filter));
}

void MembersScreen::buildContent()
{
    m_pages = new LoadPages(QStringLiteral("Members could not be loaded"), body());
    connect(m_pages, &LoadPages::retryRequested, this, &ScreenScaffold::reload);
    bodyLayout()->addWidget(m_pages, 1);

    m_content = new QWidget(m_pages);
    QVBoxLayout *column = addCentredColumn(
        m_content, QMargins(AppMetrics::kSpaceXl, AppMetrics::kSpaceL, AppMetrics::kSpaceXl, AppMetrics::kSpaceL));
    column->setSpacing(AppMetrics::kSpaceM);
    QWidget *columnBox = column->parentWidget();
    m_pages->addWidget(m_content);

    m_search = new SearchField(columnBox);
    m_search->setObjectName(QStringLiteral("memberSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search by name, phone, or roll no\u2026"));
    m_search->setAccessibleName(QStringLiteral("Search members"));
    m_search->setToolTip(QStringLiteral("Search by name, phone, or roll no (Ctrl+F)"));
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Taken before the search text changes, while the row still belongs to this member. If the
        // member still matches, it becomes current again at its new row; a negative row means it
        // was filtered out.
        const std::optional<qint64> current = currentMemberId();
        m_model->setSearchText(text);
        m_list->scrollToTop();
        if (current) {
            if (const int row = m_model->rowOf(*current); row >= 0)
                m_list->setCurrentIndex(m_model->index(row));
        }
    });
    // Lets eventFilter() see the field's keys first, for moving from the search into the list.
    m_search->installEventFilter(this);
    column->addWidget(m_search);

    auto *chipScroll = new QScrollArea(columnBox);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(AppMetrics::kChipHeight + AppMetrics::kSpaceM);
    auto *chipRow = new QWidget(chipScroll);
    auto *chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(AppMetrics::kSpaceS);
    m_chipGroup = new QButtonGroup(this);
    m_chipGroup->setExclusive(true);
    for (const Filter filter : kFilters) {
        auto *chip = new Chip(chipLabel(filter), chipRow);
        chip->setObjectName(QStringLiteral("chip_") + MemberListModel::filterKey(filter));
        chips->addWidget(chip);
        m_chipGroup->addButton(chip, static_cast<int>(filter));
        m_chips.at(static_cast<std::size_t>(filter)) = chip;
    }
    chips->addStretch(1);
    chipScroll->setWidget(chipRow);
    chip(Filter::All)->setChecked(true);
    // idClicked comes from user clicks only, so the setChecked() call in chooseFilter() does not
    // lead back here.
    connect(m_chipGroup, &QButtonGroup::idClicked, this, [this](int id) { chooseFilter(static_cast<Filter>(id)); });
    column->addWidget(chipScroll);

    m_list = new TileListView(columnBox);
    m_list->setObjectName(QStringLiteral("memberList"));
    m_list->setAccessibleName(QStringLiteral("Members"));
    m_list->setEmptyText(QStringLiteral("No members found."));
    m_list->setModel(m_model);
    connect(m_list, &TileListView::tileClicked, this, [this](const QModelIndex &index) { openMemberAt(index.row()); });
    column->addWidget(m_list, 1);
    connect(m_model, &MemberListModel::countsChanged, this, &MembersScreen::updateChips);
    // Called once by hand, so the chips carry counts before the first load has finished.
    updateChips();

    // Below the list rather than over it, so it never hides the last tile.
    m_add = new QPushButton(QStringLiteral("Add Member"), columnBox);
    m_add->setObjectName(QStringLiteral("addMemberButton"));
    m_add->setIcon(AppIcons::icon(QStringLiteral("person_add"), AppColors::onAccent()));
    m_add->setToolTip(QStringLiteral("Register a new member (Ctrl+N)"));
    m_add->setCursor(Qt::PointingHandCursor);
    connect(m_add, &QPushButton::clicked, this, &MembersScreen::openAddMember);
    m_printCards = new QPushButton(QStringLiteral("Print Cards\u2026"), columnBox);
    m_printCards->setObjectName(QStringLiteral("printCardsButton"));
    m_printCards->setProperty("variant", QStringLiteral("outlined"));
    m_printCards->setIcon(AppIcons::icon(QStringLiteral("badge"), AppColors::accent()));
    m_printCards->setToolTip(QStringLiteral("Print the member cards of the members shown"));
    m_printCards->setCursor(Qt::PointingHandCursor);
    // The ids are collected at the click, so the cards follow the search and filter in force at
    // that moment.
    connect(m_printCards, &QPushButton::clicked, this,
            [this] { PrintActions::previewCardsOf(this, shownMemberIds()); });
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(AppMetrics::kSpaceS);
    buttons->addStretch(1);
    buttons->addWidget(m_printCards);
    buttons->addWidget(m_add);
    column->addLayout(buttons);

    // Qt builds the Tab order from pairs, so each call starts from the widget where the last one
    // ended: search, chips, list, then the two buttons.
    setTabOrder(m_search, chip(Filter::All));
    for (std::size_t i = 1; i < m_chips.size(); ++i)
        setTabOrder(m_chips.at(i - 1), m_chips.at(i));
    setTabOrder(m_chips.back(), m_list);
    setTabOrder(m_list, m_printCards);
    setTabOrder(m_printCards, m_add);
}

// Goes by the model's rows, so the ids come in list order and leave out members hidden by the
// search or filter.
QList<qint64> MembersScreen::shownMemberIds() const
{
    QList<qint64> shown;
    shown.reserve(m_model->rowCount());
    for (int row = 0; row < m_model->rowCount(); ++row)
        shown.append(m_model->memberIdAt(row));
    return shown;
}

bool MembersScreen::isLoading() const
{
    return m_pages->isLoading();
}

QWidget *MembersScreen::shownPage() const
{
    return m_pages->currentWidget();
}

// Catches a day change that passed while the screen was hidden, when the timer does not reload.
void MembersScreen::showEvent(QShowEvent *event)
{
    ScreenScaffold::showEvent(event);
    reloadIfDayChanged();
}

void MembersScreen::reloadIfDayChanged()
{
    // The date is invalid until the first load has started, and then there is nothing to renew.
    if (m_loadedOn.isValid() && m_loadedOn != Clock::today())
        reload();
}

// At 23:59:30 the wait is 30,000 ms plus 1,000, so 31,000. The upper limit of a day and a second
// keeps the value within int; if a longer day makes the timer fire early, the date has not changed
// and it is simply set again.
void MembersScreen::scheduleMidnight()
{
    const QDateTime now = Clock::now();
    const QDateTime midnight = now.date().addDays(1).startOfDay();
    // A second past midnight, so the new day has begun when it fires.
    const qint64 wait = std::max<qint64>(now.msecsTo(midnight), 0) + 1000;
    m_midnight->start(static_cast<int>(std::min<qint64>(wait, 24LL * 60 * 60 * 1000 + 1000)));
}

void MembersScreen::load()
{
    // Noted before the read starts, so if midnight passes during the read, the next check sees an
    // older date and loads again.
    m_loadedOn = Clock::today();
    scheduleMidnight();
    m_pages->startLoading();
    // Read on a worker while the list shown stays. The statuses first, so
    // every badge and count is current. A sweep that cannot write (a
    // read-only data folder, say) is logged, and the members are still read
    // and shown as they are stored.
    m_reader.start<MemberListModel::Prepared>(
        kLoadError,
        [] {
            Guard::guarded(kSweepError, [] { MemberRepository().updateStatuses(); });
            // The list is also prepared on the worker, which leaves only the handover to the model
            // for the user interface thread.
            return MemberListModel::prepare(MemberRepository().getAllMembers());
        },
        [this](MemberListModel::Prepared &&members) {
            // The swap runs inside keepPlace(), with the member id as the key, because the same
            // row may hold another member after the load.
            m_list->keepPlace([&] { m_model->setPrepared(std::move(members)); }, MemberListModel::MemberIdRole);
            m_pages->showLoaded(m_content);
        },
        [this](const QString &failure) {
            m_pages->showFailed(failure, tr("Could not load the members: %1").arg(failure));
        });
}

// Gives texts such as "Active (12)", with the count taken from the model.
void MembersScreen::updateChips()
{
    for (const Filter filter : kFilters)
        chip(filter)->setText(QStringLiteral("%1 (%2)").arg(chipLabel(filter)).arg(m_model->count(filter)));
}

void MembersScreen::chooseFilter(MemberListModel::Filter filter)
{
    // Already so after a click on the chip, but needed when the filter is chosen from code.
    chip(filter)->setChecked(true);
    const std::optional<qint64> current = currentMemberId();
    m_model->setFilter(filter);
    m_list->scrollToTop();
    if (current) {
        if (const int row = m_model->rowOf(*current); row >= 0)
            m_list->setCurrentIndex(m_model->index(row));
    }
}

// Returns nullopt when no row is current, so callers have nothing to restore.
std::optional<qint64> MembersScreen::currentMemberId() const
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return m_model->memberIdAt(current.row());
}

void MembersScreen::openAddMember()
{
    openPage([] { return new AddMemberScreen; });
}

void MembersScreen::openMemberAt(int row)
{
    // Ignores a row outside the list, such as the -1 of an invalid index.
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_list->setCurrentIndex(m_model->index(row));
    // The id is read now and stored in the function, so the page opens for this member even if the
    // rows change before it runs.
    openPage([id = m_model->memberIdAt(row)] { return createMemberPage(id); });
}

// Down, Return and Enter in the search field move the focus to the list. The first row is made
// current only if none is, and returning true keeps the key from the field. With no results the
// key is handled as usual.
bool MembersScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool toList = key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (toList && m_model->rowCount() > 0) {
            // From the search straight into the results.
            if (!m_list->currentIndex().isValid())
                m_list->setCurrentIndex(m_model->index(0));
            m_list->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return ScreenScaffold::eventFilter(watched, event);
}

/*
 * Builds the home page once, then refills it on each load. A load reads everything into a
 * DashboardData on a worker, and showData hands that to the title bar, the numbers, the bell and
 * the check-ins before the page is shown. The last data is kept in m_data, from which the
 * first-run guide and the notification center take what they need later. Clicks and the shortcut
 * lead to other pages, tabs or the dialog, mostly inside Guard::guarded so that a failure is
 * reported under its own prefix.
 */
#include "dashboard/dashboard_screen.h"

#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "backup/auto_backup_service.h"
#include "dashboard/first_run_guide.h"
#include "dashboard/notification_bell.h"
#include "dashboard/notification_center_dialog.h"
#include "dashboard/quick_action_button.h"
#include "dashboard/quick_actions.h"
#include "dashboard/stats_row.h"
#include "dashboard/today_checkins.h"
#include "database/settings.h"
#include "kit/app_theme.h"
#include "kit/centred_column.h"
#include "kit/load_pages.h"
#include "kit/progress.h"
#include "members/member_pages.h"
#include "settings/settings_categories.h"
#include "shell/main_nav.h"
#include "shell/screen_title_bar.h"
#include "shell/settings_page.h"
#include "utils/guard.h"

// A default DashboardData lends its gym name as the title until the first load brings the stored
// one.
DashboardScreen::DashboardScreen(int selectedIndex, QWidget *parent)
    : ScreenScaffold(DashboardData().gymName, Options{}, parent)
    , m_selectedIndex(selectedIndex)
{
    setObjectName(QStringLiteral("dashboardScreen"));

    m_bell = new NotificationBell;
    titleBar()->addActionBeforeSettings(m_bell);
    setTabOrder(titleBar()->refreshButton(), m_bell);
    connect(m_bell, &QToolButton::clicked, this, &DashboardScreen::showNotificationCenter);

    m_pages = new LoadPages(tr("The dashboard could not be loaded"), body());
    connect(m_pages, &LoadPages::retryRequested, this, &ScreenScaffold::reload);
    bodyLayout()->addWidget(m_pages, 1);

    m_scroll = new QScrollArea(m_pages);
    m_scroll->setObjectName(QStringLiteral("dashboardScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    QVBoxLayout *content = addCentredColumn(page);
    QWidget *column = content->parentWidget();
    content->setContentsMargins(AppMetrics::kSpaceXl, AppMetrics::kSpaceXl, AppMetrics::kSpaceXl, AppMetrics::kSpaceXl);
    content->setSpacing(AppMetrics::kSpaceXl);
    m_guide = new FirstRunGuide(column);
    // Hidden until a load has read the steps, so the guide does not flash up for an owner who is
    // done with it.
    m_guide->hide();
    connect(m_guide, &FirstRunGuide::stepChosen, this, &DashboardScreen::chooseFirstRunStep);
    connect(m_guide, &FirstRunGuide::dismissRequested, this, &DashboardScreen::dismissFirstRunGuide);
    connect(m_guide, &FirstRunGuide::importRequested, this, [this] {
        Guard::guarded(QStringLiteral("Error opening the member import: "), [this] {
            openPage([] { return SettingsCategories::createPage(SettingsCategories::ImportMembers, false); }, true);
        });
    });
    content->addWidget(m_guide);
    m_stats = new StatsRow(column);
    m_actions = new QuickActions(column);
    m_checkins = new TodayCheckins(column);
    content->addWidget(m_stats);
    content->addWidget(m_actions);
    content->addWidget(m_checkins);
    content->addStretch(1);
    m_scroll->setWidget(page);
    // Must follow setWidget(), which switches the page's background filling on; done earlier, this
    // would be undone.
    page->setAutoFillBackground(false);
    // Last in the Tab order: with the focus, the keys scroll today's check-ins.
    setTabOrder(m_actions->reportsButton(), m_scroll);
    m_pages->addWidget(m_scroll);

    connect(m_actions, &QuickActions::addMemberClicked, this, &DashboardScreen::openAddMember);
    connect(m_actions, &QuickActions::tabRequested, this, [this](int index) {
        if (MainNav *nav = MainNav::of(this))
            nav->setTab(index);
    });
    // Only while the dashboard is the screen on show in the active window.
    auto *addMember = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    addMember->setContext(Qt::WindowShortcut);
    connect(addMember, &QShortcut::activated, this, &DashboardScreen::openAddMember);

    // Both come last because they need the widgets built above: updateGrids() uses the stats and
    // the actions without a null check.
    updateGrids();
    reload();
}

NotificationCenterDialog *DashboardScreen::notificationCenter() const
{
    return m_center;
}

// Only a change to 0 from elsewhere reloads: 2 to 0 does, while 0 to 0 and 0 to 2 do not. The
// index is stored before the reload, so selectedIndex() is already right while it runs.
void DashboardScreen::setSelectedIndex(int index)
{
    const int previous = m_selectedIndex;
    m_selectedIndex = index;
    if (index == 0 && previous != 0)
        reload();
}

bool DashboardScreen::isLoading() const
{
    return m_pages->isLoading();
}

QWidget *DashboardScreen::shownPage() const
{
    return m_pages->currentWidget();
}

void DashboardScreen::load()
{
    m_pages->startLoading();
    const QString logPrefix = QStringLiteral("Error loading dashboard: ");
    const auto failed = [this](const QString &failure) {
        // Zeros would say the gym is empty: a first failure shows why
        // instead, a later one keeps what the last load showed.
        m_pages->showFailed(failure, tr("Could not load the dashboard: %1").arg(failure));
    };
    // The sweep and the numbers are read on a worker; the numbers shown stay
    // until the new ones are in.
    m_reader.start<DashboardData>(
        logPrefix, [members = m_members, payments = m_payments] { return DashboardData::load(members, payments); },
        [this, logPrefix, failed](DashboardData &&data) {
            // An error thrown while the numbers are being shown takes the same path as a failed
            // read, so the pages do not stay in their loading state.
            Guard::guarded(
                logPrefix, [this, &data] { showData(data); }, failed);
        },
        failed);
}

void DashboardScreen::showData(const DashboardData &data)
{
    // Stored first, since showFirstRunGuide() reads the member total from m_data. The page is
    // switched in last, once every part holds its new values.
    m_data = data;
    titleBar()->setTitle(data.gymName);
    m_stats->setValues(data.stats, data.todayRevenue);
    m_bell->setCount(data.attentionCount());
    m_checkins->setMembers(data.todayCheckins);
    showFirstRunGuide();
    m_pages->showLoaded(m_scroll);
}

// Reads the steps afresh each time. If that reading fails, shown is still false and the guide
// stays hidden. The first time the guide shows, setupGuideStarted is written, and later calls find
// it set and skip the write.
void DashboardScreen::showFirstRunGuide()
{
    bool shown = false;
    Guard::guarded(QStringLiteral("Error reading the first-run steps: "), [this, &shown] {
        const FirstRunSteps steps = FirstRunSteps::read();
        shown = steps.shows(m_data.stats.total);
        if (shown && !steps.started)
            Settings::setupGuideStarted.write(true);
        m_guide->setSteps(steps);
    });
    m_guide->setVisible(shown);
}

void DashboardScreen::chooseFirstRunStep(int step)
{
    Guard::guarded(QStringLiteral("Error opening a first-run step: "), [this, step] {
        switch (step) {
        case FirstRunSteps::NameGym:
            openPage([] { return SettingsCategories::createPage(SettingsCategories::GymProfile, false); }, true);
            break;
        case FirstRunSteps::CheckPackages:
            Settings::setupPackagesChecked.write(true);
            if (MainNav *nav = MainNav::of(this))
                nav->setTab(2); // Packages
            // Changing the tab does not reread the steps, so the guide is refreshed here to take
            // in the setting just written.
            showFirstRunGuide();
            break;
        case FirstRunSteps::ChooseBackup:
            // The page opens with automatic backups on, once a day; the
            // folder is the owner's choice there.
            if (Settings::autoBackupPath.read().trimmed().isEmpty()) {
                // Reached only while no backup folder is set, so an interval chosen along with a
                // folder is not overwritten. The settings are written before start() so that the
                // service finds them in place.
                Settings::autoBackupEnabled.write(true);
                Settings::autoBackupIntervalHours.write(24);
                AutoBackupService::instance().start();
            }
            openPage([] { return SettingsCategories::createPage(SettingsCategories::Backup, false); }, true);
            break;
        default:
            break;
        }
    });
}

// The guide goes only once the choice is stored; hidden after a failed write, it would come back
// at the next load.
void DashboardScreen::dismissFirstRunGuide()
{
    const bool written = Guard::guarded(QStringLiteral("Error dismissing the first-run steps: "),
                                        [] { Settings::setupGuideDismissed.write(true); });
    if (written)
        m_guide->hide();
}

void DashboardScreen::showNotificationCenter()
{
    Guard::guarded(QStringLiteral("Error opening notifications: "), [this] {
        // m_center is a QPointer and the dialog deletes itself on close, so the pointer is null
        // again by then. A second click on the bell while the dialog is open does nothing.
        if (m_center)
            return;
        auto *center = new NotificationCenterDialog(this, m_members, m_data.gymName, reloader());
        center->setAttribute(Qt::WA_DeleteOnClose);
        m_center = center;
        // open() returns at once, unlike exec(), so the dialog has to live on the heap, and its
        // changes come back through the reloader.
        center->open();
    });
}

void DashboardScreen::openAddMember()
{
    Guard::guarded(QStringLiteral("Error opening the member form: "),
                   [this] { MemberPages::openAddMember(this, reloader()); });
}

void DashboardScreen::resizeEvent(QResizeEvent *event)
{
    ScreenScaffold::resizeEvent(event);
    updateGrids();
}

// Until the screen is placed in its window, window() is the screen itself, so the width measured
// in the constructor may not hold; it is measured again on show.
void DashboardScreen::showEvent(QShowEvent *event)
{
    ScreenScaffold::showEvent(event);
    updateGrids();
}

// Goes by the width of the whole window and not of this screen: at 720 both grids are four across,
// at 719 neither is.
void DashboardScreen::updateGrids()
{
    const bool fourAcross = window()->width() >= kFourAcrossMinWidth;
    m_stats->setFourAcross(fourAcross);
    m_actions->setFourAcross(fourAcross);
}

/*
 * Frames a stack of screens with a sidebar or a bottom bar, depending on the window's width. A
 * click on the bar reaches setTab(), which stores the index and calls showSelected(); that asks
 * screen() for the widget, creating it on first use, and updates the bar. A change of width goes
 * through buildIfNeeded() to build(), which replaces the bar and ends in showSelected() too.
 * m_selected holds the user's choice, while shownIndex() gives what the present layout can show.
 */
#include "shell/main_nav.h"

#include "kit/app_theme.h"
#include "kit/message_bar.h"
#include "shell/nav_bars.h"
#include "shell/page_stack.h"
#include "shell/screen_scaffold.h"

#include <QBoxLayout>
#include <QStackedWidget>

namespace {
struct Destination
{
    const char *icon;
    const char *sidebarLabel;
    const char *bottomLabel;
};

// The position in this table is the screen index. Settings has no bottom label because the narrow
// bar stops after kBottomBarCount entries and does not read it.
constexpr std::array<Destination, MainNav::kScreenCount> kDestinations{{
    {"dashboard", "Dashboard", "Home"},
    {"people", "Members", "Members"},
    {"inventory_2", "Packages", "Packages"},
    {"how_to_reg", "Attendance", "Attend."},
    {"payments", "Fee Collection", "Fees"},
    {"bar_chart", "Reports", "Reports"},
    {"settings", "Settings", nullptr},
}};

QList<NavDestination> destinations(bool wide)
{
    QList<NavDestination> result;
    const int count = wide ? MainNav::kScreenCount : MainNav::kBottomBarCount;
    for (int index = 0; index < count; ++index) {
        const Destination &d = kDestinations.at(static_cast<std::size_t>(index));
        result.append({index, QString::fromLatin1(d.icon), QString::fromLatin1(wide ? d.sidebarLabel : d.bottomLabel)});
    }
    return result;
}
} // namespace

MainNav::MainNav(ScreenFactory factory, QWidget *parent)
    : QWidget(parent)
    , m_factory(std::move(factory))
{
    setObjectName(QStringLiteral("mainNav"));
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_stack = new QStackedWidget(this);
    m_layout->addWidget(m_stack, 1);
    buildIfNeeded();
}

MainNav::~MainNav() = default;

MainNav *MainNav::of(const QWidget *widget)
{
    for (const QWidget *at = widget; at != nullptr; at = at->parentWidget()) {
        if (auto *nav = qobject_cast<MainNav *>(const_cast<QWidget *>(at)))
            return nav;
    }
    return nullptr;
}

void MainNav::openSettingsPage(ScreenScaffold *requester)
{
    // This page is a separate object from the Settings tab: it has no slot in m_screens, so
    // reloadAllScreens() does not reach it.
    const auto makePage = [this] {
        return m_factory(kSettingsIndex, nullptr);
    };
    // With a requester the page opens through it; otherwise the page stack around the shell takes
    // it, and without such a stack nothing opens.
    if (requester != nullptr)
        requester->openPage(makePage);
    else if (PageStack *stack = PageStack::of(this))
        stack->push(makePage());
}

void MainNav::openSettings(ScreenScaffold *requester)
{
    if (isWide())
        setTab(kSettingsIndex);
    else
        openSettingsPage(requester != nullptr ? requester : shownScreen());
}

int MainNav::shownIndex() const
{
    // Settings chosen while wide (6) shows as Dashboard (0) once the window is narrow. m_selected
    // stays 6, so widening the window brings Settings back.
    if (!isWide() && m_selected >= kBottomBarCount)
        return kDashboardIndex;
    return m_selected;
}

ScreenScaffold *MainNav::screen(int index)
{
    if (index < 0 || index >= kScreenCount || (!isWide() && index >= kBottomBarCount))
        return nullptr;
    // The slot is a QPointer: if a screen is destroyed elsewhere it turns null, and the next ask
    // builds a new one.
    QPointer<ScreenScaffold> &slot = m_screens.at(static_cast<std::size_t>(index));
    if (!slot) {
        // Not before it is needed: building and loading all seven would hold
        // up the shell's first frame.
        // Created inside the stack, so each screen knows its window from the start.
        slot = m_factory(index, m_stack);
        slot->setSelectedIndex(shownIndex());
        ScreenScaffold *created = slot;
        connect(created, &ScreenScaffold::settingsRequested, this, [this, created] { openSettings(created); });
        m_stack->addWidget(slot);
    }
    return slot;
}

ScreenScaffold *MainNav::shownScreen()
{
    return screen(shownIndex());
}

bool MainNav::handleBack()
{
    // Tests the shown index, not the selected one: with Settings selected in a narrow window the
    // Dashboard is already in view, so back is not handled.
    if (isWide() || shownIndex() == kDashboardIndex)
        return false;
    setTab(kDashboardIndex);
    return true;
}

void MainNav::reloadAllScreens()
{
    for (ScreenScaffold *screen : m_screens) {
        if (screen != nullptr)
            screen->reload();
    }
}

void MainNav::setTab(int index)
{
    // Choosing the current tab again changes nothing, so it neither clears a message nor emits the
    // signal.
    if (index < 0 || index >= kScreenCount || index == m_selected)
        return;
    m_selected = index;
    // A message about the screen being left must not stand over the next one.
    if (MessageBar *bar = MessageBar::forWindow(this))
        bar->clear();
    showSelected();
    emit selectedIndexChanged(index);
}

void MainNav::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    buildIfNeeded();
}

void MainNav::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    buildIfNeeded();
}

void MainNav::buildIfNeeded()
{
    // Measures the top-level window, not this widget. m_wide has no value at first and so differs
    // from both true and false, which makes the first call build a bar.
    const bool wide = AppTheme::isWide(window()->width());
    if (m_wide != wide)
        build(wide);
}

void MainNav::build(bool wide)
{
    // Set first, because shownIndex() and screen(), called further down through showSelected(),
    // read the layout from it.
    m_wide = wide;
    // Only the bar changes: the screens stay in the stack with their state.
    delete m_sidebar;
    // Deleting a bar also takes it out of the layout. On the first build both pointers are null
    // and the deletes do nothing.
    delete m_bottomBar;
    m_sidebar = nullptr;
    m_bottomBar = nullptr;
    NavBar *bar = nullptr;
    if (wide) {
        m_layout->setDirection(QBoxLayout::LeftToRight);
        m_sidebar = new Sidebar(destinations(true), this);
        // The sidebar goes before the stack, at the left; the bottom bar is appended after it,
        // below.
        m_layout->insertWidget(0, m_sidebar);
        bar = m_sidebar;
    } else {
        m_layout->setDirection(QBoxLayout::TopToBottom);
        m_bottomBar = new BottomNavBar(destinations(false), this);
        m_layout->addWidget(m_bottomBar);
        bar = m_bottomBar;
    }
    connect(bar, &NavBar::indexClicked, this, &MainNav::setTab);
    if (isVisible())
        bar->show(); // at once, not on the layout's next turn

    // Hidden screens get no resize; their title bars follow the new side too.
    for (ScreenScaffold *kept : m_screens) {
        if (kept != nullptr)
            kept->updateForWidth();
    }
    showSelected();
    emit layoutBuilt(wide);
}

void MainNav::showSelected()
{
    const int shown = shownIndex();
    if (ScreenScaffold *current = screen(shown))
        m_stack->setCurrentWidget(current);
    // At most one of the two bars exists. The sidebar can mark Settings, so it gets the real
    // selection; the bottom bar has no such entry and gets the shown index.
    if (m_sidebar != nullptr)
        m_sidebar->setSelectedIndex(m_selected);
    if (m_bottomBar != nullptr)
        m_bottomBar->setSelectedIndex(shown);
    // Only a dashboard that exists: one created now starts with this index.
    if (ScreenScaffold *home = m_screens.at(kDashboardIndex))
        home->setSelectedIndex(shown);
}

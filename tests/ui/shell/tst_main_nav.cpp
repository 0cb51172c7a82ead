// The navigation shell: setTab, the two layouts and the screens kept when a
// resize crosses 900 pixels, the narrow back action, the dashboard's reload
// on return, the settings button in both layouts and the desktop keys.

#include "backup/auto_backup_service.h"
#include "dashboard/dashboard_screen.h"
#include "kit/app_theme.h"
#include "kit/message_bar.h"
#include "navigation/main_screens.h"
#include "settings/settings_screen.h"
#include "shell/app_startup.h"
#include "shell/main_nav.h"
#include "shell/nav_bars.h"
#include "shell/page_stack.h"
#include "shell/screen_scaffold.h"
#include "shell/screen_title_bar.h"
#include "shell/travik_app.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <memory>

namespace {
// Kept in tab order, so position n holds the object name expected of the screen at index n. The
// size comes from kScreenCount: a name too many fails to compile, while one too few leaves an
// empty string at the end, which shows up only when the comparison for that tab fails.
const std::array<QString, MainNav::kScreenCount> kScreenNames{
    QStringLiteral("dashboardScreen"),  QStringLiteral("membersScreen"),       QStringLiteral("packagesScreen"),
    QStringLiteral("attendanceScreen"), QStringLiteral("feeCollectionScreen"), QStringLiteral("reportsScreen"),
    QStringLiteral("settingsScreen"),
};
} // namespace

// Qt Test runs init and cleanup around each data row as well as each plain test, so every row
// starts its own window and no selection or reload count carries over from the row before. The
// tests drive one shell by index, key or click and then read selectedIndex, shownIndex and the
// screens' reload counts.
class TestMainNav final : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it creates the application object, so it suits only setup that
    // needs no QApplication yet. It must stay public and static to be found.
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void setTabShowsTheScreen_data();
    void setTabShowsTheScreen();
    void aMessageAboutTheScreenLeftGoesWithIt();
    void eachLayoutCreatesItsScreensOnce_data();
    void eachLayoutCreatesItsScreensOnce();
    void aScreenIsCreatedWhenFirstShown();
    void crossingTheBreakpointKeepsSettingsSelected();
    void crossingTheBreakpointKeepsTheScreensAndWhatIsInThem_data();
    void crossingTheBreakpointKeepsTheScreensAndWhatIsInThem();
    void backActionOnANarrowWindowReturnsToTheDashboard();
    void dashboardReloadsOnlyWhenTheSelectionReturns();
    void settingsButtonSwitchesTabOrOpensAPage();
    void keysSelectReloadAndClose();
    void refreshButtonOnlyOnWideWindowsAndEveryIconButtonHasATooltip();
    void pagesOpenOverTheShellAndReturnAResult();
    void aScreenOpensAPageAndReloadsWhenItCloses();

private:
    // The returned shell belongs to m_app and is valid until cleanup. Null means the window or the
    // startup did not get ready, so callers check it before anything else.
    MainNav *startShell(int width, int height = 800);

    // Declared before m_app so that the app is destroyed first even without cleanup, the same
    // order cleanup uses.
    std::unique_ptr<WidgetFixture> m_ui;
    std::unique_ptr<TravikApp> m_app;
};

void TestMainNav::init()
{
    m_ui = std::make_unique<WidgetFixture>();
}

// The order matters: the app goes while its fixture still exists. The backup service is a shared
// instance that does not go away with the app, so it is stopped by hand before the fixture is
// released and the next test begins.
void TestMainNav::cleanup()
{
    m_app.reset();
    AutoBackupService::instance().stop();
    m_ui.reset();
}

MainNav *TestMainNav::startShell(int width, int height)
{
    m_app = std::make_unique<TravikApp>(&createMainScreen);
    // Sized before it is shown, so the first layout is built for the width under test and no
    // breakpoint is crossed on the way.
    m_app->resize(width, height);
    if (!WidgetFixture::show(m_app.get()))
        return nullptr;
    // Startup reaches Ready through the event loop, so the wait keeps processing events until then
    // or until the time runs out. Only after that is mainNav asked for.
    if (!QTest::qWaitFor([this] { return m_app->startup()->state() == AppStartup::State::Ready; }))
        return nullptr;
    return m_app->startup()->mainNav();
}

// selected is the tab the shell remembers and shown is the screen on display. The two differ only
// in the row that selects Settings on a narrow window, where 6 stays selected while screen 0 is
// displayed.
void TestMainNav::setTabShowsTheScreen_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("shown");

    for (int index = 0; index < MainNav::kScreenCount; ++index)
        QTest::addRow("wide %d", index) << 1280 << index << index << index;
    // Stops at kBottomBarCount because Settings has no item in the bottom bar; that case has its
    // own row below.
    for (int index = 0; index < MainNav::kBottomBarCount; ++index)
        QTest::addRow("narrow %d", index) << 800 << index << index << index;
    QTest::newRow("narrow settings shows the dashboard") << 800 << 6 << 6 << 0;
    // The shell starts on tab 0, so an ignored index leaves both values at 0.
    QTest::newRow("below the range is ignored") << 1280 << -1 << 0 << 0;
    QTest::newRow("above the range is ignored") << 1280 << 7 << 0 << 0;
}

void TestMainNav::setTabShowsTheScreen()
{
    QFETCH(int, width);
    QFETCH(int, index);
    QFETCH(int, selected);
    QFETCH(int, shown);

    MainNav *nav = startShell(width);
    QVERIFY(nav != nullptr);
    nav->setTab(index);
    QCOMPARE(nav->selectedIndex(), selected);
    QCOMPARE(nav->shownIndex(), shown);
    QCOMPARE(nav->shownScreen()->objectName(), kScreenNames.at(static_cast<std::size_t>(shown)));
    QVERIFY(nav->shownScreen()->isVisible());
    // The sidebar marks the selected tab, the bottom bar the shown one. For Settings at width 800
    // the bar must therefore mark item 0, although selectedIndex is 6.
    if (nav->isWide())
        QCOMPARE(nav->sidebar()->selectedIndex(), selected);
    else
        QCOMPARE(nav->bottomBar()->selectedIndex(), shown);
}

void TestMainNav::aMessageAboutTheScreenLeftGoesWithIt()
{
    MainNav *nav = startShell(1280);
    QVERIFY(nav != nullptr);
    nav->setTab(3);
    MessageBar::showError(nav->shownScreen(), QStringLiteral("No active member with roll no. 7"));
    // The second message queues behind the first, so the tab change has to clear both the visible
    // message and the waiting one. Were only the visible one dropped, this text would come up over
    // the next screen.
    MessageBar::showError(nav->shownScreen(), QStringLiteral("A second one, waiting"));
    // Looked up through the shell while the messages were posted through a screen: both lead to
    // the one bar of the window.
    MessageBar *bar = MessageBar::forWindow(nav);
    QVERIFY(bar != nullptr);
    QVERIFY(bar->isShowing());
    nav->setTab(4);
    QVERIFY(!bar->isShowing());
    QVERIFY(bar->pendingTexts().isEmpty());
    // A message the new screen shows still shows.
    MessageBar::showSuccess(nav->shownScreen(), QStringLiteral("✅ Saved"));
    QVERIFY(bar->isShowing());
}

// 900 and 901 pin down the breakpoint itself: 900 still counts as narrow and 901 is the first wide
// width.
void TestMainNav::eachLayoutCreatesItsScreensOnce_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("screens");

    QTest::newRow("1280: sidebar, seven screens") << 1280 << true << 7;
    QTest::newRow("901: sidebar") << 901 << true << 7;
    QTest::newRow("900: bottom bar, six screens") << 900 << false << 6;
    QTest::newRow("800: bottom bar") << 800 << false << 6;
}

void TestMainNav::eachLayoutCreatesItsScreensOnce()
{
    QFETCH(int, width);
    QFETCH(bool, wide);
    QFETCH(int, screens);

    MainNav *nav = startShell(width);
    QVERIFY(nav != nullptr);
    QCOMPARE(nav->isWide(), wide);
    // Exactly one of the two bars exists at a time, and the other getter returns null, so code
    // that reads a bar has to check isWide first.
    QCOMPARE(nav->sidebar() != nullptr, wide);
    QCOMPARE(nav->bottomBar() != nullptr, !wide);
    if (wide)
        QCOMPARE(nav->sidebar()->width(), 240);
    for (int index = 0; index < MainNav::kScreenCount; ++index) {
        // Asking for a screen creates it if needed, so this loop builds each screen the layout
        // has. On a narrow window index 6 gives null, as Settings is not one of its tabs.
        ScreenScaffold *screen = nav->screen(index);
        QCOMPARE(screen != nullptr, index < screens);
        if (screen != nullptr)
            QCOMPARE(screen->reloadCount(), 1); // loaded once, when created
    }
    // Switching around keeps the same screens, without loading them again.
    const QPointer<ScreenScaffold> members = nav->screen(1);
    // Returning to Members leaves its count at 1. Only the Dashboard reloads on return, which
    // dashboardReloadsOnlyWhenTheSelectionReturns covers.
    nav->setTab(1);
    nav->setTab(2);
    nav->setTab(1);
    QCOMPARE(nav->screen(1), members.data());
    QCOMPARE(members->reloadCount(), 1);
}

void TestMainNav::aScreenIsCreatedWhenFirstShown()
{
    MainNav *nav = startShell(1280);
    QVERIFY(nav != nullptr);
    // Searches the object tree afresh on each call, so it counts the screens that exist at that
    // moment, hidden ones included, without creating any as nav->screen would.
    const auto created = [nav] {
        return nav->findChildren<ScreenScaffold *>().size();
    };
    QCOMPARE(created(), 1); // the Dashboard alone
    QCOMPARE(nav->findChild<ScreenScaffold *>()->objectName(), QStringLiteral("dashboardScreen"));

    // A never-shown screen can be selected; it is created then, once.
    nav->setTab(4);
    QCOMPARE(created(), 2);
    const QPointer<ScreenScaffold> fees = nav->shownScreen();
    QCOMPARE(fees->objectName(), QStringLiteral("feeCollectionScreen"));
    QVERIFY(fees->isVisible());
    QCOMPARE(fees->reloadCount(), 1);
    nav->setTab(0);
    nav->setTab(4);
    QCOMPARE(nav->shownScreen(), fees.data());
    QCOMPARE(created(), 2);
    QCOMPARE(fees->reloadCount(), 1);
    // Asking for a screen hands out the same object from its first ask on.
    ScreenScaffold *reports = nav->screen(5);
    QCOMPARE(nav->screen(5), reports);
    // Reports was asked for but never shown, and still counts: two screens before, three after,
    // and the second ask added none.
    QCOMPARE(created(), 3);
}

// Goes from 1280 to 900, 1100 and 1400. The first two steps cross the breakpoint and each rebuilds
// the layout; the last stays on the wide side and must not.
void TestMainNav::crossingTheBreakpointKeepsSettingsSelected()
{
    MainNav *nav = startShell(1280);
    QVERIFY(nav != nullptr);
    // Attached after startup, so the layout built at launch is not counted and the first crossing
    // gives a count of 1.
    QSignalSpy built(nav, &MainNav::layoutBuilt);
    nav->setTab(MainNav::kSettingsIndex);
    // Creates Members while the window is wide, without showing it, to prove that a screen in the
    // background survives the crossing too.
    const QPointer<ScreenScaffold> wideMembers = nav->screen(1);

    m_app->resize(900, 800);
    QTRY_COMPARE(built.count(), 1);
    // The signal's first argument tells whether the new layout is wide.
    QCOMPARE(built.at(0).at(0).toBool(), false);
    QVERIFY(!nav->isWide());
    QCOMPARE(nav->selectedIndex(), MainNav::kSettingsIndex);
    // Settings stays selected but cannot be shown here, so the Dashboard stands in for it. Since
    // the selection is kept, widening the window brings Settings back without another setTab.
    QCOMPARE(nav->shownIndex(), 0);
    QCOMPARE(nav->shownScreen()->objectName(), QStringLiteral("dashboardScreen"));
    QCOMPARE(nav->bottomBar()->selectedIndex(), 0);
    QCOMPARE(nav->bottomBar()->item(0)->text(), QStringLiteral("Home"));
    QCOMPARE(nav->screen(1), wideMembers.data()); // the same screens, not loaded again
    QCOMPARE(nav->screen(1)->reloadCount(), 1);

    m_app->resize(1100, 800);
    QTRY_COMPARE(built.count(), 2);
    QVERIFY(nav->isWide());
    QCOMPARE(nav->shownIndex(), MainNav::kSettingsIndex);
    QCOMPARE(nav->shownScreen()->objectName(), QStringLiteral("settingsScreen"));
    QVERIFY(nav->shownScreen()->isVisible());
    QCOMPARE(nav->sidebar()->selectedIndex(), MainNav::kSettingsIndex);
    QCOMPARE(nav->screen(MainNav::kSettingsIndex)->reloadCount(), 1);

    // A resize on the same side of the breakpoint keeps the screens.
    const QPointer<ScreenScaffold> settings = nav->shownScreen();
    m_app->resize(1400, 900);
    QTRY_COMPARE(m_app->width(), 1400);
    QCOMPARE(built.count(), 2);
    QCOMPARE(nav->shownScreen(), settings.data());
}

void TestMainNav::crossingTheBreakpointKeepsTheScreensAndWhatIsInThem_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");

    QTest::newRow("wide, narrow, wide") << 1280 << 800;
    QTest::newRow("narrow, wide, narrow") << 800 << 1280;
}

void TestMainNav::crossingTheBreakpointKeepsTheScreensAndWhatIsInThem()
{
    QFETCH(int, first);
    QFETCH(int, second);

    MainNav *nav = startShell(first);
    QVERIFY(nav != nullptr);
    nav->setTab(1);
    const QPointer<ScreenScaffold> members = nav->screen(1);
    const QPointer<ScreenScaffold> dashboard = nav->screen(0);
    // What a user leaves in a screen: a typed search and a scroll position.
    auto *search = new QLineEdit(members->body());
    members->bodyLayout()->addWidget(search);
    auto *scroll = new QScrollArea(members->body());
    auto *tall = new QWidget;
    // Far taller than the window, so there is a real distance to scroll at both widths. The scroll
    // area may stretch this widget but not shrink it below its minimum.
    tall->setMinimumHeight(3000);
    scroll->setWidget(tall);
    scroll->setWidgetResizable(true);
    members->bodyLayout()->addWidget(scroll, 1);
    // Members is already on display, and Qt does not show widgets at once when they are added to a
    // visible parent.
    search->show();
    scroll->show();
    QTest::keyClicks(search, QStringLiteral("ali"));
    // The range is known only once the layout has run. Set earlier, the value would be cut to the
    // maximum of that moment, for instance 0, and the later comparison with 400 would fail.
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 400);
    scroll->verticalScrollBar()->setValue(400);

    QSignalSpy built(nav, &MainNav::layoutBuilt);
    const QPointer<ScreenScaffold> settings = nav->screen(MainNav::kSettingsIndex); // none while narrow
    // Crosses over and back again: a start at 1280 goes to 800 and then returns to 1280. Each pass
    // checks the same things, so a loss in either direction is caught.
    for (const int width : {second, first}) {
        m_app->resize(width, 800);
        QTRY_COMPARE(nav->isWide(), AppTheme::isWide(width));
        // A QPointer turns null when its object is deleted, so this tells a kept screen from one
        // that was destroyed and made again.
        QVERIFY(members);
        QCOMPARE(nav->screen(1), members.data());
        QCOMPARE(nav->screen(0), dashboard.data());
        QTRY_VERIFY(members->isVisible());
        QCOMPARE(search->text(), QStringLiteral("ali"));
        QCOMPARE(scroll->verticalScrollBar()->value(), 400);
        QCOMPARE(members->reloadCount(), 1);
        // The screen object stays but its title bar has to follow the layout, so the refresh
        // button comes and goes with each crossing.
        QCOMPARE(members->titleBar()->refreshButton()->isVisibleTo(members), nav->isWide());
    }
    QCOMPARE(built.count(), 2);
    if (AppTheme::isWide(first)) {
        QVERIFY(settings); // kept, hidden, while the window was narrow
        QCOMPARE(nav->screen(MainNav::kSettingsIndex), settings.data());
        QCOMPARE(settings->reloadCount(), 1);
    }
}

void TestMainNav::backActionOnANarrowWindowReturnsToTheDashboard()
{
    MainNav *nav = startShell(800);
    QVERIFY(nav != nullptr);

    nav->setTab(1);
    // back returns true when it was used up by the shell, here by selecting the Dashboard, and
    // false when there was nothing to do.
    QVERIFY(m_app->back());
    QCOMPARE(nav->selectedIndex(), 0);
    // On the Dashboard the back action would leave the shell: refused here.
    QVERIFY(!m_app->back());
    QCOMPARE(nav->selectedIndex(), 0);

    nav->setTab(3);
    // Alt+Left and the mouse's back button have to end in the same result as calling back
    // directly.
    QTest::keyClick(m_app.get(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(nav->selectedIndex(), 0);

    nav->setTab(4);
    // Pressed over the body of a screen and not on the window itself, so the click has to reach
    // the back action from a child widget.
    QTest::mouseClick(nav->shownScreen()->body(), Qt::BackButton);
    QCOMPARE(nav->selectedIndex(), 0);

    // On a wide window the back action leaves the selection alone.
    m_app->resize(1280, 800);
    QTRY_VERIFY(nav->isWide());
    nav->setTab(1);
    QVERIFY(!m_app->back());
    QCOMPARE(nav->selectedIndex(), 1);
}

// The Dashboard's count goes 1, 2, 3: once when created, once for the setTab return and once for
// the click. Leaving it, or moving between other tabs, adds nothing.
void TestMainNav::dashboardReloadsOnlyWhenTheSelectionReturns()
{
    MainNav *nav = startShell(1280);
    QVERIFY(nav != nullptr);
    ScreenScaffold *dashboard = nav->screen(0);
    QCOMPARE(dashboard->reloadCount(), 1);

    nav->setTab(5);
    QCOMPARE(dashboard->reloadCount(), 1);
    nav->setTab(0);
    QCOMPARE(dashboard->reloadCount(), 2);

    nav->setTab(1);
    nav->setTab(2);
    nav->setTab(3);
    QCOMPARE(dashboard->reloadCount(), 2);
    // Screens 4 and 6 were never shown and are created by this very call, so they too stand at 1.
    for (int index = 1; index < MainNav::kScreenCount; ++index)
        QCOMPARE(nav->screen(index)->reloadCount(), 1);

    // A click on the Dashboard item counts as a return as well.
    QTest::mouseClick(nav->sidebar()->item(0), Qt::LeftButton);
    QCOMPARE(nav->selectedIndex(), 0);
    QCOMPARE(dashboard->reloadCount(), 3);
    // The Dashboard is already selected, so this is no return and must not reload it.
    nav->setTab(0);
    QCOMPARE(dashboard->reloadCount(), 3);
}

void TestMainNav::settingsButtonSwitchesTabOrOpensAPage()
{
    MainNav *nav = startShell(1280);
    QVERIFY(nav != nullptr);
    nav->setTab(1);
    QTest::mouseClick(nav->screen(1)->titleBar()->settingsButton(), Qt::LeftButton);
    QCOMPARE(nav->selectedIndex(), MainNav::kSettingsIndex);
    // On a wide window Settings is a tab, so the button changes the selection and no page is
    // pushed.
    QCOMPARE(m_app->pageStack()->depth(), 0);
    QVERIFY(!nav->screen(MainNav::kSettingsIndex)->titleBar()->settingsButton()->isVisibleTo(nav));

    m_app->resize(800, 800);
    QTRY_VERIFY(!nav->isWide());
    nav->setTab(1);
    ScreenScaffold *members = nav->screen(1);
    // Taken just before the click, so the checks below measure only what opening and closing the
    // page does to Members.
    const int before = members->reloadCount();
    QTest::mouseClick(members->titleBar()->settingsButton(), Qt::LeftButton);
    QCOMPARE(nav->selectedIndex(), 1);
    QCOMPARE(m_app->pageStack()->depth(), 1);
    // On a narrow window the button pushes a settings screen as a page of its own and leaves the
    // selected tab as it was.
    auto *page = qobject_cast<ScreenScaffold *>(m_app->pageStack()->top());
    QVERIFY(page != nullptr);
    QCOMPARE(page->objectName(), QStringLiteral("settingsScreen"));
    QTRY_VERIFY(page->isVisible());
    QVERIFY(page->titleBar()->backButton()->isVisible());
    QCOMPARE(members->reloadCount(), before);

    QTest::mouseClick(page->titleBar()->backButton(), Qt::LeftButton);
    QCOMPARE(m_app->pageStack()->depth(), 0);
    // Closing the page reloads the screen beneath it, so Members can pick up a changed setting.
    // Opening it must not, as the count above shows.
    QCOMPARE(members->reloadCount(), before + 1);
    QCOMPARE(nav->selectedIndex(), 1);
    QTRY_VERIFY(members->isVisible());
}

void TestMainNav::keysSelectReloadAndClose()
{
    MainNav *nav = startShell(1280);
    QVERIFY(nav != nullptr);

    // The digits count from 1 and the tabs from 0, so Ctrl+3 selects index 2.
    QTest::keyClick(m_app.get(), Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(nav->selectedIndex(), 2);
    QTest::keyClick(m_app.get(), Qt::Key_7, Qt::ControlModifier);
    QCOMPARE(nav->selectedIndex(), 6);
    QTest::keyClick(m_app.get(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(nav->selectedIndex(), 1);

    // Members was created by Ctrl+2 and has loaded once, so F5 brings it to 2 and Ctrl+R to 3. The
    // Dashboard stays at 1 because the keys reload only the screen on display.
    ScreenScaffold *members = nav->screen(1);
    QTest::keyClick(m_app.get(), Qt::Key_F5);
    QCOMPARE(members->reloadCount(), 2);
    QTest::keyClick(m_app.get(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(members->reloadCount(), 3);
    QCOMPARE(nav->screen(0)->reloadCount(), 1);

    // A page on top takes F5 and Esc; Ctrl+number waits until it is closed.
    auto *page = new SettingsScreen;
    // The page deletes itself some time after it is closed, so its end is awaited through this
    // signal instead of touching the pointer again.
    QSignalSpy closed(page, &QObject::destroyed);
    m_app->pageStack()->push(page);
    QTRY_VERIFY(page->isVisible());
    QTest::keyClick(m_app.get(), Qt::Key_F5);
    // One load on opening and one from F5; Members underneath keeps its 3.
    QCOMPARE(page->reloadCount(), 2);
    QCOMPARE(members->reloadCount(), 3);
    QTest::keyClick(m_app.get(), Qt::Key_4, Qt::ControlModifier);
    QCOMPARE(nav->selectedIndex(), 1);

    QTest::keyClick(m_app.get(), Qt::Key_Escape);
    QCOMPARE(m_app->pageStack()->depth(), 0);
    QTRY_COMPARE(closed.count(), 1);
    // With no page left, Esc has nothing to close and must leave the selection alone.
    QTest::keyClick(m_app.get(), Qt::Key_Escape);
    QCOMPARE(nav->selectedIndex(), 1);
    QTest::keyClick(m_app.get(), Qt::Key_4, Qt::ControlModifier);
    QCOMPARE(nav->selectedIndex(), 3);
}

void TestMainNav::refreshButtonOnlyOnWideWindowsAndEveryIconButtonHasATooltip()
{
    MainNav *nav = startShell(1280);
    QVERIFY(nav != nullptr);
    for (int index = 0; index < MainNav::kScreenCount; ++index) {
        ScreenScaffold *screen = nav->screen(index);
        // isVisibleTo asks whether the button would appear if its screen did. Plain isVisible
        // would be false for the six screens in the background.
        QVERIFY(screen->titleBar()->refreshButton()->isVisibleTo(screen));
    }
    ScreenScaffold *reports = nav->screen(5);
    nav->setTab(5);
    QTest::mouseClick(reports->titleBar()->refreshButton(), Qt::LeftButton);
    QCOMPARE(reports->reloadCount(), 2);
    // Runs after the loop above has created all the screens, so their title bar buttons are found
    // as well. The object name in the failure text tells which button lacks its tooltip.
    const auto buttons = m_app->findChildren<QToolButton *>();
    for (const QToolButton *button : buttons)
        QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));

    m_app->resize(800, 800);
    QTRY_VERIFY(!nav->isWide());
    for (int index = 0; index < MainNav::kBottomBarCount; ++index) {
        ScreenScaffold *screen = nav->screen(index);
        QVERIFY(!screen->titleBar()->refreshButton()->isVisibleTo(screen));
        QVERIFY(screen->titleBar()->settingsButton()->isVisibleTo(screen));
    }
}

void TestMainNav::pagesOpenOverTheShellAndReturnAResult()
{
    MainNav *nav = startShell(1280);
    QVERIFY(nav != nullptr);
    nav->setTab(2);
    // Any widget inside the window can find the stack this way, and a pushed page must find the
    // same one.
    PageStack *stack = PageStack::of(nav->shownScreen());
    QCOMPARE(stack, m_app->pageStack());
    QCOMPARE(TravikApp::navigatorKey(), m_app->pageStack());
    QVERIFY(!stack->pop()); // the shell itself never closes

    QStringList closed;
    auto *first = new QWidget;
    auto *second = new QWidget;
    // Each callback adds its page's name and result to one list, which records both the order of
    // closing and what was handed back.
    stack->push(first,
                [&closed](const QVariant &result) { closed.append(QStringLiteral("first:") + result.toString()); });
    stack->push(second,
                [&closed](const QVariant &result) { closed.append(QStringLiteral("second:") + result.toString()); });
    QCOMPARE(stack->depth(), 2);
    QCOMPARE(stack->top(), second);
    QTRY_VERIFY(second->isVisible());
    QVERIFY(!nav->isVisible());
    QCOMPARE(PageStack::of(second), stack);

    // Closing a lower page closes the ones above it first, without a result.
    QVERIFY(stack->close(first, QStringLiteral("saved")));
    // The upper page closes with an empty result, so its entry ends after the colon, while "saved"
    // goes only to the page that close was called on.
    QCOMPARE(closed, (QStringList{QStringLiteral("second:"), QStringLiteral("first:saved")}));
    QCOMPARE(stack->depth(), 0);
    QVERIFY(!stack->close(first));
    QTRY_VERIFY(nav->isVisible());
    QCOMPARE(nav->selectedIndex(), 2); // pages leave the selection alone
}

void TestMainNav::aScreenOpensAPageAndReloadsWhenItCloses()
{
    // Without a stack nothing is made.
    {
        // This scaffold has no parent and so no stack above it. openPage must refuse before it
        // calls the factory, as a page made here would have no owner.
        ScreenScaffold alone(QStringLiteral("Alone"), {});
        bool made = false;
        QVERIFY(!alone.openPage([&made] {
            made = true;
            return new QWidget;
        }));
        QVERIFY(!made);
    }

    MainNav *nav = startShell(1280);
    QVERIFY(nav != nullptr);
    nav->setTab(2);
    ScreenScaffold *screen = nav->shownScreen();
    PageStack *stack = m_app->pageStack();
    const int reloads = screen->reloadCount();

    QVERIFY(screen->openPage([] { return new QWidget; }));
    QCOMPARE(stack->depth(), 1);
    QCOMPARE(screen->reloadCount(), reloads); // not before it closes
    QVERIFY(stack->pop(QStringLiteral("any result")));
    QCOMPARE(screen->reloadCount(), reloads + 1);

    // The second argument turns off the reload on closing, so the count stays at reloads + 1.
    QVERIFY(screen->openPage([] { return new QWidget; }, false));
    QVERIFY(stack->pop());
    QCOMPARE(screen->reloadCount(), reloads + 1);

    // A page that outlives the screen that opened it closes quietly.
    auto *opener = new ScreenScaffold(QStringLiteral("Opener"), {}, screen);
    QVERIFY(opener->openPage([] { return new QWidget; }));
    QCOMPARE(stack->depth(), 1);
    // Deleted while its page is still open. The page's closing must then do without the opener,
    // and must not reload the parent screen in its place.
    delete opener;
    QVERIFY(stack->pop());
    QCOMPARE(stack->depth(), 0);
    QCOMPARE(screen->reloadCount(), reloads + 1);
}

QTEST_MAIN(TestMainNav)
#include "tst_main_nav.moc"

// The dashboard: its numbers and the bell's count from a load that runs the
// sweep first (and shows before the sweep's paced hooks), today's check-ins,
// a failed load, the grids and the refresh button by window width, the quick
// actions, Ctrl+N and the bell.

#include "dashboard/dashboard_screen.h"
#include "dashboard/first_run_guide.h"
#include "dashboard/notification_bell.h"
#include "dashboard/notification_center_dialog.h"
#include "dashboard/quick_action_button.h"
#include "dashboard/quick_actions.h"
#include "dashboard/stats_row.h"
#include "dashboard/today_checkins.h"
#include "dashboard/today_checkins_model.h"
#include "database/database_helper.h"
#include "database/settings.h"
#include "kit/cell_grid.h"
#include "kit/message_bar.h"
#include "kit/stat_card.h"
#include "kit/text_field.h"
#include "kit/tile_list_view.h"
#include "members/add_member_screen.h"
#include "members/member_repository.h"
#include "members/members_screen.h"
#include "members/notification_service.h"
#include "navigation/main_screens.h"
#include "shell/main_nav.h"
#include "shell/page_stack.h"
#include "shell/screen_title_bar.h"
#include "shell/settings_page.h"
#include "support/dashboard_fixture.h"
#include "support/widget_fixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

using namespace DashboardFixture;

namespace {

// Reduces members to their names, so that one list comparison checks who is listed and in what
// order.
QStringList names(const QList<Member> &members)
{
    QStringList result;
    for (const Member &member : members)
        result.append(member.fullName);
    return result;
}

// The order here, total, active, due, revenue, is the order of the expected lists in the tests.
// Values are compared as displayed text, so "Rs. 3,500" also covers the currency prefix and the
// thousands separator.
QStringList cards(const DashboardScreen &screen)
{
    const StatsRow &row = *screen.statsRow();
    return {row.totalCard()->value(), row.activeCard()->value(), row.dueCard()->value(), row.revenueCard()->value()};
}

} // namespace

// Tests seed the database first and open the screen afterwards, because opening it runs the load.
// From then on they read the widgets through the screen's accessors and call reload() when the
// data has changed since.
class TestDashboardScreen final : public QObject
{
    Q_OBJECT

public:
    // Qt Test calls a static initMain() before the application object exists, so this is the place
    // for setup that has to come before it.
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    // Qt Test runs init() and cleanup() around each test function and around each row of a
    // data-driven one, so rows do not share a window. A slot ending in _data supplies rows and is
    // not run as a test itself.
    void init();
    void cleanup();

    void emptyGymShowsZeros();
    void firstRunStepsFollowTheSettings_data();
    void firstRunStepsFollowTheSettings();
    void firstRunStepDismissHides();
    void firstRunImportOpensTheImportPage();
    void numbersAndBellFollowADismissal();
    void todaysCheckinsListActiveVisitorsInRollOrder();
    void numbersShowWhileTheSweepsHooksArePending();
    void failedLoadKeepsTheNumbersAndIsLogged_data();
    void failedLoadKeepsTheNumbersAndIsLogged();
    void failedSweepStillShowsTheNumbers_data();
    void failedSweepStillShowsTheNumbers();
    void gridsAndRefreshFollowTheWindowWidth_data();
    void gridsAndRefreshFollowTheWindowWidth();
    void quickActionsSwitchTheShellsTab_data();
    void quickActionsSwitchTheShellsTab();
    void addMemberOpensTheFormAndReloadsWhenItCloses_data();
    void addMemberOpensTheFormAndReloadsWhenItCloses();
    void bellOpensTheNotificationCenterOnce();
    void tabFollowsTheTitleBarThenTheQuickActions();
    void checkinsModelKeepsTheModelContract();

private:
    // The dashboard as the only screen of a page stack in the fixture's window.
    DashboardScreen *openDashboard(const QSize &size = {1280, 800});
    // The shell with its seven screens in a page stack in the window.
    MainNav *openShell(const QSize &size = {1280, 800});

    // Owns the fixture for the length of one test; init() makes it and cleanup() destroys it.
    std::unique_ptr<WidgetFixture> m_ui;
    // Borrowed, not owned. It is null until openDashboard() or openShell() sets it, so a test must
    // call one of them before using it.
    PageStack *m_stack = nullptr;
};

// The fixture is built before the database is first asked for in the test.
void TestDashboardScreen::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    DatabaseHelper::instance().database();
}

// Runs after a failed test too. The observer goes first because the one installed by the sweep
// test captures a local counter by reference, and an alert delivered after that function returns
// would write to a dead variable. m_stack is cleared before the fixture goes, so it never dangles.
void TestDashboardScreen::cleanup()
{
    NotificationService::instance().setAlertObserver({});
    m_stack = nullptr;
    m_ui.reset();
}

// The ticks are in step order: gym name, packages, backup. The backup step needs both a folder and
// the switch turned on.
void TestDashboardScreen::firstRunStepsFollowTheSettings_data()
{
    QTest::addColumn<QString>("gymName"); // empty: never saved
    QTest::addColumn<bool>("packages");
    QTest::addColumn<QString>("backupFolder");
    QTest::addColumn<bool>("backupOn");
    QTest::addColumn<bool>("dismissed");
    QTest::addColumn<int>("members");
    QTest::addColumn<QList<bool>>("ticks");
    QTest::addColumn<bool>("shown");

    QTest::newRow("new gym") << "" << false << "" << false << false << 0 << QList<bool>{false, false, false} << true;
    // Here the default name is actually written to the setting, and the first step still stays
    // unticked; saving a name is not enough, it must differ from the default.
    QTest::newRow("default name is not a name")
        << "My Gym" << false << "" << false << false << 0 << QList<bool>{false, false, false} << true;
    QTest::newRow("named") << "Iron Temple" << false << "" << false << false << 0 << QList<bool>{true, false, false}
                           << true;
    // Packages are checked, so the second step is ticked, but a folder with backups switched off
    // leaves the third one open.
    QTest::newRow("folder but backups off")
        << "" << true << "/tmp/b" << false << false << 0 << QList<bool>{false, true, false} << true;
    QTest::newRow("all three done") << "Iron Temple" << true << "/tmp/b" << true << false << 0
                                    << QList<bool>{true, true, true} << false;
    QTest::newRow("dismissed") << "" << false << "" << false << true << 0 << QList<bool>{false, false, false} << false;
    // The steps are as open as in "new gym"; the two members alone keep the guide hidden, because
    // they exist before it has ever started.
    QTest::newRow("a gym with members is not new")
        << "" << false << "" << false << false << 2 << QList<bool>{false, false, false} << false;
}

// Checks the steps twice, once as FirstRunSteps reads them from the settings and once as the
// guide's buttons show them, so the logic and the display cannot drift apart.
void TestDashboardScreen::firstRunStepsFollowTheSettings()
{
    QFETCH(QString, gymName);
    QFETCH(bool, packages);
    QFETCH(QString, backupFolder);
    QFETCH(bool, backupOn);
    QFETCH(bool, dismissed);
    QFETCH(int, members);
    QFETCH(QList<bool>, ticks);
    QFETCH(bool, shown);

    // An empty name is skipped rather than written, since a saved empty string would be a
    // different case from a name never saved.
    if (!gymName.isEmpty())
        Settings::gymName.write(gymName);
    Settings::setupPackagesChecked.write(packages);
    Settings::autoBackupPath.write(backupFolder);
    Settings::autoBackupEnabled.write(backupOn);
    Settings::setupGuideDismissed.write(dismissed);
    for (int i = 0; i < members; ++i)
        DashboardFixture::addMember(QStringLiteral("Member %1").arg(i), 30);

    const FirstRunSteps steps = FirstRunSteps::read();
    for (int step = 0; step < FirstRunSteps::kCount; ++step)
        QCOMPARE(steps.done(step), ticks.at(step));
    DashboardScreen *screen = openDashboard();
    QVERIFY(screen != nullptr);
    // A widget counts as visible only when its ancestors are shown too, so this depends on the
    // window that openDashboard() opened. The button texts below are compared in the hidden rows
    // as well: "all three done" expects three check marks on a guide nobody sees.
    QCOMPARE(screen->firstRunGuide()->isVisible(), shown);
    for (int step = 0; step < FirstRunSteps::kCount; ++step)
        QCOMPARE(screen->firstRunGuide()->stepButton(step)->text().startsWith(QStringLiteral("\u2705")),
                 ticks.at(step));
    // Once shown it stays for the gym's first members.
    QCOMPARE(Settings::setupGuideStarted.read(), shown);
}

// Opening an empty gym starts the guide. The order matters: the member is added after that start,
// whereas one present before it would have kept the guide hidden.
void TestDashboardScreen::firstRunStepDismissHides()
{
    DashboardScreen *screen = openDashboard();
    QVERIFY(screen != nullptr);
    QVERIFY(screen->firstRunGuide()->isVisible());
    // Registered members do not end a guide already started.
    DashboardFixture::addMember(QStringLiteral("First Member"), 30);
    screen->reload();
    QVERIFY(screen->firstRunGuide()->isVisible());

    // The click must both hide the guide and store the choice. The reload that follows decides
    // visibility afresh, so it shows that the dismissal lasts beyond the click.
    QTest::mouseClick(screen->firstRunGuide()->dismissButton(), Qt::LeftButton);
    QVERIFY(!screen->firstRunGuide()->isVisible());
    QVERIFY(Settings::setupGuideDismissed.read());
    screen->reload();
    QVERIFY(!screen->firstRunGuide()->isVisible());
}

void TestDashboardScreen::firstRunImportOpensTheImportPage()
{
    DashboardScreen *screen = openDashboard();
    QVERIFY(screen != nullptr);
    QVERIFY(screen->firstRunGuide()->importButton()->isVisible());
    // The three steps stay; the import is a link beside them, not a step.
    QCOMPARE(FirstRunSteps::kCount, 3);
    // Depth counts the pages above the root: 0 with just the dashboard, 1 once the import page is
    // open.
    QTest::mouseClick(screen->firstRunGuide()->importButton(), Qt::LeftButton);
    QCOMPARE(m_stack->depth(), 1);
    // The cast gives null for another kind of page. As the class alone does not tell which
    // settings page opened, the object name is checked too.
    auto *page = qobject_cast<SettingsPage *>(m_stack->top());
    QVERIFY(page != nullptr);
    QCOMPARE(page->objectName(), QStringLiteral("importMembersPage"));
    QVERIFY(!page->isEmbedded());
}

// Returns null when the window cannot be opened, so callers check the result first. QVERIFY cannot
// be used in here because it expands to a plain return, which a function returning a pointer does
// not allow. The first load has finished by the time this returns, so tests compare numbers
// without waiting.
DashboardScreen *TestDashboardScreen::openDashboard(const QSize &size)
{
    if (m_ui->openWindow(size) == nullptr)
        return nullptr;
    m_stack = m_ui->add(new PageStack);
    auto *screen = new DashboardScreen;
    m_stack->setRoot(screen);
    return screen;
}

// Used where tabs matter: the root is the navigation shell, which gets its screens from
// createMainScreen, and a test reaches the dashboard through nav->dashboard().
MainNav *TestDashboardScreen::openShell(const QSize &size)
{
    if (m_ui->openWindow(size) == nullptr)
        return nullptr;
    m_stack = m_ui->add(new PageStack);
    auto *nav = new MainNav(&createMainScreen);
    m_stack->setRoot(nav);
    return nav;
}

void TestDashboardScreen::emptyGymShowsZeros()
{
    DashboardScreen *screen = openDashboard();
    QVERIFY(screen != nullptr);

    // Checked without waiting, which holds the load to finishing while the screen is being opened.
    QVERIFY(!screen->isLoading());
    QCOMPARE(cards(*screen), (QStringList{"0", "0", "0", "Rs. 0"}));
    QCOMPARE(screen->bell()->count(), 0);
    // With a count of zero the bell has neither bubble text nor a bubble area, rather than a
    // bubble reading "0".
    QVERIFY(screen->bell()->bubbleText().isEmpty());
    QVERIFY(screen->bell()->bubbleRect().isEmpty());
    QCOMPARE(screen->todayCheckins()->countLabel()->text(), QStringLiteral("0 present"));
    QVERIFY(screen->todayCheckins()->emptyBox()->isVisible());
    QVERIFY(screen->todayCheckins()->emptyBox()->findChild<QLabel *>()->text() ==
            QStringLiteral("No check-ins yet today"));
    QVERIFY(!screen->todayCheckins()->list()->isVisible());
    QCOMPARE(screen->titleBar()->title(), QStringLiteral("My Gym"));
}

// Six members cover the statuses. Due are Ends Today, Lapsed and Dismissed, which makes 3. The
// bell counts Ends Today, Lapsed and Soon, also 3 but a different set. Gone is inactive and adds
// to the total alone. Today's payments, 2500 + 1000.4 = 3500.4, are shown as "Rs. 3,500".
void TestDashboardScreen::numbersAndBellFollowADismissal()
{
    const Member endsToday = addMember(QStringLiteral("Ends Today"), 0);
    addMember(QStringLiteral("Lapsed"), -5);                                    // swept to expired, still due
    addMember(QStringLiteral("Soon"), 3);                                       // expiring
    addMember(QStringLiteral("Dismissed"), -2, QStringLiteral("active"), true); // due, left out of the bell
    addMember(QStringLiteral("Gone"), -40, QStringLiteral("inactive"));
    const Member paid = addMember(QStringLiteral("Paid Up"), 60);
    addPayment(paid, 2500.0);
    addPayment(paid, 1000.4);
    addPayment(paid, 9999.0, -1); // yesterday's money is not today's revenue
    // An UPDATE changes nothing when the key has no row, so this relies on the settings table
    // already holding gym_name.
    DatabaseHelper::instance().exec(QStringLiteral("UPDATE settings SET value = ? WHERE key = 'gym_name'"),
                                    {QStringLiteral("Iron Temple")});

    DashboardScreen *screen = openDashboard();
    QVERIFY(screen != nullptr);
    QCOMPARE(screen->titleBar()->title(), QStringLiteral("Iron Temple"));
    // Active: Ends Today, Soon, Paid Up (Lapsed and Dismissed were swept to expired).
    QCOMPARE(cards(*screen), (QStringList{"6", "3", "3", "Rs. 3,500"}));
    QCOMPARE(screen->bell()->count(), 3);
    QCOMPARE(screen->bell()->bubbleText(), QStringLiteral("3"));

    // Dismissing Ends Today takes the bell from 3 to 2. The id is optional in Member and is set
    // here because the member came back from addMember().
    MemberRepository().dismissNotification(*endsToday.id);
    screen->reload();
    QCOMPARE(screen->bell()->count(), 2);
    QCOMPARE(screen->statsRow()->dueCard()->value(), QStringLiteral("3")); // dismissed members still owe
}

// Chand checks in before Ayesha yet is listed after her, so the list does not follow check-in
// order. Having left again does not remove Chand. Bilal did come today but drops out because the
// sweep expires him before the check-ins are read.
void TestDashboardScreen::todaysCheckinsListActiveVisitorsInRollOrder()
{
    const Member first = addMember(QStringLiteral("Ayesha"), 30);
    const Member lapsed = addMember(QStringLiteral("Bilal"), -3); // expired by the sweep
    const Member leftAgain = addMember(QStringLiteral("Chand"), 30);
    const Member yesterday = addMember(QStringLiteral("Dania"), 30);
    const Member absent = addMember(QStringLiteral("Ehsan"), 30);
    // Ehsan matters by never checking in; the variable just names that role.
    Q_UNUSED(absent);
    checkIn(leftAgain, true);
    checkIn(first);
    checkIn(lapsed);
    checkIn(yesterday, false, -1);

    DashboardScreen *screen = openDashboard();
    QVERIFY(screen != nullptr);
    TodayCheckins *checkins = screen->todayCheckins();
    QCOMPARE(names(checkins->model()->members()), (QStringList{"Ayesha", "Chand"}));
    QCOMPARE(checkins->countLabel()->text(), QStringLiteral("2 present"));
    QVERIFY(checkins->list()->isVisible());
    QVERIFY(!checkins->emptyBox()->isVisible());
    // The list is as tall as its tiles: the page scrolls, not the list.
    const int tile = checkins->list()->tileDelegate()->tileHeight() + TileDelegate::kGap;
    QCOMPARE(checkins->list()->height(), 2 * tile);
    const QModelIndex row = checkins->model()->index(0, 0);
    QCOMPARE(row.data(TileRoles::Subtitle).toString(), QStringLiteral("Basic Monthly"));
    QCOMPARE(row.data(TileRoles::TrailingIcon).toString(), QStringLiteral("check_circle"));
}

// Four expiring members and one lapsed make five alerts. At 200 ms apart they take well over half
// a second, so a load that waited for them would find the counter already at 5.
void TestDashboardScreen::numbersShowWhileTheSweepsHooksArePending()
{
    for (int days = 1; days <= 4; ++days)
        addMember(QStringLiteral("Expiring %1").arg(days), days);
    addMember(QStringLiteral("Lapsed"), -2);
    // Captured by reference, so it must outlive the observer's calls; the wait at the end keeps it
    // in scope until the fifth alert. Observer and pause are set before the screen opens because
    // the sweep runs in that first load.
    int handedOver = 0;
    NotificationService::instance().setAlertObserver(
        [&handedOver](const NotificationService::Alert &) { ++handedOver; });
    NotificationService::instance().setPause(std::chrono::milliseconds(200));

    DashboardScreen *screen = openDashboard();
    QVERIFY(screen != nullptr);
    // Shown at once, with the statuses the sweep wrote: Lapsed is expired.
    QVERIFY(!screen->isLoading());
    QCOMPARE(cards(*screen), (QStringList{"5", "4", "1", "Rs. 0"}));
    QCOMPARE(screen->bell()->count(), 5);
    // Less than 5 rather than exactly 0, as some alerts may have been handed over already.
    QVERIFY2(handedOver < 5, "the numbers waited for the paced hooks");
    // The hooks still come, one per pause.
    QTRY_COMPARE_WITH_TIMEOUT(handedOver, 5, 5000);
}

// Renaming a table makes the queries on it fail. In the attendance rows the members can still be
// read, yet a first load must show zeros: numbers appear together or not at all. In the later-load
// rows, two active members with one due give 2, 2, 1.
void TestDashboardScreen::failedLoadKeepsTheNumbersAndIsLogged_data()
{
    QTest::addColumn<bool>("firstLoadFails");
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QStringList>("shown");

    const QString noAttendance = QStringLiteral("ALTER TABLE attendance RENAME TO attendance_gone");
    const QString noMembers = QStringLiteral("ALTER TABLE members RENAME TO members_gone");
    QTest::newRow("first load, check-ins fail") << true << noAttendance << QStringList{"0", "0", "0", "Rs. 0"};
    QTest::newRow("first load, sweep fails") << true << noMembers << QStringList{"0", "0", "0", "Rs. 0"};
    QTest::newRow("later load, check-ins fail") << false << noAttendance << QStringList{"2", "2", "1", "Rs. 0"};
    QTest::newRow("later load, sweep fails") << false << noMembers << QStringList{"2", "2", "1", "Rs. 0"};
}

// ignoreMessage() must be called before the message appears, and the test fails if the message
// never comes. It therefore checks the log as well as silencing it.
void TestDashboardScreen::failedLoadKeepsTheNumbersAndIsLogged()
{
    QFETCH(bool, firstLoadFails);
    QFETCH(QString, breakage);
    QFETCH(QStringList, shown);

    addMember(QStringLiteral("Due"), 0);
    addMember(QStringLiteral("Fine"), 30);
    const QRegularExpression logged(QStringLiteral("^Error loading dashboard: .+"));
    if (firstLoadFails) {
        DatabaseHelper::instance().exec(breakage);
        QTest::ignoreMessage(QtDebugMsg, logged);
    }
    DashboardScreen *screen = openDashboard();
    QVERIFY(screen != nullptr);
    // The first load succeeded here, so breaking the table now and reloading shows that the
    // earlier numbers are left standing.
    if (!firstLoadFails) {
        DatabaseHelper::instance().exec(breakage);
        QTest::ignoreMessage(QtDebugMsg, logged);
        screen->reload();
    }
    QVERIFY(!screen->isLoading());
    QCOMPARE(cards(*screen), shown);
    // Due ends today and counts for the bell, Fine with 30 days left does not; hence 1 after a
    // good first load and 0 when there was none.
    QCOMPARE(screen->bell()->count(), firstLoadFails ? 0 : 1);
}

void TestDashboardScreen::failedSweepStillShowsTheNumbers_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("mend");

    QTest::newRow("read-only database") << "PRAGMA query_only = 1"
                                        << "PRAGMA query_only = 0";
    QTest::newRow("status writes refused") << "CREATE TRIGGER no_status BEFORE UPDATE OF status ON members BEGIN "
                                              "SELECT RAISE(ABORT, 'disk I/O error'); END"
                                           << "DROP TRIGGER no_status";
}

void TestDashboardScreen::failedSweepStillShowsTheNumbers()
{
    QFETCH(QString, fault);
    QFETCH(QString, mend);

    addMember(QStringLiteral("Fine"), 30);
    addMember(QStringLiteral("Lapsed"), -3); // the sweep would expire her
    DatabaseHelper::instance().exec(fault);
    // The sweep is a write: it fails, is logged, and the reading goes on.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Status sweep failed: .+")));
    DashboardScreen *screen = openDashboard();
    QVERIFY(screen != nullptr);
    QVERIFY(!screen->isLoading());
    // The normal page stays up and no message bar appears: a failed sweep goes to the log, not to
    // the user.
    QCOMPARE(screen->shownPage(), screen->scrollArea());
    // Kept for comparison after the repair. The total is 2 both times because it does not depend
    // on status; for the active count the test checks the difference of one, not a fixed value.
    const QStringList unswept = cards(*screen);
    QCOMPARE(unswept.first(), QStringLiteral("2"));
    QCOMPARE(MessageBar::forWindow(screen), nullptr);

    DatabaseHelper::instance().exec(mend);
    screen->reload();
    QCOMPARE(cards(*screen).first(), QStringLiteral("2"));
    // Swept now: one active fewer than as stored.
    QCOMPARE(cards(*screen).at(1).toInt(), unswept.at(1).toInt() - 1);
}

// The rows sit on either side of two limits. The refresh button shows from 901 and is gone at 900;
// the grids have four columns from 720 and two at 719. A ratio is width over height, so 2.5 makes
// a cell 250 wide 100 tall.
void TestDashboardScreen::gridsAndRefreshFollowTheWindowWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("statsRatio");
    QTest::addColumn<double>("actionsRatio");
    QTest::addColumn<bool>("refresh");

    QTest::newRow("1280") << 1280 << 4 << 2.5 << 3.0 << true;
    QTest::newRow("901") << 901 << 4 << 2.5 << 3.0 << true;
    QTest::newRow("900") << 900 << 4 << 2.5 << 3.0 << false;
    QTest::newRow("720") << 720 << 4 << 2.5 << 3.0 << false;
    QTest::newRow("719") << 719 << 2 << 2.0 << 2.5 << false;
    QTest::newRow("480") << 480 << 2 << 2.0 << 2.5 << false;
}

void TestDashboardScreen::gridsAndRefreshFollowTheWindowWidth()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(double, statsRatio);
    QFETCH(double, actionsRatio);
    QFETCH(bool, refresh);

    // Opened wide, then resized: the grids follow a resize, not only the start.
    DashboardScreen *screen = openDashboard({1280, 800});
    QVERIFY(screen != nullptr);
    // With a window already open this call serves to resize it. The new size may arrive later
    // through the event loop, hence the waiting comparisons for the width and the columns.
    m_ui->openWindow({width, 800});
    QTRY_COMPARE(screen->window()->width(), width);

    for (CellGrid *grid : {screen->statsRow()->grid(), screen->quickActions()->grid()}) {
        QTRY_COMPARE(grid->columns(), columns);
        // Cells run row by row. The first and the last cell of row one must share a y, and with
        // two columns the third cell must start a lower row.
        const QList<QWidget *> &cells = grid->cells();
        QCOMPARE(cells.at(1)->y(), cells.at(0)->y());
        QCOMPARE(cells.at(columns - 1)->y(), cells.at(0)->y());
        if (columns == 2)
            QVERIFY(cells.at(2)->y() > cells.at(0)->y());
        // Sizes are whole pixels, so one pixel of difference is allowed: a cell 301 wide at 2.5
        // should be 120.4 tall, and 120 passes.
        const double ratio = grid == screen->statsRow()->grid() ? statsRatio : actionsRatio;
        const QWidget *cell = cells.at(0);
        QVERIFY2(std::abs(cell->width() / ratio - cell->height()) <= 1.0,
                 qPrintable(QStringLiteral("%1 x %2").arg(cell->width()).arg(cell->height())));
    }
    QCOMPARE(screen->titleBar()->refreshButton()->isVisible(), refresh);
    // Refresh (when shown), the bell and settings, in that order.
    const QToolButton *settings = screen->titleBar()->settingsButton();
    QVERIFY(screen->bell()->x() < settings->x());
    if (refresh)
        QVERIFY(screen->titleBar()->refreshButton()->x() < screen->bell()->x());
}

// Add Member has no row here because it opens a page on the stack instead of switching a tab.
void TestDashboardScreen::quickActionsSwitchTheShellsTab_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("tab");

    QTest::newRow("Attendance") << QStringLiteral("attendanceAction") << 3;
    QTest::newRow("Collect Fee") << QStringLiteral("collectFeeAction") << 4;
    QTest::newRow("Reports") << QStringLiteral("reportsAction") << 5;
}

void TestDashboardScreen::quickActionsSwitchTheShellsTab()
{
    QFETCH(QString, action);
    QFETCH(int, tab);

    MainNav *nav = openShell();
    QVERIFY(nav != nullptr);
    auto *screen = qobject_cast<DashboardScreen *>(nav->dashboard());
    QVERIFY(screen != nullptr);
    // Looked up by object name and type, so renaming a button's object makes this null and fails
    // the test.
    auto *button = screen->findChild<QuickActionButton *>(action);
    QVERIFY(button != nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(nav->selectedIndex(), tab);

    // Back on the dashboard: it loads again.
    const int loads = screen->reloadCount();
    // The count is compared with its value just before, so earlier loads do not matter; returning
    // must add exactly one.
    nav->setTab(MainNav::kDashboardIndex);
    QCOMPARE(screen->reloadCount(), loads + 1);
}

void TestDashboardScreen::addMemberOpensTheFormAndReloadsWhenItCloses_data()
{
    QTest::addColumn<bool>("byKeyboard");

    QTest::newRow("quick action") << false;
    QTest::newRow("Ctrl+N") << true;
}

// Both ways in must lead to the same form. The key goes to the window, not to the dashboard, so
// the shortcut has to work from there.
void TestDashboardScreen::addMemberOpensTheFormAndReloadsWhenItCloses()
{
    QFETCH(bool, byKeyboard);

    DashboardScreen *screen = openDashboard();
    QVERIFY(screen != nullptr);
    if (byKeyboard)
        QTest::keyClick(m_ui->window(), Qt::Key_N, Qt::ControlModifier);
    else
        QTest::mouseClick(screen->quickActions()->addMemberButton(), Qt::LeftButton);
    QCOMPARE(m_stack->depth(), 1);
    auto *form = qobject_cast<AddMemberScreen *>(m_stack->top());
    QVERIFY(form != nullptr);
    QVERIFY(!form->isEditMode());
    // Ready to type the name.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->nameField()->lineEdit()));
    QCOMPARE(form->nameField()->label(), QStringLiteral("Full Name *"));

    // A member added on the form shows when it closes.
    addMember(QStringLiteral("New Member"), 30);
    // The member was inserted straight into the database, not through the form, so the total of 1
    // can come only from the reload that closing the form causes.
    const int loads = screen->reloadCount();
    QVERIFY(m_stack->pop());
    QCOMPARE(screen->reloadCount(), loads + 1);
    QCOMPARE(screen->statsRow()->totalCard()->value(), QStringLiteral("1"));

    // Ctrl+N does nothing while the form is already over the dashboard.
    QTest::mouseClick(screen->quickActions()->addMemberButton(), Qt::LeftButton);
    // The key goes to the form itself; a second form on top would make the depth 2.
    QTest::keyClick(m_stack->top(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(m_stack->depth(), 1);
}

void TestDashboardScreen::bellOpensTheNotificationCenterOnce()
{
    addMember(QStringLiteral("Due"), -1);
    DashboardScreen *screen = openDashboard();
    QVERIFY(screen != nullptr);
    QCOMPARE(screen->bell()->toolTip(), QStringLiteral("Notifications"));
    QCOMPARE(screen->bell()->accessibleName(), QStringLiteral("Notifications"));

    // The click returns while the dialog is still open, so the test can go on using it. Calling
    // showNotificationCenter() again must keep the same dialog instead of opening another.
    QTest::mouseClick(screen->bell(), Qt::LeftButton);
    NotificationCenterDialog *center = screen->notificationCenter();
    QVERIFY(center != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(center));
    QCOMPARE(center->dueMembers().size(), 1);
    screen->showNotificationCenter();
    QCOMPARE(screen->notificationCenter(), center);

    // The dialog may go away only after control returns to the event loop, so the test waits for
    // the accessor to become null.
    QTest::keyClick(center, Qt::Key_Escape);
    QTRY_VERIFY(screen->notificationCenter() == nullptr);
}

void TestDashboardScreen::tabFollowsTheTitleBarThenTheQuickActions()
{
    Settings::setupGuideDismissed.write(true); // the first-run steps come before the actions
    DashboardScreen *screen = openDashboard();
    QVERIFY(screen != nullptr);
    QuickActions *actions = screen->quickActions();
    // The refresh button belongs in this order because the default window is 1280 wide; at 900 or
    // less it would be hidden and could not take the focus.
    const QList<QWidget *> order{screen->titleBar()->refreshButton(),
                                 screen->bell(),
                                 screen->titleBar()->settingsButton(),
                                 actions->addMemberButton(),
                                 actions->attendanceButton(),
                                 actions->collectFeeButton(),
                                 actions->reportsButton()};
    order.first()->setFocus(Qt::TabFocusReason);
    // Starts at 1 because the first widget got the focus by hand. Each Tab goes to whatever holds
    // the focus now, so the loop walks the real chain, and a stray widget in between fails at that
    // step.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order.at(i));
    }
    // Enter on a focused quick action presses it.
    QTest::keyClick(actions->addMemberButton(), Qt::Key_Return);
    QTRY_COMPARE(m_stack->depth(), 1);
}

void TestDashboardScreen::checkinsModelKeepsTheModelContract()
{
    TodayCheckinsModel model;
    // Attached while the model is still empty, so it watches both the filling and the clearing. In
    // this mode a broken model rule is reported as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Stored through the fixture just to get members with ids; the model sees what setMembers()
    // hands it.
    const Member first = addMember(QStringLiteral("Ayesha"), 30);
    const Member second = addMember(QStringLiteral("Bilal"), 30);
    model.setMembers({first, second});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(1, 0).data(TodayCheckinsModel::MemberIdRole).toLongLong(), *second.id);
    // Two rows have indexes 0 and 1, so 2 is the first one past the end and must give an invalid
    // index.
    QVERIFY(!model.index(2, 0).isValid());
    model.setMembers({});
    QCOMPARE(model.rowCount(), 0);
}

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(TestDashboardScreen)
#include "tst_dashboard_screen.moc"

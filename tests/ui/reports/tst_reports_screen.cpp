// The reports screen on a small gym of 15 March 2025: the figures as shown,
// the period selector, the two layouts, the way to Packages, and failed loads.

#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <memory>

#include "backup/auto_backup_service.h"
#include "database/database_helper.h"
#include "kit/empty_state.h"
#include "kit/message_bar.h"
#include "kit/revenue_chart.h"
#include "kit/segmented_control.h"
#include "kit/stat_card.h"
#include "navigation/main_screens.h"
#include "reports/export_card.h"
#include "reports/insight_card.h"
#include "reports/reports_screen.h"
#include "shell/app_startup.h"
#include "shell/main_nav.h"
#include "shell/travik_app.h"
#include "support/seed.h"
#include "support/widget_fixture.h"

using Insight = ReportsScreen::Insight;
using Stat = ReportsScreen::Stat;

// Each test starts from the gym seeded by init() and opens the screen only after its own changes
// to the data, as the first load happens on opening. The expected figures are worked out by hand
// from those seeds, so a change to a member or payment there moves numbers in several tests.
class TestReportsScreen final : public QObject
{
    Q_OBJECT

public:
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void showsTheFigures();
    void periodSelectorChangesOnlyTheTakings();
    void periodSelectorByKeyboard();
    void emptyGymShowsZerosAndNoChart();
    void layoutFollowsTheWindow_data();
    void layoutFollowsTheWindow();
    void topPackageOpensPackages();
    void failedLoadKeepsTheFigures();
    void failedFirstLoadOffersARetry();

private:
    // Opens wide enough for two columns unless told otherwise, and returns null when the window
    // does not open, so callers verify the result before using it.
    ReportsScreen *openScreen(const QSize &size = {1280, 800});
    // The default joining date lies in an earlier month, so only members given a March 2025 date
    // count as new.
    static void addMember(const QString &plan, const QString &status, const QString &joinDate = "2024-06-01");
    static void pay(double amount, const QString &date, const QString &type = "monthly");

    std::unique_ptr<WidgetFixture> m_ui;
    // Filled only by topPackageOpensPackages(); the other tests show the screen alone in the
    // fixture's window.
    std::unique_ptr<TravikApp> m_app;
};

void TestReportsScreen::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    // Fixes the day that "this month", "last 7 days" and today's check-ins are reckoned from. It
    // must come before a screen is opened.
    TestEnv::setToday(QDate(2025, 3, 15));
    DatabaseHelper::instance().database();
    // Ten members, seven active; 35000 taken in all.
    for (int i = 0; i < 4; ++i)
        addMember("Quarterly Plan", "active");
    // Only the first of the three joins in March 2025, which makes the one new member of the
    // month.
    for (int i = 0; i < 3; ++i)
        addMember("Basic Monthly", "active", i == 0 ? "2025-03-02" : "2024-11-11");
    // With these two, Basic Monthly has 5 members against 4 for Quarterly Plan, but only 3 active
    // ones. Quarterly Plan therefore leads only if the top package counts active members.
    addMember("Basic Monthly", "expired");
    addMember("Basic Monthly", "inactive");
    addMember("Yearly Premium", "inactive");
    // December alone beats the 15,000 of March, so the peak month differs from the month shown by
    // default.
    pay(20000, "2024-12-05");
    pay(4000, "2025-03-02", "joining");
    pay(9000, "2025-03-10");
    pay(2000, "2025-03-15");
    // The date has to equal the day set above for the check-in to count as today's.
    DatabaseHelper::instance().exec(
        "INSERT INTO attendance (member_id, date, checked_in_at) VALUES (1, '2025-03-15', '07:30')");
}

void TestReportsScreen::cleanup()
{
    // The app goes first, while the environment it was started in still exists. The backup service
    // is a shared instance that outlives a test, so it is stopped before the fixture is taken
    // down.
    m_app.reset();
    AutoBackupService::instance().stop();
    m_ui.reset();
}

ReportsScreen *TestReportsScreen::openScreen(const QSize &size)
{
    if (m_ui->openWindow(size) == nullptr)
        return nullptr;
    return m_ui->add(new ReportsScreen);
}

void TestReportsScreen::addMember(const QString &plan, const QString &status, const QString &joinDate)
{
    // Static, so it runs on through the tests: init() takes 1 to 10 the first time and 11 to 20
    // the next. Tests should not count on a certain number.
    static int roll = 0;
    // The expiry lies after the fixed day for each member, even those seeded as expired, so the
    // Expired figure of 1 can only come from the status.
    Seed::numberedJoiner(++roll, joinDate).plan(plan).expires(QStringLiteral("2025-05-01")).status(status).add();
}

void TestReportsScreen::pay(double amount, const QString &date, const QString &type)
{
    // Member 1 makes all the payments, so an average over paying members would come out
    // differently from one over active members.
    Seed::payment(1).amount(amount).type(type).on(date).created(date + QStringLiteral(" 10:00:00")).add();
}

void TestReportsScreen::showsTheFigures()
{
    ReportsScreen *screen = openScreen();
    QVERIFY(screen);
    // Opening does not wait, so the first load must be complete by the time the screen has been
    // added.
    QVERIFY(!screen->isLoading());
    QCOMPARE(screen->period(), ReportPeriod::Month);
    QCOMPARE(screen->periodSelector()->currentIndex(), 1);
    // 4,000 + 9,000 + 2,000 from March; the 20,000 of December stay out.
    QCOMPARE(screen->revenueValue()->text(), QStringLiteral("Rs. 15,000"));
    QCOMPARE(screen->revenueCaption()->text(), QStringLiteral("This month"));

    QCOMPARE(screen->statCard(Stat::Total)->caption(), QStringLiteral("Total Members"));
    QCOMPARE(screen->statCard(Stat::Total)->value(), QStringLiteral("10"));
    QCOMPARE(screen->statCard(Stat::Active)->value(), QStringLiteral("7"));
    QCOMPARE(screen->statCard(Stat::Expired)->value(), QStringLiteral("1"));
    QCOMPARE(screen->statCard(Stat::Expiring)->caption(), QStringLiteral("Expiring"));

    QCOMPARE(screen->insightCard(Insight::TopPackage)->value(), QStringLiteral("Quarterly Plan"));
    QCOMPARE(screen->insightCard(Insight::TopPackage)->subtitle(), QStringLiteral("4 members"));
    QCOMPARE(screen->insightCard(Insight::PeakMonth)->value(), QStringLiteral("Dec 2024"));
    QCOMPARE(screen->insightCard(Insight::PeakMonth)->subtitle(), QStringLiteral("Rs. 20,000"));
    QCOMPARE(screen->insightCard(Insight::NewThisMonth)->value(), QStringLiteral("1"));
    QCOMPARE(screen->insightCard(Insight::NewThisMonth)->subtitle(), QStringLiteral("joined recently"));
    QCOMPARE(screen->insightCard(Insight::AvgPerMember)->title(), QStringLiteral("Avg Rev / Member"));
    // 35,000 / 7 active members. Dividing by all ten would give 3,500.
    QCOMPARE(screen->insightCard(Insight::AvgPerMember)->value(), QStringLiteral("Rs. 5,000"));
    QCOMPARE(screen->insightCard(Insight::AvgPerMember)->subtitle(), QStringLiteral("lifetime average"));
    // 7 active of 10 members, shown with one decimal.
    QCOMPARE(screen->insightCard(Insight::Retention)->value(), QStringLiteral("70.0%"));
    QCOMPARE(screen->insightCard(Insight::Retention)->subtitle(), QStringLiteral("active / total"));
    QCOMPARE(screen->insightCard(Insight::TodayCheckIns)->value(), QStringLiteral("1"));
    QCOMPARE(screen->insightCard(Insight::TodayCheckIns)->subtitle(), QStringLiteral("attendance today"));

    QVERIFY(screen->chartSection()->isVisible());
    const QList<RevenueChart::Month> months = screen->chart()->months();
    // Every month of the six back has its slot, those without takings at 0.
    QCOMPARE(months.size(), 7);
    QCOMPARE(months.first().month, QStringLiteral("2024-09"));
    QCOMPARE(months.first().total, 0.0);
    // September is slot 0, so December is slot 3; a skipped empty month would shift it.
    QCOMPARE(months.at(3).month, QStringLiteral("2024-12"));
    QCOMPARE(months.last().total, 15000.0);
}

void TestReportsScreen::periodSelectorChangesOnlyTheTakings()
{
    ReportsScreen *screen = openScreen();
    QVERIFY(screen);
    const QString members = screen->statCard(Stat::Total)->value();
    const QString peak = screen->insightCard(Insight::PeakMonth)->value();
    // Taken after the first load, so that the click can be shown to cause exactly one more.
    const int loads = screen->reloadCount();

    SegmentedControl *selector = screen->periodSelector();
    // segmentRect() is used in the selector's own coordinates, the same that mouseClick() expects.
    QTest::mouseClick(selector, Qt::LeftButton, {}, selector->segmentRect(0).center());
    QCOMPARE(screen->period(), ReportPeriod::Week);
    QCOMPARE(selector->currentIndex(), 0);
    QCOMPARE(screen->reloadCount(), loads + 1);
    // 9,000 + 2,000; the 4,000 paid on 2 March fall before the week.
    QCOMPARE(screen->revenueValue()->text(), QStringLiteral("Rs. 11,000")); // 8 to 15 March
    QCOMPARE(screen->revenueCaption()->text(), QStringLiteral("Last 7 days"));
    QCOMPARE(screen->chart()->months().size(), 2); // February (empty) and March

    QTest::mouseClick(selector, Qt::LeftButton, {}, selector->segmentRect(2).center());
    QCOMPARE(screen->period(), ReportPeriod::Year);
    // The same sum as for the month, since the other payment belongs to 2024. The caption and the
    // chart length tell the two periods apart.
    QCOMPARE(screen->revenueValue()->text(), QStringLiteral("Rs. 15,000"));
    QCOMPARE(screen->revenueCaption()->text(), QStringLiteral("This year (2025)"));
    QCOMPARE(screen->chart()->months().size(), 13); // March 2024 to March 2025

    // Members and peak month do not depend on the period, so they must match the values noted
    // before the clicks.
    QCOMPARE(screen->statCard(Stat::Total)->value(), members);
    QCOMPARE(screen->insightCard(Insight::PeakMonth)->value(), peak);
}

void TestReportsScreen::periodSelectorByKeyboard()
{
    ReportsScreen *screen = openScreen();
    QVERIFY(screen);
    SegmentedControl *selector = screen->periodSelector();
    selector->setFocus();
    // Focus arrives only once the window is active, which can take a moment, hence the retry.
    QTRY_VERIFY(selector->hasFocus());
    QTest::keyClick(selector, Qt::Key_Left);
    QCOMPARE(screen->period(), ReportPeriod::Month); // moving is not choosing
    QTest::keyClick(selector, Qt::Key_Space);
    QCOMPARE(screen->period(), ReportPeriod::Week);
    // End moves to the last segment, and Return chooses just as Space did above.
    QTest::keyClick(selector, Qt::Key_End);
    QTest::keyClick(selector, Qt::Key_Return);
    QCOMPARE(screen->period(), ReportPeriod::Year);
    QCOMPARE(screen->revenueCaption()->text(), QStringLiteral("This year (2025)"));
}

void TestReportsScreen::emptyGymShowsZerosAndNoChart()
{
    // Attendance and payments refer to members, so they are deleted first; that order also holds
    // where foreign keys are enforced.
    DatabaseHelper::instance().exec("DELETE FROM attendance");
    DatabaseHelper::instance().exec("DELETE FROM payments");
    DatabaseHelper::instance().exec("DELETE FROM members");
    ReportsScreen *screen = openScreen();
    QVERIFY(screen);
    QCOMPARE(screen->revenueValue()->text(), QStringLiteral("Rs. 0"));
    QCOMPARE(screen->statCard(Stat::Total)->value(), QStringLiteral("0"));
    QCOMPARE(screen->insightCard(Insight::TopPackage)->value(), QStringLiteral("\u2014"));
    QCOMPARE(screen->insightCard(Insight::TopPackage)->subtitle(), QStringLiteral("0 members"));
    QCOMPARE(screen->insightCard(Insight::PeakMonth)->value(), QStringLiteral("\u2014"));
    QCOMPARE(screen->insightCard(Insight::PeakMonth)->subtitle(), QStringLiteral("Rs. 0"));
    // With no members the average and the retention have a divisor of 0 and must still show as
    // plain zeros.
    QCOMPARE(screen->insightCard(Insight::AvgPerMember)->value(), QStringLiteral("Rs. 0"));
    QCOMPARE(screen->insightCard(Insight::Retention)->value(), QStringLiteral("0.0%"));
    QVERIFY(!screen->chartSection()->isVisible());
    // Grabbing paints the whole screen once, so drawing without data is exercised too.
    QVERIFY(!screen->grab().isNull());
}

void TestReportsScreen::layoutFollowsTheWindow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("chartHeight");
    QTest::addColumn<int>("insightsPerRow");

    // The fixture's window has no sidebar: the right column has the rest.
    QTest::newRow("1280: two columns") << 1280 << true << ReportsScreen::kWideChartHeight << 3;
    // 901 and 900 stand on either side of the breakpoint. Just above it the left column keeps its
    // fixed width, which leaves room for only two insights in a row.
    QTest::newRow("901: two columns, insights as fit") << 901 << true << ReportsScreen::kWideChartHeight << 2;
    QTest::newRow("900: one column") << 900 << false << ReportsScreen::kNarrowChartHeight << 2;
    QTest::newRow("800: one column") << 800 << false << ReportsScreen::kNarrowChartHeight << 2;
}

void TestReportsScreen::layoutFollowsTheWindow()
{
    QFETCH(int, width);
    QFETCH(bool, wide);
    QFETCH(int, chartHeight);
    QFETCH(int, insightsPerRow);

    ReportsScreen *screen = openScreen({width, 800});
    QVERIFY(screen);
    // The layout may settle only after the window has its size, so this retries; the checks after
    // it rely on it being done.
    QTRY_COMPARE(screen->isWideLayout(), wide);
    QCOMPARE(screen->chart()->height(), chartHeight);
    int perRow = 0;
    // Counts the cards at the same height as the top package card, itself included, which gives
    // the length of its row. Insight::Count serves as the end mark.
    for (int i = 0; i < static_cast<int>(Insight::Count); ++i)
        perRow += screen->insightCard(Insight(i))->y() == screen->insightCard(Insight::TopPackage)->y() ? 1 : 0;
    QCOMPARE(perRow, insightsPerRow);
    // Climbs from the part through its parents to the nearest scroll area, or gives null if there
    // is none.
    const auto scrollOf = [](QWidget *part) {
        for (QWidget *at = part; at != nullptr; at = at->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(at))
                return scroll;
        }
        // The cast gives both returns the same type, which the lambda needs to deduce its own.
        return static_cast<QScrollArea *>(nullptr);
    };
    QScrollArea *left = scrollOf(screen->periodSelector());
    QScrollArea *right = scrollOf(screen->chartSection());
    QVERIFY(left);
    QCOMPARE(left == right, !wide); // each column scrolls on its own
    QCOMPARE(scrollOf(screen->exportSection()), left);
    QVERIFY(screen->exportSection()->findChild<ExportCard *>());
    if (wide)
        QCOMPARE(left->width(), ReportsScreen::kLeftColumnWidth);
    else
        QVERIFY(screen->periodSelector()->width() <= 1000);

    // Across the breakpoint the other layout takes the same parts, and the
    // chosen period stays.
    screen->setPeriod(ReportPeriod::Year);
    // Goes to the other side of the breakpoint: the 1280 and 901 rows shrink to 800, the 900 and
    // 800 rows grow to 1280.
    QVERIFY(m_ui->openWindow({wide ? 800 : 1280, 800}));
    QTRY_COMPARE(screen->isWideLayout(), !wide);
    QCOMPARE(screen->period(), ReportPeriod::Year);
    QCOMPARE(screen->periodSelector()->currentIndex(), 2);
    QCOMPARE(screen->chart()->height(), wide ? ReportsScreen::kNarrowChartHeight : ReportsScreen::kWideChartHeight);
}

void TestReportsScreen::topPackageOpensPackages()
{
    // Leaves the members in place but none active, so the top package has nothing to name.
    DatabaseHelper::instance().exec("UPDATE members SET status = 'expired'");
    m_app = std::make_unique<TravikApp>(&createMainScreen);
    m_app->resize(1280, 800);
    QVERIFY(WidgetFixture::show(m_app.get()));
    // The main navigation is fetched only once startup reports Ready.
    QVERIFY(QTest::qWaitFor([this] { return m_app->startup()->state() == AppStartup::State::Ready; }));
    MainNav *nav = m_app->startup()->mainNav();
    QVERIFY(nav);
    // Tab 5 holds the reports, which the cast below confirms; tab 2 is Packages.
    nav->setTab(5);
    auto *screen = qobject_cast<ReportsScreen *>(nav->shownScreen());
    QVERIFY(screen);

    // No active member: "—" and 0 members, and the way to Packages still open.
    InsightCard *top = screen->insightCard(Insight::TopPackage);
    QCOMPARE(top->value(), QStringLiteral("\u2014"));
    QCOMPARE(top->subtitle(), QStringLiteral("0 members"));
    QVERIFY(top->leadsSomewhere());
    QVERIFY(!screen->insightCard(Insight::PeakMonth)->leadsSomewhere());
    QTest::mouseClick(top, Qt::LeftButton);
    QCOMPARE(nav->selectedIndex(), 2);

    // Comes back for the keyboard way with the same card pointer, so the screen has to live on
    // while another tab is shown.
    nav->setTab(5);
    top->setFocus();
    QTest::keyClick(top, Qt::Key_Return);
    QCOMPARE(nav->selectedIndex(), 2);
}

void TestReportsScreen::failedLoadKeepsTheFigures()
{
    ReportsScreen *screen = openScreen();
    QVERIFY(screen);
    // Makes queries on payments fail while members can still be read, so a load breaks partway
    // through the data.
    DatabaseHelper::instance().exec("ALTER TABLE payments RENAME TO payments_away");
    screen->setPeriod(ReportPeriod::Week);

    // A failed load must end the loading state too.
    QVERIFY(!screen->isLoading());
    QCOMPARE(screen->revenueValue()->text(), QStringLiteral("Rs. 15,000"));
    QCOMPARE(screen->revenueCaption()->text(), QStringLiteral("This month")); // still names what is shown
    QCOMPARE(screen->statCard(Stat::Total)->value(), QStringLiteral("10"));
    QVERIFY(screen->chartSection()->isVisible());
    const MessageBar *bar = MessageBar::forWindow(m_ui->window());
    QVERIFY(bar);
    QCOMPARE(bar->currentKind(), MessageBar::Kind::Error);
    QVERIFY(bar->currentText().startsWith(QStringLiteral("Could not load the reports: ")));

    DatabaseHelper::instance().exec("ALTER TABLE payments_away RENAME TO payments");
    screen->reload();
    // The failed load did not undo the choice of Week: the plain reload() now brings its 9,000 +
    // 2,000.
    QCOMPARE(screen->revenueValue()->text(), QStringLiteral("Rs. 11,000"));
}

void TestReportsScreen::failedFirstLoadOffersARetry()
{
    DatabaseHelper::instance().exec("ALTER TABLE payments RENAME TO payments_away");
    ReportsScreen *screen = openScreen();
    QVERIFY(screen);
    QVERIFY(!screen->isLoading());
    // Unlike a later failure, the first one has no earlier figures to keep, so the empty page
    // takes their place.
    QVERIFY(qobject_cast<EmptyState *>(screen->shownPage()));
    QVERIFY(!screen->revenueValue()->isVisible());
    QTRY_VERIFY(MessageBar::forWindow(m_ui->window()) != nullptr);

    DatabaseHelper::instance().exec("ALTER TABLE payments_away RENAME TO payments");
    // Loading again by call is enough to swap the empty page for the figures; the screen need not
    // be opened anew.
    screen->reload();
    QVERIFY(screen->revenueValue()->isVisible());
    QCOMPARE(screen->revenueValue()->text(), QStringLiteral("Rs. 15,000"));
}

QTEST_MAIN(TestReportsScreen)
#include "tst_reports_screen.moc"

/*
 * Checks report figures by seeding members, payments and visits, loading the figures for a week,
 * month or year, and comparing them with sums worked out by hand. Before each test init() makes a
 * new environment, fixes today's date and adds one inactive member, to whom pay() books its
 * payments. Tests of the range and of month labels compute from their arguments alone. The others
 * go through the one ReportRepository, which stays the same while the database under it changes.
 * Amounts and dates sit on both sides of each boundary, so a limit that is off by a day changes
 * the result.
 */
#include <memory>

#include <QTest>

#include "database/database_helper.h"
#include "reports/report_repository.h"
#include "support/seed.h"
#include "support/test_env.h"
#include "utils/formatters.h"

// The reports' figures on small gyms built row by row, on a pinned 15 March
// 2025 unless a test says otherwise.
Q_DECLARE_METATYPE(ReportPeriod)

class TstReportRepository final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Runs after a failed test as well, so the rows of one test do not reach the next.
    void cleanup() { m_env.reset(); }

    void range_data();
    void range();
    void revenueCoversThePeriodOnly_data();
    void revenueCoversThePeriodOnly();
    void chartMonthsReachBack_data();
    void chartMonthsReachBack();
    void adjustmentOnlyMonthKeepsItsRow();

    void insightsOfASmallGym();
    void topPlanTieGoesToTheFirstName();
    void monthLabel_data();
    void monthLabel();
    void emptyGymGivesZerosAndDashes();
    void noActiveMemberAvoidsDivisionByZero();
    void periodChangesOnlyRevenueAndChart();

private:
    static void addMember(const QString &plan, const QString &status, const QString &joinDate = "2024-06-01");
    static void pay(double amount, const QString &date, const QString &type = "monthly");
    static void attend(qint64 memberId, const QString &date, bool checkedOut);
    static QStringList months(const ReportFigures &figures);

    std::unique_ptr<TestEnv> m_env;
    ReportRepository m_reports;
};

void TstReportRepository::init()
{
    m_env = std::make_unique<TestEnv>();
    // All expected dates count from this day, so moving it means working out the boundary dates of
    // the tests again.
    TestEnv::setToday(QDate(2025, 3, 15));
    DatabaseHelper::instance().database();
    // Payments need a member to belong to; it is inactive so that it does
    // not change the counts the tests look at.
    addMember("Basic Monthly", "inactive");
}

void TstReportRepository::addMember(const QString &plan, const QString &status, const QString &joinDate)
{
    // The number runs on through the whole test program, so it is not the member's id. Ids start
    // again with each new database: the member from init() is 1 and the first one a test adds is
    // 2.
    static int roll = 0;
    // The expiry lies after the pinned day whatever the status, so a member seeded as "expired" is
    // told apart by the stored status and not by the date.
    Seed::numberedJoiner(++roll, joinDate).plan(plan).expires(QStringLiteral("2025-04-01")).status(status).add();
}

void TstReportRepository::pay(double amount, const QString &date, const QString &type)
{
    // Both the payment date and the creation time fall on the given day, so the two cannot
    // disagree about the period.
    Seed::payment(1).amount(amount).type(type).on(date).created(date + QStringLiteral(" 10:00:00")).add();
}

void TstReportRepository::attend(qint64 memberId, const QString &date, bool checkedOut)
{
    // A null time out stands for a visit that has not ended.
    Seed::visit(memberId)
        .on(date)
        .in(QStringLiteral("08:00"))
        .out(checkedOut ? QVariant(QStringLiteral("09:30")) : QVariant())
        .add();
}

// Keeps the order of the rows, so comparing the list checks the sorting and the gaps as well as
// which months are there.
QStringList TstReportRepository::months(const ReportFigures &figures)
{
    QStringList result;
    for (const Row &row : figures.monthlyRevenue)
        result.append(row.value("month").toString());
    return result;
}

void TstReportRepository::range_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<ReportPeriod>("period");
    QTest::addColumn<QString>("firstDay");
    QTest::addColumn<int>("chartMonths");
    QTest::addColumn<QString>("label");

    const QDateTime ides(QDate(2025, 3, 15), QTime(10, 0));
    // 15 March less 7 days is 8 March, and both ends count, which gives eight dates under a label
    // of seven days.
    QTest::newRow("week: eight dates") << ides << ReportPeriod::Week << "2025-03-08" << 1 << "Last 7 days";
    QTest::newRow("month: the 1st") << ides << ReportPeriod::Month << "2025-03-01" << 6 << "This month";
    QTest::newRow("year: 1 January") << ides << ReportPeriod::Year << "2025-01-01" << 12 << "This year (2025)";
    // Three days into January a week reaches back to 27 December. At half past midnight the UTC
    // date is still 2 January in a zone an hour or more ahead, so these rows also hold the range
    // to the local date.
    const QDateTime newYear(QDate(2025, 1, 3), QTime(0, 30));
    QTest::newRow("week across the new year") << newYear << ReportPeriod::Week << "2024-12-27" << 1 << "Last 7 days";
    QTest::newRow("year on its first days")
        << newYear << ReportPeriod::Year << "2025-01-01" << 12 << "This year (2025)";
}

// The moment is passed in, so the pinned day of init() plays no part here.
void TstReportRepository::range()
{
    QFETCH(QDateTime, now);
    QFETCH(ReportPeriod, period);
    QFETCH(QString, firstDay);
    QFETCH(int, chartMonths);
    QFETCH(QString, label);

    const ReportRange range = ReportRange::of(period, now);
    QCOMPARE(range.firstDay, firstDay);
    QCOMPARE(range.lastDay, DateHelper::toIso(now.date()));
    QCOMPARE(range.chartMonths, chartMonths);
    QCOMPARE(periodLabel(period, now.date()), label);
}

// The expected sums are 7, 31 and 127. A week of 15 would mean that the 8 paid on 7 March was let
// in; a week of 5 would mean that the 2 paid on 8 March was left out.
void TstReportRepository::revenueCoversThePeriodOnly_data()
{
    QTest::addColumn<ReportPeriod>("period");
    QTest::addColumn<double>("revenue");

    QTest::newRow("week") << ReportPeriod::Week << 1.0 + 2.0 + 4.0;
    QTest::newRow("month") << ReportPeriod::Month << 1.0 + 2.0 + 4.0 + 8.0 + 16.0;
    QTest::newRow("year") << ReportPeriod::Year << 1.0 + 2.0 + 4.0 + 8.0 + 16.0 + 32.0 + 64.0;
}

void TstReportRepository::revenueCoversThePeriodOnly()
{
    QFETCH(ReportPeriod, period);
    QFETCH(double, revenue);

    // Each amount a power of two, so the sum names the days counted.
    pay(1, "2025-03-15");               // today
    pay(2, "2025-03-08");               // seven days back
    pay(4, "2025-03-10", "joining");    // every type counts
    pay(8, "2025-03-07");               // before the week
    pay(16, "2025-03-01");              // first of the month
    pay(32, "2025-02-28");              // before the month
    pay(64, "2025-01-01");              // first of the year
    pay(128, "2024-12-31");             // before the year
    pay(256, "2025-03-16");             // after today: never counted
    pay(0, "2025-03-12", "adjustment"); // adds nothing

    QCOMPARE(m_reports.load(period).revenue, revenue);
}

void TstReportRepository::chartMonthsReachBack_data()
{
    QTest::addColumn<ReportPeriod>("period");
    QTest::addColumn<QStringList>("months");
    QTest::addColumn<double>("firstTotal");

    // The chart starts a number of months back to the day, not on the first of a month. One month
    // back from 15 March is 15 February, so February shows 300 without the 100 paid on the 14th.
    QTest::newRow("week: from 15 February") << ReportPeriod::Week << QStringList{"2025-02", "2025-03"} << 300.0;
    // Six months back is 15 September, so that month shows 20 and not 30.
    QTest::newRow("month: from 15 September")
        << ReportPeriod::Month << QStringList{"2024-09", "2024-10", "2024-12", "2025-02", "2025-03"} << 20.0;
    // Twelve months back to the day touches thirteen calendar months, of which six have payments
    // here. March 2024 shows the 5 from the 15th without the 7 from the 14th.
    QTest::newRow("year: thirteen months")
        << ReportPeriod::Year << QStringList{"2024-03", "2024-09", "2024-10", "2024-12", "2025-02", "2025-03"} << 5.0;
}

void TstReportRepository::chartMonthsReachBack()
{
    QFETCH(ReportPeriod, period);
    QFETCH(QStringList, months);
    QFETCH(double, firstTotal);

    pay(7, "2024-03-14");  // more than a year back
    pay(5, "2024-03-15");  // a year back to the day
    pay(10, "2024-09-14"); // a day before six months back
    pay(20, "2024-09-15"); // six months back to the day
    pay(40, "2024-10-31");
    pay(80, "2024-12-01"); // November has no payment and no row
    pay(100, "2025-02-14");
    pay(300, "2025-02-15");
    pay(500, "2025-03-15");

    const ReportFigures figures = m_reports.load(period);
    // The fetched variable hides the method of the same name, hence this->. A mismatch ends the
    // test here, so first() and last() below are not called on an empty list.
    QCOMPARE(this->months(figures), months);
    QCOMPARE(figures.monthlyRevenue.first().value("total").toDouble(), firstTotal);
    QCOMPARE(figures.monthlyRevenue.last().value("total").toDouble(), 500.0);
}

// A month gets its row from having a payment, not from having income: January holds one payment
// that adds up to 0. The best month goes by the total, so February wins with 2500.
void TstReportRepository::adjustmentOnlyMonthKeepsItsRow()
{
    pay(0, "2025-01-20", "adjustment");
    pay(2500, "2025-02-03");

    const ReportFigures figures = m_reports.load(ReportPeriod::Month);
    QCOMPARE(months(figures), (QStringList{"2025-01", "2025-02"}));
    QCOMPARE(figures.monthlyRevenue.first().value("total").toDouble(), 0.0);
    QCOMPARE(figures.monthlyRevenue.first().value("count").toInt(), 1);
    QCOMPARE(figures.bestMonth, QStringLiteral("Feb 2025"));
}

void TstReportRepository::insightsOfASmallGym()
{
    // Ten members (the fixture's inactive one included), seven active.
    for (int i = 0; i < 4; ++i)
        addMember("Quarterly Plan", "active");
    // With the fixture's member, this plan ends up with five members but only three active ones.
    // Quarterly Plan has four, all active, so it leads only if inactive and expired members are
    // left out.
    for (int i = 0; i < 3; ++i)
        addMember("Basic Monthly", "active", i == 0 ? "2025-03-01" : "2024-11-11");
    // Joined on the pinned day and already expired. With the active member who joined on 1 March
    // this makes the two new members of the month.
    addMember("Basic Monthly", "expired", "2025-03-15");
    addMember("Yearly Premium", "inactive", "2025-02-28");

    // Lies outside the month, so it is missing from the revenue of 4000 + 11000 = 15000, yet it
    // counts in the average per member and makes December the best month.
    pay(20000, "2024-12-05");
    pay(4000, "2025-03-02", "joining");
    pay(11000, "2025-03-05");
    attend(2, "2025-03-15", true);
    attend(3, "2025-03-15", false);
    // The visit of the day before must not count as a check-in of today.
    attend(4, "2025-03-14", true);

    const ReportFigures figures = m_reports.load(ReportPeriod::Month);
    QCOMPARE(figures.memberStats.total, 10);
    QCOMPARE(figures.memberStats.active, 7);
    // 7 active of 10 members is 70 percent.
    QCOMPARE(figures.retention, 70.0);
    QCOMPARE(figures.avgPerMember, 5000.0); // 35000 over 7 active
    QCOMPARE(figures.topPlan, QStringLiteral("Quarterly Plan"));
    QCOMPARE(figures.topPlanCount, 4);
    QCOMPARE(figures.bestMonth, QStringLiteral("Dec 2024"));
    QCOMPARE(figures.bestMonthTotal, 20000.0);
    QCOMPARE(figures.newThisMonth, 2);  // every status counts; 28 February does not
    QCOMPARE(figures.todayCheckIns, 2); // checked out or not
    QCOMPARE(figures.revenue, 15000.0);
}

// Zumba and Boxing have two active members each. Zumba is added first, so Boxing can win only by
// its name. Cardio would lead with three if its two expired members counted.
void TstReportRepository::topPlanTieGoesToTheFirstName()
{
    for (const char *plan : {"Zumba", "Boxing", "Zumba", "Boxing", "Cardio"})
        addMember(plan, "active");
    addMember("Cardio", "expired");
    addMember("Cardio", "expired");

    const ReportFigures figures = m_reports.load(ReportPeriod::Month);
    QCOMPARE(figures.topPlan, QStringLiteral("Boxing"));
    QCOMPARE(figures.topPlanCount, 2);
}

void TstReportRepository::monthLabel_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("label");

    QTest::newRow("March") << "2025-03"
                           << "Mar 2025";
    QTest::newRow("December") << "2024-12"
                              << "Dec 2024";
    QTest::newRow("January") << "2026-01"
                             << "Jan 2026";
    // From here on the input is no year and month, and the label falls back to a dash. The last
    // row shows that even a valid full date is refused.
    QTest::newRow("no date") << ""
                             << "\u2014";
    QTest::newRow("month 13") << "2025-13"
                              << "\u2014";
    QTest::newRow("not a month") << "2025-xx"
                                 << "\u2014";
    QTest::newRow("three parts") << "2025-03-01"
                                 << "\u2014";
}

void TstReportRepository::monthLabel()
{
    QFETCH(QString, month);
    QFETCH(QString, label);
    QCOMPARE(ReportRepository::monthLabel(month), label);
}

void TstReportRepository::emptyGymGivesZerosAndDashes()
{
    // Removes the member from init(), which no payment or visit refers to yet, so that the total
    // is 0 too.
    DatabaseHelper::instance().exec("DELETE FROM members");

    const ReportFigures figures = m_reports.load(ReportPeriod::Year);
    QCOMPARE(figures.revenue, 0.0);
    QVERIFY(figures.monthlyRevenue.isEmpty());
    QCOMPARE(figures.memberStats.total, 0);
    // A figure that is a name shows a dash when there is nothing to name, while the numbers beside
    // it show 0.
    QCOMPARE(figures.topPlan, QStringLiteral("\u2014"));
    QCOMPARE(figures.topPlanCount, 0);
    QCOMPARE(figures.bestMonth, QStringLiteral("\u2014"));
    QCOMPARE(figures.bestMonthTotal, 0.0);
    QCOMPARE(figures.newThisMonth, 0);
    QCOMPARE(figures.avgPerMember, 0.0);
    QCOMPARE(figures.retention, 0.0);
    QCOMPARE(figures.todayCheckIns, 0);
}

// Two members, neither active, and 35000 paid: the average would divide by 0 and has to come out
// as 0. The top plan is a dash although both members have a plan, because only active members
// count for it.
void TstReportRepository::noActiveMemberAvoidsDivisionByZero()
{
    addMember("Basic Monthly", "expired");
    pay(35000, "2025-03-01");

    const ReportFigures figures = m_reports.load(ReportPeriod::Month);
    QCOMPARE(figures.memberStats.active, 0);
    QCOMPARE(figures.avgPerMember, 0.0);
    QCOMPARE(figures.retention, 0.0);
    QCOMPARE(figures.topPlan, QStringLiteral("\u2014"));
    QCOMPARE(figures.topPlanCount, 0);
}

void TstReportRepository::periodChangesOnlyRevenueAndChart()
{
    // One active member of two, payments and a visit keep the compared figures from all being
    // zero, where equality would say little.
    addMember("Basic Monthly", "active", "2025-03-03");
    pay(1000, "2025-03-14");
    // The larger payment lies outside the week and its chart, so the best month agrees between the
    // two loads only if it is found over more than the chosen period.
    pay(2000, "2025-01-10");
    attend(2, "2025-03-15", false);

    const ReportFigures week = m_reports.load(ReportPeriod::Week);
    const ReportFigures year = m_reports.load(ReportPeriod::Year);
    QCOMPARE(week.revenue, 1000.0);
    QCOMPARE(year.revenue, 3000.0);
    QCOMPARE(months(week), QStringList{"2025-03"});
    QCOMPARE(months(year), (QStringList{"2025-01", "2025-03"}));
    // From here on the two loads are compared with each other, not with fixed numbers;
    // insightsOfASmallGym() checks such figures by value.
    QCOMPARE(week.memberStats, year.memberStats);
    QCOMPARE(week.topPlan, year.topPlan);
    QCOMPARE(week.bestMonth, year.bestMonth);
    QCOMPARE(week.newThisMonth, year.newThisMonth);
    QCOMPARE(week.avgPerMember, year.avgPerMember);
    QCOMPARE(week.retention, year.retention);
    QCOMPARE(week.todayCheckIns, year.todayCheckIns);
}

QTEST_GUILESS_MAIN(TstReportRepository)
#include "tst_report_repository.moc"

// The revenue chart from plain lists of months: its vertical range, its
// labels, where its bars stand, what hovering shows, and the transition.

#include <QDate>
#include <QLayout>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <memory>

#include "kit/app_theme.h"
#include "kit/revenue_chart.h"
#include "support/widget_fixture.h"

using Months = QList<RevenueChart::Month>;

// Calculations that need no widget are called as static functions straight from the data rows.
// Checks that depend on size or painting first build a chart with shownChart().
class TestRevenueChart final : public QObject
{
    Q_OBJECT

public:
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    // No window is opened here, because shownChart() opens one in the size the test asks for.
    void init() { m_ui = std::make_unique<WidgetFixture>(); }
    void cleanup() { m_ui.reset(); }

    void range_data();
    void range();
    void axisLabels_data();
    void axisLabels();
    void everyMonthHasItsSlot_data();
    void everyMonthHasItsSlot();
    void labels_data();
    void labels();
    void barsStandSideBySideWithoutGaps_data();
    void barsStandSideBySideWithoutGaps();
    void zeroMonthKeepsItsPlaceWithoutHeight();
    void emptyChartPaintsNothingAndHasNoBar();
    void hoverShowsTheFormattedTotal();
    void transitionEndsAtTheNewHeights();

private:
    RevenueChart *shownChart(const Months &months, const QSize &size = {600, 300});

    std::unique_ptr<WidgetFixture> m_ui;
};

// Opens a window, adds a chart with the given months and settles its size. Returns null if the
// window cannot be opened; QVERIFY cannot be used here because its plain return does not fit a
// function with a result, so the callers check the pointer.
RevenueChart *TestRevenueChart::shownChart(const Months &months, const QSize &size)
{
    // The chart fills the fixture's window, which has no margins.
    if (m_ui->openWindow(size) == nullptr)
        return nullptr;
    auto *chart = m_ui->add(new RevenueChart);
    chart->setMonths(months);
    // Runs the layout now instead of on a later event. Bar rectangles depend on the chart's size
    // and are read right after this returns.
    m_ui->window()->layout()->activate();
    return chart;
}

void TestRevenueChart::range_data()
{
    QTest::addColumn<Months>("months");
    // Zero is not listed among the ticks, and the last entry is also the expected range.
    QTest::addColumn<QList<double>>("ticks");

    // Three or four round steps; the top one is the range.
    QTest::newRow("no month") << Months{} << QList<double>{250, 500, 750, 1000};
    // Three steps of 20,000 reach 60,000, the first such top that holds 50,000.
    QTest::newRow("one month") << Months{{"2025-03", 50000}} << QList<double>{20000, 40000, 60000};
    QTest::newRow("largest of several") << Months{{"2025-01", 20000}, {"2025-02", 45000}, {"2025-03", 30000}}
                                        << QList<double>{20000, 40000, 60000};
    // A total exactly on the top step needs no further room: 4 * 1,000 holds 4,000.
    QTest::newRow("on a step") << Months{{"2025-01", 4000}} << QList<double>{1000, 2000, 3000, 4000};
    // One more than four steps of 1,000 can hold, so the step grows to 2,000 and three of them
    // reach 6,000.
    QTest::newRow("just above a step") << Months{{"2025-01", 4001}} << QList<double>{2000, 4000, 6000};
    // Steps of 2,000 would take five to hold 9,000, more than the four allowed, so 2,500 is used
    // and the top is 10,000.
    QTest::newRow("steps of 2.5") << Months{{"2025-01", 9000}} << QList<double>{2500, 5000, 7500, 10000};
    // With nothing above zero the range falls back to the same 1,000 as an empty list, so heights
    // are never divided by zero.
    QTest::newRow("only zero totals") << Months{{"2025-01", 0}, {"2025-02", 0}} << QList<double>{250, 500, 750, 1000};
    QTest::newRow("negative totals") << Months{{"2025-01", -500}} << QList<double>{250, 500, 750, 1000};
    // The range comes from the 100 alone. A NaN let into the maximum could spread to the ticks and
    // to the bar heights.
    QTest::newRow("not a number ignored")
        << Months{{"2025-01", qQNaN()}, {"2025-02", 100}} << QList<double>{25, 50, 75, 100};
    QTest::newRow("small totals") << Months{{"2025-01", 10}} << QList<double>{2.5, 5, 7.5, 10};
    QTest::newRow("millions") << Months{{"2025-01", 1'300'000}} << QList<double>{500'000, 1'000'000, 1'500'000};
}

void TestRevenueChart::range()
{
    QFETCH(Months, months);
    QFETCH(QList<double>, ticks);
    QCOMPARE(RevenueChart::axisTicks(months), ticks);
    QCOMPARE(RevenueChart::rangeFor(months), ticks.last());

    // The same months go through a real chart, so the widget must agree with the static functions.
    RevenueChart *chart = shownChart(months);
    QVERIFY(chart);
    QCOMPARE(chart->range(), ticks.last());
    QVERIFY(std::isfinite(chart->range()));
    QVERIFY(!chart->grab().isNull()); // paints without dividing by zero
}

void TestRevenueChart::axisLabels_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("label");
    QTest::newRow("units") << 250.0 << "Rs. 250";
    QTest::newRow("thousands") << 40000.0 << "Rs. 40k";
    // The decimal appears only when it is needed: 2,500 gives 2.5k, but 40,000 gives 40k and not
    // 40.0k.
    QTest::newRow("a half thousand") << 2500.0 << "Rs. 2.5k";
    QTest::newRow("millions") << 1'500'000.0 << "Rs. 1.5M";
}

void TestRevenueChart::axisLabels()
{
    QFETCH(double, amount);
    QFETCH(QString, label);
    QCOMPARE(RevenueChart::axisLabel(amount), label);
}

void TestRevenueChart::everyMonthHasItsSlot_data()
{
    QTest::addColumn<Months>("rows");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<Months>("expected");

    // Days in the middle of a month, on purpose: only year and month may count, so 15 January to 2
    // April gives four slots.
    const QDate jan(2025, 1, 15);
    const QDate apr(2025, 4, 2);
    QTest::newRow("gaps filled") << Months{{"2025-01", 100}, {"2025-03", 300}} << jan << apr
                                 << Months{{"2025-01", 100}, {"2025-02", 0}, {"2025-03", 300}, {"2025-04", 0}};
    QTest::newRow("no rows: the empty range")
        << Months{} << jan << QDate(2025, 2, 1) << Months{{"2025-01", 0}, {"2025-02", 0}};
    // From 30 November to 15 January is less than two full months, but three calendar months are
    // touched and each gets a slot.
    QTest::newRow("over a year's end") << Months{{"2025-01", 50}} << QDate(2024, 11, 30) << jan
                                       << Months{{"2024-11", 0}, {"2024-12", 0}, {"2025-01", 50}};
    // The December row lies before the range. It is kept and put first, so its total is not lost
    // from the chart.
    QTest::newRow("a row outside widens the range")
        << Months{{"2024-12", 70}} << jan << jan << Months{{"2024-12", 70}, {"2025-01", 0}};
    // Text that cannot be placed in time goes after the real months, with its total unchanged.
    QTest::newRow("an unreadable month keeps its total")
        << Months{{"March", 9}} << jan << jan << Months{{"2025-01", 0}, {"March", 9}};
}

void TestRevenueChart::everyMonthHasItsSlot()
{
    QFETCH(Months, rows);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(Months, expected);
    // The lists are compared entry by entry, so the order of the months matters as much as their
    // totals.
    QCOMPARE(RevenueChart::everyMonth(rows, first, last), expected);
}

void TestRevenueChart::labels_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("label");

    QTest::newRow("January") << "2025-01"
                             << "Jan";
    QTest::newRow("September") << "2024-09"
                               << "Sep";
    QTest::newRow("December") << "2024-12"
                              << "Dec";
    // Only a year and a month from 1 to 12 become a month name. Other text is shown as it stands,
    // even when it begins with a valid month, as here.
    QTest::newRow("three parts: the text itself") << "2025-03-01"
                                                  << "2025-03-01";
    QTest::newRow("no dash: the text itself") << "March"
                                              << "March";
    // Two parts, but there is no month 13, so the text is kept.
    QTest::newRow("month out of range") << "2025-13"
                                        << "2025-13";
    QTest::newRow("empty") << ""
                           << "";
}

void TestRevenueChart::labels()
{
    QFETCH(QString, month);
    QFETCH(QString, label);
    QCOMPARE(RevenueChart::labelFor(month), label);

    // The label is read back from a chart as well, to show that it uses the same rule as
    // labelFor().
    RevenueChart *chart = shownChart({{month, 100}});
    QVERIFY(chart);
    QCOMPARE(chart->labelAt(0), label);
    QCOMPARE(chart->labelAt(1), QString()); // outside the rows
    QCOMPARE(chart->labelAt(-1), QString());
}

void TestRevenueChart::barsStandSideBySideWithoutGaps_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("one") << 1;
    QTest::newRow("seven") << 7;
    QTest::newRow("thirteen") << 13;
}

void TestRevenueChart::barsStandSideBySideWithoutGaps()
{
    QFETCH(int, count);
    Months months;
    // Totals rise by 1,000 a month, so the last bar is the tallest and bar i has (i + 1) / count
    // of its height. Thirteen months from March 2024 run to March 2025, across a year's end.
    for (int i = 0; i < count; ++i)
        months.append({QDate(2024, 3, 1).addMonths(i).toString("yyyy-MM"), 1000.0 * (i + 1)});
    const QSize size(650, 300);
    RevenueChart *chart = shownChart(months, size);
    QVERIFY(chart);

    const double plotBottom = size.height() - RevenueChart::kLabelSpace;
    // A negative value means there is no previous bar or gap yet. Real ones cannot be negative
    // here, since bars stand inside the chart and do not overlap.
    double previousLeft = -1;
    double gap = -1;
    for (int i = 0; i < count; ++i) {
        const QRectF bar = chart->barRect(i);
        QCOMPARE(bar.width(), double(RevenueChart::kBarWidth));
        // Bars share one base line, which leaves kLabelSpace free below them for the month names.
        QCOMPARE(bar.bottom(), plotBottom);
        // Heights in proportion to the totals, the tallest at 1 / 1.2 of the plot.
        QVERIFY(qAbs(bar.height() / chart->barRect(count - 1).height() - (i + 1.0) / count) < 1e-9);
        if (previousLeft >= 0) {
            // The free space between the previous bar's right edge and this bar's left edge.
            const double thisGap = bar.left() - previousLeft - RevenueChart::kBarWidth;
            // The first gap has nothing to be compared with. Seven bars have six gaps, so five
            // comparisons are made; a single bar makes none.
            if (gap >= 0)
                QVERIFY(qAbs(thisGap - gap) < 1e-9);
            gap = thisGap;
        }
        previousLeft = bar.left();
    }
    const QRectF first = chart->barRect(0);
    const QRectF last = chart->barRect(count - 1);
    // The same room at both ends of the plot, right of the value axis.
    const QRectF plot = chart->plotArea();
    QVERIFY(plot.left() > 0);
    // On the left the room is measured from the plot's edge, not the widget's, because the value
    // axis takes space there. On the right the plot ends at the widget's edge.
    QVERIFY(qAbs(first.left() - plot.left() - (size.width() - last.right())) < 1e-9);
    // The plot starts 8 pixels below the top of the widget, so its height is the base line's
    // position less 8.
    const double plotHeight = plotBottom - 8;
    // Height is the total's share of the range, not of the largest total: only a total equal to
    // the range would fill the plot.
    QVERIFY(qAbs(last.height() - plotHeight * (1000.0 * count) / chart->range()) < 1e-6);
    // The index one past the last bar gives an empty rectangle.
    QCOMPARE(chart->barRect(count), QRectF());
}

void TestRevenueChart::zeroMonthKeepsItsPlaceWithoutHeight()
{
    // A month of adjustment rows only: a bar of height 0 with its label.
    RevenueChart *chart = shownChart({{"2025-01", 2500}, {"2025-02", 0}, {"2025-03", 5000}});
    QVERIFY(chart);
    // Only the height is zero. The rectangle keeps its left and right edges, unlike the empty one
    // for an index outside the rows, so the neighbours can be compared with it below.
    QCOMPARE(chart->barRect(1).height(), 0.0);
    QCOMPARE(chart->labelAt(1), QStringLiteral("Feb"));
    QVERIFY(chart->barRect(0).right() < chart->barRect(1).left());
    QVERIFY(chart->barRect(1).right() < chart->barRect(2).left());
}

void TestRevenueChart::emptyChartPaintsNothingAndHasNoBar()
{
    RevenueChart *chart = shownChart({});
    QVERIFY(chart);
    // The point is the middle of the 600 by 300 chart, inside the plot, so -1 comes from the lack
    // of bars and not from a miss.
    QCOMPARE(chart->barAt(QPointF(300, 150)), -1);
    QCOMPARE(chart->barRect(0), QRectF());
    // Index 0 is already outside an empty list and must give empty text.
    QCOMPARE(chart->toolTipText(0), QString());
    QVERIFY(!chart->grab().isNull());
}

void TestRevenueChart::hoverShowsTheFormattedTotal()
{
    RevenueChart *chart = shownChart({{"2025-01", 12345.6}, {"2025-02", 1500000}});
    QVERIFY(chart);

    const QPointF onSecond = chart->barRect(1).center();
    QCOMPARE(chart->barAt(onSecond), 1);
    // Anywhere in the bar's column counts, above the bar too.
    QCOMPARE(chart->barAt(QPointF(onSecond.x() + 15, 10)), 1);
    // The amount is rounded to whole units, so 12,345.6 reads 12,346.
    QCOMPARE(chart->toolTipText(0), QStringLiteral("Rs. 12,346"));
    // The tooltip writes the amount out with separators, where the axis would shorten it to Rs.
    // 1.5M.
    QCOMPARE(chart->toolTipText(1), QStringLiteral("Rs. 1,500,000"));

    QTest::mouseMove(chart, onSecond.toPoint());
    // The move may reach the chart only after events have run, so the check is retried.
    QTRY_COMPARE(chart->hoveredBar(), 1);
    QEvent leave(QEvent::Leave);
    // sendEvent() delivers at once and does not take ownership, so the event can live on the stack
    // and the next check needs no wait.
    QCoreApplication::sendEvent(chart, &leave);
    QCOMPARE(chart->hoveredBar(), -1);
}

void TestRevenueChart::transitionEndsAtTheNewHeights()
{
    RevenueChart *chart = shownChart({{"2025-01", 1000}, {"2025-02", 2000}});
    QVERIFY(chart);
    const double tallBefore = chart->barRect(1).height();

    // Switched on before the next setMonths(), so that the change of data runs with motion
    // enabled.
    AppMotion::setEnabled(true);
    chart->setMonths({{"2025-01", 4000}, {"2025-02", 2000}, {"2025-03", 1000}});
    // The target geometry is known at once; the drawing follows within 150 ms.
    QVERIFY(chart->barRect(1).height() < tallBefore);
    // February's total is 2,000 before and after. Its bar shrinks only because the range has grown
    // to 4,000, which leaves it half the plot height.
    QCOMPARE(chart->range(), 4000.0);
    // Waits for the length of the transition plus 100 ms of margin, so the picture below is taken
    // after it has ended.
    QTest::qWait(AppMotion::kShort + 100);
    // The transition went from two months to three, so the added month must be there at the end
    // too.
    QCOMPARE(chart->months().size(), 3);
    QVERIFY(!chart->grab().isNull());
}

QTEST_MAIN(TestRevenueChart)
#include "tst_revenue_chart.moc"

/*
 * Drives a single-date dialog, a date-range dialog and the calendar grid inside them with mouse
 * clicks, key presses and their own setters, and checks that dates outside the allowed range are
 * refused or moved to its edge. A fresh fixture and window exist for each test function and data
 * row; the dialogs take that window as parent, while other tests use a bare grid without one. Day
 * clicks go through one helper that turns a date into a pixel position. The two blocking pick
 * functions are answered by a zero timer that must be queued before the call.
 */
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "kit/app_theme.h"
#include "kit/calendar_grid.h"
#include "kit/date_picker.h"
#include "kit/date_range_picker.h"
#include "support/widget_fixture.h"

using OptionalDate = std::optional<QDate>;

class TestDatePicker final : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it constructs the application object, so setup that must come
    // first belongs here and not in init().
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void initialDateIsKeptInRange_data();
    void initialDateIsKeptInRange();
    void clicksOutsideTheRangeAreIgnored();
    void monthArrowsStopAtTheRange();
    void keyboardStaysInRange();
    void yearChoiceKeepsTheRange();
    void pickDateReturnsTheChoiceOrNothing_data();
    void pickDateReturnsTheChoiceOrNothing();

    void rangeClicks_data();
    void rangeClicks();
    void rangeSavedWithoutEndEndsOnStart();
    void rangeOutsideLimitsIsRefused();
    void pickDateRangeReturnsTheRange();

private:
    static void clickDay(CalendarGrid *grid, const QDate &date);

    std::unique_ptr<WidgetFixture> m_ui;
    // Comes from m_ui and is valid only between init() and cleanup().
    QWidget *m_window = nullptr;
};

void TestDatePicker::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    m_window = m_ui->openWindow(QSize(1000, 800));
    // A failure in init() makes Qt Test skip the test function, so the tests use m_window without
    // checking it again.
    QVERIFY(m_window != nullptr);
}

void TestDatePicker::cleanup()
{
    // The pointer came from the fixture, so it is dropped before the fixture goes.
    m_window = nullptr;
    m_ui.reset();
}

// Clicks the centre of the cell for a date, turning the grid to that month first if needed. The
// grid must already have a size. A failed check here returns from this helper only: the test is
// marked as failed, but its next lines still run.
void TestDatePicker::clickDay(CalendarGrid *grid, const QDate &date)
{
    // shownMonth() is the first day of a month, so the date is reduced to day 1 before comparing.
    // 20 April 2025 becomes 1 April and turns a grid that shows March.
    if (grid->shownMonth() != QDate(date.year(), date.month(), 1)) {
        grid->setShownMonth(date);
    }
    const QRect cell = grid->dayRect(date);
    QVERIFY2(cell.isValid(), qPrintable(date.toString(Qt::ISODate)));
    QTest::mouseClick(grid, Qt::LeftButton, {}, cell.center());
}

void TestDatePicker::initialDateIsKeptInRange_data()
{
    QTest::addColumn<QDate>("initial");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("inside") << QDate(2025, 3, 12) << QDate(2025, 3, 12);
    QTest::newRow("first day") << QDate(2025, 3, 3) << QDate(2025, 3, 3);
    QTest::newRow("before the first day") << QDate(2025, 1, 1) << QDate(2025, 3, 3);
    // The limit replaces the whole date: 1 January 2026 becomes 20 April 2025, so the calendar
    // must open on April as well.
    QTest::newRow("after the last day") << QDate(2026, 1, 1) << QDate(2025, 4, 20);
    // A null date stands for no choice. The row passes only while the dialog takes 5 March 2025 as
    // today, whatever the machine's date is.
    QTest::newRow("none: today") << QDate() << QDate(2025, 3, 5);
}

void TestDatePicker::initialDateIsKeptInRange()
{
    QFETCH(QDate, initial);
    QFETCH(QDate, expected);
    DatePickerDialog dialog(m_window, initial, QDate(2025, 3, 3), QDate(2025, 4, 20));
    QCOMPARE(dialog.selectedDate(), expected);
    QCOMPARE(dialog.calendar()->shownMonth(), QDate(expected.year(), expected.month(), 1));
    QVERIFY(dialog.okButton()->isEnabled());
}

void TestDatePicker::clicksOutsideTheRangeAreIgnored()
{
    DatePickerDialog dialog(m_window, QDate(2025, 3, 12), QDate(2025, 3, 3), QDate(2025, 4, 20));
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CalendarGrid *grid = dialog.calendar();
    QSignalSpy changed(grid, &CalendarGrid::selectedDateChanged);

    // One day before the first allowed day, yet in the month already shown, so the cell exists and
    // only the range can refuse the click.
    clickDay(grid, QDate(2025, 3, 2));
    QCOMPARE(dialog.selectedDate(), QDate(2025, 3, 12));
    QVERIFY(!dialog.setSelectedDate(QDate(2025, 4, 21)));
    QCOMPARE(dialog.selectedDate(), QDate(2025, 3, 12));
    // The spy has watched both the refused click and the refused setter, so neither may have
    // emitted a change.
    QVERIFY(changed.isEmpty());

    clickDay(grid, QDate(2025, 3, 3));
    QCOMPARE(dialog.selectedDate(), QDate(2025, 3, 3));
    clickDay(grid, QDate(2025, 4, 20));
    QCOMPARE(dialog.selectedDate(), QDate(2025, 4, 20));
    // One signal for 3 March and one for 20 April. Turning the page from March to April in between
    // must not add a third.
    QCOMPARE(changed.size(), 2);

    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestDatePicker::monthArrowsStopAtTheRange()
{
    CalendarGrid grid;
    grid.setDateRange(QDate(2025, 3, 3), QDate(2025, 5, 10));
    // This grid is never shown or put in a layout, so it gets its size by hand before its button
    // rectangles serve as click targets.
    grid.resize(grid.sizeHint());
    grid.setSelectedDate(QDate(2025, 3, 20));
    QVERIFY(!grid.canShowPreviousMonth());
    // March holds the first allowed day, so a click on the previous arrow must leave the month
    // alone.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.previousButtonRect().center());
    QCOMPARE(grid.shownMonth(), QDate(2025, 3, 1));

    // Two clicks go from March over April to May, which holds the last allowed day, 10 May; the
    // third click below must change nothing.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.nextButtonRect().center());
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.nextButtonRect().center());
    QCOMPARE(grid.shownMonth(), QDate(2025, 5, 1));
    QVERIFY(!grid.canShowNextMonth());
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.nextButtonRect().center());
    QCOMPARE(grid.shownMonth(), QDate(2025, 5, 1));
    // Navigating does not choose a day.
    QCOMPARE(grid.selectedDate(), QDate(2025, 3, 20));
}

void TestDatePicker::keyboardStaysInRange()
{
    CalendarGrid grid;
    grid.setDateRange(QDate(2025, 3, 3), QDate(2025, 3, 20));
    grid.setSelectedDate(QDate(2025, 3, 18));
    QTest::keyClick(&grid, Qt::Key_Down);
    // A week after the 18th is the 25th, past the limit, so the selection lands on the last
    // allowed day instead of staying put.
    QCOMPARE(grid.selectedDate(), QDate(2025, 3, 20));
    QTest::keyClick(&grid, Qt::Key_PageUp);
    // A month before 20 March is 20 February, which is moved up to the first allowed day. The next
    // two keys start from there.
    QCOMPARE(grid.selectedDate(), QDate(2025, 3, 3));
    QTest::keyClick(&grid, Qt::Key_Left);
    QCOMPARE(grid.selectedDate(), QDate(2025, 3, 3));
    QTest::keyClick(&grid, Qt::Key_Right);
    QCOMPARE(grid.selectedDate(), QDate(2025, 3, 4));
}

void TestDatePicker::yearChoiceKeepsTheRange()
{
    CalendarGrid grid;
    grid.setDateRange(QDate(2020, 1, 1), QDate(2026, 3, 5));
    grid.resize(grid.sizeHint());
    grid.setSelectedDate(QDate(2025, 8, 10));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.monthTitleRect().center());
    QVERIFY(grid.isChoosingYear());
    // The year choice is closed again so that the month checks below run in the normal view.
    grid.setChoosingYear(false);
    // Moving to the last year shows the last allowed month, not August.
    grid.setShownMonth(QDate(2026, 8, 1));
    QCOMPARE(grid.shownMonth(), QDate(2026, 3, 1));
    grid.setShownMonth(QDate(2019, 8, 1));
    QCOMPARE(grid.shownMonth(), QDate(2020, 1, 1));
}

void TestDatePicker::pickDateReturnsTheChoiceOrNothing_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<OptionalDate>("expected");
    QTest::newRow("OK") << true << OptionalDate(QDate(2025, 3, 9));
    QTest::newRow("Cancel") << false << OptionalDate();
}

void TestDatePicker::pickDateReturnsTheChoiceOrNothing()
{
    QFETCH(bool, accept);
    QFETCH(OptionalDate, expected);
    // pickDate() does not return until its dialog closes, so the answer is queued first and runs
    // once the dialog's event loop starts. Queued after the call, it would come too late.
    QTimer::singleShot(0, this, [accept] {
        auto *dialog = qobject_cast<DatePickerDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        // The day is changed in both rows, so the Cancel row shows that a changed selection is
        // thrown away.
        dialog->setSelectedDate(QDate(2025, 3, 9));
        if (accept) {
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    const OptionalDate picked = pickDate(m_window, QDate(2025, 3, 5), QDate(2025, 1, 1), QDate(2025, 12, 31));
    QCOMPARE(picked, expected);
}

void TestDatePicker::rangeClicks_data()
{
    QTest::addColumn<QList<QDate>>("clicks");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    const QDate d4(2025, 3, 4);
    const QDate d10(2025, 3, 10);
    const QDate d20(2025, 3, 20);
    QTest::newRow("start then end") << QList<QDate>{d4, d20} << d4 << d20;
    QTest::newRow("start only") << QList<QDate>{d10} << d10 << QDate();
    QTest::newRow("earlier day restarts") << QList<QDate>{d10, d4} << d4 << QDate();
    // The second click completes 4 to 10 March. The third does not extend that range: it starts a
    // new one on the 20th with no end.
    QTest::newRow("third click starts over") << QList<QDate>{d4, d10, d20} << d20 << QDate();
    QTest::newRow("same day twice") << QList<QDate>{d10, d10} << d10 << d10;
    // 28 March lies after the 25 March limit set in rangeClicks(), so the range stays open on the
    // 4th.
    QTest::newRow("day outside ignored") << QList<QDate>{d4, QDate(2025, 3, 28)} << d4 << QDate();
}

void TestDatePicker::rangeClicks()
{
    QFETCH(QList<QDate>, clicks);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    CalendarGrid grid(CalendarGrid::Mode::Range);
    grid.setDateRange(QDate(2025, 3, 1), QDate(2025, 3, 25));
    grid.resize(grid.sizeHint());
    grid.setShownMonth(QDate(2025, 3, 1));
    for (const QDate &day : clicks) {
        clickDay(&grid, day);
    }
    QCOMPARE(grid.rangeStart(), start);
    // A null date here means that no end has been chosen yet.
    QCOMPARE(grid.rangeEnd(), end);
}

void TestDatePicker::rangeSavedWithoutEndEndsOnStart()
{
    DateRangePickerDialog dialog(m_window, std::nullopt, QDate(2020, 1, 1), QDate(2026, 3, 5));
    QVERIFY(!dialog.selectedRange().has_value());
    QVERIFY(!dialog.saveButton()->isEnabled());
    dialog.resize(m_window->size());
    // The dialog is not opened in this test, so the calendar is sized by hand before clickDay()
    // asks for a cell.
    dialog.calendar()->resize(dialog.calendar()->sizeHint());
    clickDay(dialog.calendar(), QDate(2025, 3, 1));
    QVERIFY(dialog.saveButton()->isEnabled());
    // The dialog reports a lone start as a one-day range, 1 to 1 March, whereas the grid itself
    // keeps a null end in that state.
    QCOMPARE(dialog.selectedRange(), std::make_optional(DateRange{QDate(2025, 3, 1), QDate(2025, 3, 1)}));
}

void TestDatePicker::rangeOutsideLimitsIsRefused()
{
    // Only the start is outside the limits; 10 January 2020 is allowed. The range is dropped
    // whole, not cut to begin on 1 January.
    const DateRange outside{QDate(2019, 12, 1), QDate(2020, 1, 10)};
    DateRangePickerDialog dialog(m_window, outside, QDate(2020, 1, 1), QDate(2026, 3, 5));
    QVERIFY(!dialog.selectedRange().has_value());
    QVERIFY(!dialog.setSelectedRange(QDate(2025, 3, 10), QDate(2025, 3, 1)));
    // The end is a single day past the limit of 5 March 2026.
    QVERIFY(!dialog.setSelectedRange(QDate(2025, 3, 10), QDate(2026, 3, 6)));
    QVERIFY(dialog.setSelectedRange(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    QCOMPARE(dialog.selectedRange(), std::make_optional(DateRange{QDate(2025, 3, 1), QDate(2025, 3, 31)}));
}

void TestDatePicker::pickDateRangeReturnsTheRange()
{
    QTimer::singleShot(0, this, [] {
        auto *dialog = qobject_cast<DateRangePickerDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        // Checked before anything is changed, to show that the range passed to pickDateRange() is
        // the one the dialog starts with.
        QCOMPARE(dialog->selectedRange(), std::make_optional(DateRange{QDate(2025, 2, 1), QDate(2025, 2, 28)}));
        dialog->setSelectedRange(QDate(2025, 3, 1), QDate(2025, 3, 5));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    });
    const auto range =
        pickDateRange(m_window, DateRange{QDate(2025, 2, 1), QDate(2025, 2, 28)}, QDate(2020, 1, 1), QDate(2026, 3, 5));
    QCOMPARE(range, std::make_optional(DateRange{QDate(2025, 3, 1), QDate(2025, 3, 5)}));
}

QTEST_MAIN(TestDatePicker)
#include "tst_date_picker.moc"

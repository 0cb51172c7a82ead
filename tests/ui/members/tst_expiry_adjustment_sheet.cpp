/*
 * Drives the expiry sheet through real clicks and key presses, then compares its labels, the
 * stored member and the payments table with fixed values. A test seeds a member, usually expiring
 * ten days after the fixed today, opens the sheet through openSheet() and moves the new date by
 * steps or the picker. The submit tests then confirm and check that member and audit row change
 * together, or that neither changes and the sheet stays open. Window and sheet are shared through
 * the fixture members, which init() and cleanup() rebuild around each data row.
 */
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "database/database_helper.h"
#include "kit/busy_button.h"
#include "kit/calendar_grid.h"
#include "kit/date_picker.h"
#include "kit/message_bar.h"
#include "members/expiry_adjustment_sheet.h"
#include "members/member_repository.h"
#include "support/date_picker_driver.h"
#include "support/seed.h"
#include "support/widget_fixture.h"
#include "utils/clock.h"
#include "utils/formatters.h"

// Today is 2025-03-05 10:00 (TestEnv).
class TstExpiryAdjustmentSheet final : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it constructs the QApplication, so it has to be static and
    // public, and it is the place for setup that must precede the application object.
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void opening_showsBothExpiries_data();
    void opening_showsBothExpiries();
    void quickSteps_addUp_data();
    void quickSteps_addUp();
    void pickDate_replacesOrKeeps_data();
    void pickDate_replacesOrKeeps();
    void keyboard_tabOrderAndShortcuts();

    void submit_setsExpiryStatusAndAudit_data();
    void submit_setsExpiryStatusAndAudit();
    void submit_blankReasonWritesNothing_data();
    void submit_blankReasonWritesNothing();
    void submit_failureKeepsTheSheetOpen();

private:
    // Returns nullptr when the sheet does not become visible. QVERIFY expands to a plain return
    // and cannot be used in a function with a result, so the callers verify the pointer
    // themselves.
    AdjustExpirySheet *openSheet(const Member &member);

    std::unique_ptr<WidgetFixture> m_ui;
    // Turns null by itself when the sheet is destroyed, whether by its parent window, by its own
    // closing or by cleanup().
    QPointer<AdjustExpirySheet> m_sheet;
};

namespace {

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// Gives the ISO form that the member's expiry is stored in; 10 yields 2025-03-15 and 0 yields
// 2025-03-05.
QString daysFromToday(int days)
{
    return Clock::today().addDays(days).toString(Qt::ISODate);
}

// Seeds the alert and reminder marks as well, so that the zeros checked after a successful submit
// show a reset and not just an untouched default. The returned member carries its id and serves as
// the "before" value in comparisons.
Member addMember(const QString &expiry, const QString &status = QStringLiteral("active"))
{
    return Seed::member()
        .named(QStringLiteral("Hamza Iqbal"))
        .phone(QStringLiteral("03451234567"))
        .plan(QStringLiteral("Quarterly Plan"))
        .fee(6500.0)
        .joined(QStringLiteral("2024-12-01"))
        .expires(expiry)
        .status(status)
        .dismissed()
        .reminded()
        .add();
}

// Sorted by id, so rows come back in a stable order. Tests that count rows rely on the table being
// empty when they start.
Rows payments()
{
    return readMaps(db().exec(QStringLiteral("SELECT * FROM payments ORDER BY id")));
}

// The name must be the object name of a label somewhere inside the sheet, as the result is used
// directly.
QString text(const AdjustExpirySheet *sheet, const char *name)
{
    return sheet->findChild<QLabel *>(QLatin1String(name))->text();
}

// Reads a dynamic property; a label without it gives an empty string, which matches none of the
// expected tones.
QString tone(const QLabel *label)
{
    return label->property("tone").toString();
}

using DatePickerDriver::openPicker;

} // namespace

void TstExpiryAdjustmentSheet::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    QVERIFY(m_ui->openWindow({1280, 800}));
    db().database();
}

void TstExpiryAdjustmentSheet::cleanup()
{
    // The sheet goes before the window that is its parent. Deleting is also fine after a test in
    // which the sheet has already gone, because the pointer is null by then.
    delete m_sheet;
    m_ui.reset();
}

AdjustExpirySheet *TstExpiryAdjustmentSheet::openSheet(const Member &member)
{
    m_sheet = new AdjustExpirySheet(member, m_ui->window());
    m_sheet->open();
    if (!WidgetFixture::show(m_sheet))
        return nullptr;
    // Keyboard focus belongs to the active window, and QApplication::focusWidget() in the keyboard
    // test depends on it.
    QApplication::setActiveWindow(m_sheet);
    return m_sheet;
}

void TstExpiryAdjustmentSheet::opening_showsBothExpiries_data()
{
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("currentTone");
    QTest::addColumn<QDateTime>("selected");
    QTest::newRow("10 days ahead") << "2025-03-15"
                                   << "15 Mar 2025"
                                   << "10 days left"
                                   << "muted" << QDateTime(QDate(2025, 3, 15), QTime(0, 0));
    QTest::newRow("yesterday") << "2025-03-04"
                               << "04 Mar 2025"
                               << "-1 days left"
                               << "error" << QDateTime(QDate(2025, 3, 4), QTime(0, 0));
    // Text that is no date is shown unchanged in the current box and counts as expired, while the
    // new date starts from the present moment, hence 10:00 where the readable rows have midnight.
    QTest::newRow("unreadable: as stored, from now") << "next month"
                                                     << "next month"
                                                     << "-1 days left"
                                                     << "error" << QDateTime(QDate(2025, 3, 5), QTime(10, 0));
}

void TstExpiryAdjustmentSheet::opening_showsBothExpiries()
{
    QFETCH(QString, expiry);
    QFETCH(QString, shown);
    QFETCH(QString, days);
    QFETCH(QString, currentTone);
    QFETCH(QDateTime, selected);
    AdjustExpirySheet *sheet = openSheet(addMember(expiry));
    QVERIFY(sheet);
    QCOMPARE(text(sheet, "sheetTitle"), QStringLiteral("⚙️ Adjust Expiry Days"));
    QCOMPARE(text(sheet, "currentDate"), shown);
    QCOMPARE(sheet->currentDaysLabel()->text(), days);
    QCOMPARE(tone(sheet->currentDaysLabel()), currentTone);
    QCOMPARE(sheet->selectedDate(), selected);
    // The expected text is built from the selected date and not from the stored one. For the
    // unreadable row the new box must therefore show 05 Mar 2025 while the current box still says
    // "next month".
    QCOMPARE(sheet->newDateLabel()->text(), DateHelper::toDisplay(DateHelper::toIso(selected)));
    QVERIFY(!sheet->closeButton()->accessibleName().isEmpty());
    QCOMPARE(sheet->reasonEdit()->placeholderText(), QStringLiteral("e.g. Assigned wrong plan duration by mistake"));
}

void TstExpiryAdjustmentSheet::quickSteps_addUp_data()
{
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QString>("newDate");
    QTest::addColumn<QString>("newDays");
    QTest::addColumn<QString>("newTone");
    QTest::newRow("none") << QList<int>{} << "15 Mar 2025"
                          << "10 days left"
                          << "accent";
    // Starting from 15 Mar, 30 days back is 13 Feb, which lies 20 days before today.
    QTest::newRow("-30d goes 20 days back, in red") << QList<int>{-30} << "13 Feb 2025"
                                                    << "-20 days left"
                                                    << "error";
    QTest::newRow("+7d twice") << QList<int>{7, 7} << "29 Mar 2025"
                               << "24 days left"
                               << "accent";
    QTest::newRow("+90d then -30d") << QList<int>{90, -30} << "14 May 2025"
                                    << "70 days left"
                                    << "accent";
    // The steps sum to -10, which lands exactly on 5 March. Zero days left still counts as valid,
    // so the tone changes only below zero.
    QTest::newRow("-7d to today is not red") << QList<int>{-7, -7, 7, 7, -7, -3} << "05 Mar 2025"
                                             << "0 days left"
                                             << "accent";
}

void TstExpiryAdjustmentSheet::quickSteps_addUp()
{
    QFETCH(QList<int>, steps);
    QFETCH(QString, newDate);
    QFETCH(QString, newDays);
    QFETCH(QString, newTone);
    const Member member = addMember(daysFromToday(10));
    AdjustExpirySheet *sheet = openSheet(member);
    QVERIFY(sheet);
    for (const int step : steps) {
        // A step that has a button is clicked, and one without goes straight to adjustDays(), so a
        // row may mix both and still expect one running total.
        if (QPushButton *button = sheet->quickButton(step))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            sheet->adjustDays(step);
    }
    QCOMPARE(sheet->newDateLabel()->text(), newDate);
    QCOMPARE(sheet->newDaysLabel()->text(), newDays);
    QCOMPARE(tone(sheet->newDaysLabel()), newTone);
    // The current box does not move, and nothing is written before confirming.
    QCOMPARE(sheet->currentDaysLabel()->text(), QStringLiteral("10 days left"));
    // Compares the whole member, so a change to any compared field before confirming would show
    // up, not just a new expiry.
    QCOMPARE(*MemberRepository().getMemberById(*member.id), member);
    QVERIFY(payments().isEmpty());
}

void TstExpiryAdjustmentSheet::pickDate_replacesOrKeeps_data()
{
    QTest::addColumn<QDate>("picked"); // null: cancelled
    QTest::addColumn<QString>("newDate");
    QTest::newRow("picked") << QDate(2025, 8, 1) << "01 Aug 2025";
    QTest::newRow("cancelled") << QDate() << "22 Mar 2025";
}

void TstExpiryAdjustmentSheet::pickDate_replacesOrKeeps()
{
    QFETCH(QDate, picked);
    QFETCH(QString, newDate);
    AdjustExpirySheet *sheet = openSheet(addMember(daysFromToday(10)));
    QVERIFY(sheet);
    // Moves the new date to 22 March first, so the test can tell whether the picker starts from
    // the adjusted date or from the stored 15 March. Cancelling must also return to 22 March.
    sheet->adjustDays(7);
    QTest::mouseClick(sheet->pickDateButton(), Qt::LeftButton);
    DatePickerDialog *picker = openPicker();
    QVERIFY(picker);
    QCOMPARE(picker->selectedDate(), QDate(2025, 3, 22));
    // The range runs from 365 days before today to 1825 days after it. The end is 4 March and not
    // 5 March because 29 February 2028 falls in between.
    QCOMPARE(picker->calendar()->firstDate(), QDate(2024, 3, 5));
    QCOMPARE(picker->calendar()->lastDate(), QDate(2030, 3, 4));
    QVERIFY(DatePickerDriver::pickOrCancel(picker, picked));
    // The picker may need a turn of the event loop to go away, so this polls instead of checking
    // once.
    QTRY_VERIFY(openPicker() == nullptr);
    QCOMPARE(sheet->newDateLabel()->text(), newDate);
}

void TstExpiryAdjustmentSheet::keyboard_tabOrderAndShortcuts()
{
    const Member member = addMember(daysFromToday(10));
    AdjustExpirySheet *sheet = openSheet(member);
    QVERIFY(sheet);
    QCOMPARE(QApplication::focusWidget(), sheet->pickDateButton());
    const QList<QWidget *> order{sheet->quickButton(-30), sheet->quickButton(-7), sheet->quickButton(7),
                                 sheet->quickButton(30),  sheet->quickButton(90), sheet->reasonEdit(),
                                 sheet->confirmButton()};
    // Each Tab is sent to whichever widget has the focus, so the loop follows the real chain and
    // stops at the first widget out of order.
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // The loop ended on the confirm button. Going back to the first focused widget lets one
    // Shift+Tab show that the close button comes before it.
    sheet->pickDateButton()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), sheet->closeButton());

    // Space presses a step; Tab leaves the reason field instead of typing a tab.
    sheet->quickButton(30)->setFocus();
    QTest::keyClick(sheet->quickButton(30), Qt::Key_Space);
    QCOMPARE(sheet->newDaysLabel()->text(), QStringLiteral("40 days left"));
    sheet->reasonEdit()->setFocus();
    // The text is also needed further down, since confirming with a blank reason is refused.
    QTest::keyClicks(sheet->reasonEdit(), QStringLiteral("Wrong plan"));
    QTest::keyClick(sheet->reasonEdit(), Qt::Key_Tab);
    QCOMPARE(sheet->reasonEdit()->toPlainText(), QStringLiteral("Wrong plan"));

    // Ctrl+S confirms.
    QSignalSpy finished(sheet, &QDialog::finished);
    QTest::keyClick(sheet->reasonEdit(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    // 15 March plus the 30 days stepped with Space.
    QCOMPARE(MemberRepository().getMemberById(*member.id)->expiresOn, QStringLiteral("2025-04-14"));
}

void TstExpiryAdjustmentSheet::submit_setsExpiryStatusAndAudit_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("newExpiry");
    QTest::addColumn<QString>("newStatus");
    // The status follows the new date and not the old status: 11 days back is yesterday and
    // expires the member, while 10 days back is today and makes even an inactive one active.
    QTest::newRow("active to yesterday expires it") << "active" << -11 << "Paid late"
                                                    << "2025-03-04"
                                                    << "expired";
    QTest::newRow("inactive to today is active again") << "inactive" << -10 << "Back after injury"
                                                       << "2025-03-05"
                                                       << "active";
    QTest::newRow("same date still logs") << "active" << 0 << "Checked"
                                          << "2025-03-15"
                                          << "active";
    // Quotes, semicolons and non-Latin text must come back from the database unchanged; just the
    // blanks at both ends are dropped.
    QTest::newRow("Urdu, emoji and quotes kept")
        << "active" << 30 << QStringLiteral("  غلط پلان 💪 it's \"fixed\"; DROP TABLE payments; -- ") << "2025-04-14"
        << "active";
    QTest::newRow("a 10,000-character reason") << "active" << 7 << QString(10000, QLatin1Char('r')) << "2025-03-22"
                                               << "active";
}

void TstExpiryAdjustmentSheet::submit_setsExpiryStatusAndAudit()
{
    QFETCH(QString, status);
    QFETCH(int, step);
    QFETCH(QString, reason);
    QFETCH(QString, newExpiry);
    QFETCH(QString, newStatus);
    const Member member = addMember(daysFromToday(10), status);
    AdjustExpirySheet *sheet = openSheet(member);
    QVERIFY(sheet);
    // Has to exist before the click, since a spy records only signals emitted after its creation.
    QSignalSpy finished(sheet, &QDialog::finished);
    sheet->adjustDays(step);
    sheet->reasonEdit()->setPlainText(reason);
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);

    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    const Member after = *MemberRepository().getMemberById(*member.id);
    QCOMPARE(after.expiresOn, newExpiry);
    QCOMPARE(after.status, newStatus);
    QCOMPARE(after.alertDismissed, 0);
    QCOMPARE(after.reminderSent, 0);

    const Rows rows = payments();
    // Also guards the first() calls below, which need a row to read.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value("payment_type").toString(), QStringLiteral("adjustment"));
    QCOMPARE(rows.first().value("amount").toDouble(), 0.0);
    QCOMPARE(rows.first().value("payment_date").toString(), QStringLiteral("2025-03-05"));
    // Both dates appear in ISO form and the reason is trimmed. The first data row gives "Expiry
    // adjusted: 2025-03-15 → 2025-03-04. Reason: Paid late" after the emoji.
    QCOMPARE(rows.first().value("notes").toString(), QStringLiteral("⚙️ Expiry adjusted: ") + member.expiresOn +
                                                         QStringLiteral(" → ") + newExpiry +
                                                         QStringLiteral(". Reason: ") + reason.trimmed());

    // The green bar goes to the window under the sheet, so it outlives it.
    MessageBar *bar = MessageBar::forWindow(m_ui->window());
    QVERIFY(bar);
    QCOMPARE(bar->currentText(), QStringLiteral("✅ Expiry adjusted successfully!"));
    QCOMPARE(bar->currentKind(), MessageBar::Kind::Success);
}

void TstExpiryAdjustmentSheet::submit_blankReasonWritesNothing_data()
{
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks and line breaks") << " \n\t  ";
}

void TstExpiryAdjustmentSheet::submit_blankReasonWritesNothing()
{
    QFETCH(QString, reason);
    const Member member = addMember(daysFromToday(10));
    AdjustExpirySheet *sheet = openSheet(member);
    QVERIFY(sheet);
    // Makes a real change pending, so an unchanged member afterwards proves that the blank reason
    // stopped it.
    sheet->adjustDays(30);
    sheet->reasonEdit()->setPlainText(reason);
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);

    QVERIFY(sheet->isVisible());
    QCOMPARE(*MemberRepository().getMemberById(*member.id), member);
    QVERIFY(payments().isEmpty());
    // In the sheet, where it can be seen over the sheet's panel.
    auto *bar = sheet->findChild<MessageBar *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(bar);
    QCOMPARE(bar->currentText(), QStringLiteral("⚠️ Please enter a reason for this adjustment."));
    QCOMPARE(bar->currentKind(), MessageBar::Kind::Error);
    QVERIFY(sheet->confirmButton()->isEnabled());
}

void TstExpiryAdjustmentSheet::submit_failureKeepsTheSheetOpen()
{
    const Member member = addMember(daysFromToday(10));
    AdjustExpirySheet *sheet = openSheet(member);
    QVERIFY(sheet);
    // Makes the audit insert fail with a chosen message, without any real lock. A temporary
    // trigger belongs to one SQLite connection, so this works because the sheet writes through the
    // same one.
    db().exec(QStringLiteral("CREATE TEMP TRIGGER refuse_audit BEFORE INSERT ON payments "
                             "BEGIN SELECT RAISE(ABORT, 'database is locked'); END"));
    sheet->adjustDays(-30);
    sheet->reasonEdit()->setPlainText(QStringLiteral("Typo"));
    // Must be registered before the click that logs the message. QtTest also fails the test if the
    // message never arrives, so this checks the logging too.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^Error adjusting expiry: .*database is locked")));
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);

    QVERIFY(sheet->isVisible());
    // The refused audit row must take the expiry change with it: both are stored or neither is.
    QCOMPARE(*MemberRepository().getMemberById(*member.id), member);
    auto *bar = sheet->findChild<MessageBar *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(bar);
    QVERIFY2(bar->currentText().startsWith(QStringLiteral("❌ Error: ")), qPrintable(bar->currentText()));
    QVERIFY(bar->currentText().contains(QStringLiteral("database is locked")));
    QVERIFY(!sheet->isSaving());
    QVERIFY(sheet->confirmButton()->isEnabled());

    // And it can be confirmed again.
    db().exec(QStringLiteral("DROP TRIGGER refuse_audit"));
    // Nothing is entered again, so the sheet must have kept the -30 days and the reason through
    // the failure. That gives 13 February, and one audit row in total.
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    // Accepts a sheet that is hidden as well as one already destroyed; the pointer is tested first
    // because the polling runs events that may delete it.
    QTRY_VERIFY(!m_sheet || !m_sheet->isVisible());
    QCOMPARE(MemberRepository().getMemberById(*member.id)->expiresOn, QStringLiteral("2025-02-13"));
    QCOMPARE(payments().size(), 1);
}

// Generates main() with a QApplication. The moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TstExpiryAdjustmentSheet)
#include "tst_expiry_adjustment_sheet.moc"

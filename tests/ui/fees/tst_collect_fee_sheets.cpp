/*
 * Drives the two fee collection sheets, the quick one and the profile one, as a user would with
 * mouse and keyboard, then checks the database, the signals and the messages. A run gets a new
 * window fixture in init(), seeds a member, and calls openSheet(), which sets the shared m_sheet
 * and m_form that the checks use. Confirming closes and destroys the sheet, so tests wait until
 * m_sheet turns null before they read the results, and they leave m_form alone from then on. The
 * expected dates count from a fixed today, 5 March 2025.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

#include "database/database_helper.h"
#include "kit/busy_button.h"
#include "kit/calendar_grid.h"
#include "kit/date_picker.h"
#include "kit/message_bar.h"
#include "kit/text_field.h"
#include "kit/toggle_switch.h"
#include "members/choice_tile.h"
#include "members/collect_fee_form.h"
#include "members/collect_fee_sheet.h"
#include "members/member_repository.h"
#include "members/quick_collect_sheet.h"
#include "printing/print_preview.h"
#include "printing/receipt_printable.h"
#include "support/date_picker_driver.h"
#include "support/message_texts.h"
#include "support/seed.h"
#include "support/widget_fixture.h"
#include "utils/formatters.h"

using Variant = CollectFeeForm::Variant;
// Both enums travel through QTest's data tables, which store values by meta type; addColumn and
// QFETCH rely on these declarations to carry them.
Q_DECLARE_METATYPE(Variant)
Q_DECLARE_METATYPE(RenewalMode)

// Both sheets on the profile's and the fee screen's side: what differs, the
// keyboard, bad amounts, one press one row, failures and the receipt. The
// date rules themselves are tested on FeeRenewal (tst_fee_renewal).
class TstCollectFeeSheets final : public QObject
{
    Q_OBJECT

public:
    // QTest calls initMain() before it creates the application object, so set-up that must come
    // before QApplication belongs here and not in initTestCase().
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    // QTest runs init() and cleanup() around each data row, not once per test function, so no row
    // sees the window, sheet or callback count of the row before it.
    void init();
    void cleanup();

    void variants_differOnlyInTheirTexts_data();
    void variants_differOnlyInTheirTexts();
    void opening_proposesFeeAndPlanDates();
    void keyboard_tabsTopToBottomAndChoosesTiles_data();
    void keyboard_tabsTopToBottomAndChoosesTiles();
    void badAmount_doesNothing_data();
    void badAmount_doesNothing();
    void confirm_onePressOneRow_data();
    void confirm_onePressOneRow();
    void successBar_printsTheReceiptOfThatPayment_data();
    void successBar_printsTheReceiptOfThatPayment();
    void dismissing_writesNothing_data();
    void dismissing_writesNothing();
    void customDate_pickedOrCancelled_data();
    void customDate_pickedOrCancelled();
    void failedRenewal_keepsSheetOpenAndWritesNothing();
    void receipt_followsTheSwitch_data();
    void receipt_followsTheSwitch();
    void receiptFailure_keepsThePayment();
    void defaultMode_neverLeavesThePayerDue_data();
    void defaultMode_neverLeavesThePayerDue();
    void amountForms_readAsTyped_data();
    void amountForms_readAsTyped();

private:
    // Opens the variant's sheet for the member over the fixture's window.
    QDialog *openSheet(Variant variant, const Member &member);
    // The defaults put the member four days behind today. One month resumed from 1 March ends on 1
    // April, one month counted from today, 5 March, ends on 5 April, so the stored expiry tells
    // which mode was applied.
    Member addMember(const QString &plan = QStringLiteral("Basic Monthly"),
                     const QString &expiry = QStringLiteral("2025-03-01"));
    int paymentCount() const;

    std::unique_ptr<WidgetFixture> m_ui;
    // Guarded because the sheet is destroyed after it closes: the pointer then reads null, which
    // is what the QTRY_VERIFY(!m_sheet) waits look for.
    QPointer<QDialog> m_sheet;
    // Borrowed from the open sheet and not guarded, so it must not be used once m_sheet has turned
    // null.
    CollectFeeForm *m_form = nullptr;
    // Counts the callback handed to the quick sheet. The profile sheet is built without one, so
    // for that variant the count stays 0.
    int m_onCollected = 0;
};

namespace {

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

using DatePickerDriver::openPicker;

// Looks at direct children alone. A sheet is built with the window as its parent, so a recursive
// search from the window could return a bar that belongs to the sheet and mix up the two places a
// message can appear.
MessageBar *barIn(QWidget *window)
{
    return window->findChild<MessageBar *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void TstCollectFeeSheets::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    // A failed QVERIFY in init() makes QTest skip the test function, so the tests can rely on the
    // window being there.
    QVERIFY(m_ui->openWindow({1280, 800}));
    db().database();
    m_onCollected = 0;
}

void TstCollectFeeSheets::cleanup()
{
    // Some tests end with the sheet still open, such as the bad amount rows. It goes before the
    // fixture that owns its parent window; when the sheet has already destroyed itself, the
    // guarded pointer is null and the delete does nothing.
    delete m_sheet;
    m_form = nullptr;
    m_ui.reset();
}

// The other tests lean on these values: the fee of 3000 is what the amount field proposes, and the
// phone number becomes 923123456789 in the receipt link. A changed value here changes their
// expected texts.
Member TstCollectFeeSheets::addMember(const QString &plan, const QString &expiry)
{
    return Seed::member()
        .named(QStringLiteral("Sana Malik"))
        .phone(QStringLiteral("0312 3456789"))
        .plan(plan)
        .fee(3000.0)
        .joined(QStringLiteral("2024-09-01"))
        .expires(expiry)
        .add();
}

// Builds the sheet for the variant, remembers it and its form, and shows it. Returns null when the
// sheet does not appear, so callers wrap the call in QVERIFY and stop before touching m_form.
QDialog *TstCollectFeeSheets::openSheet(Variant variant, const Member &member)
{
    if (variant == Variant::Quick) {
        // The callback captures this test object, which outlives the sheet because cleanup()
        // deletes the sheet first.
        auto *sheet = new QuickCollectSheet(member, m_ui->window(), [this] { ++m_onCollected; });
        m_form = sheet->form();
        m_sheet = sheet;
    } else {
        auto *sheet = new CollectFeeSheet(member, m_ui->window());
        m_form = sheet->form();
        m_sheet = sheet;
    }
    // open() returns at once, whereas exec() would block here in its own event loop and the test
    // could not go on to press keys and buttons.
    m_sheet->open();
    if (!WidgetFixture::show(m_sheet))
        return nullptr;
    // Offscreen, the window under a sheet stays the active one unless told.
    QApplication::setActiveWindow(m_sheet);
    return m_sheet;
}

// Counts the payments of all members, so tests that seed an earlier payment can't expect 1 after a
// confirm. COUNT(*) yields a row even for an empty table, which is why first() needs no check.
int TstCollectFeeSheets::paymentCount() const
{
    return readMaps(db().exec(QStringLiteral("SELECT COUNT(*) AS n FROM payments"))).first().value("n").toInt();
}

void TstCollectFeeSheets::variants_differOnlyInTheirTexts_data()
{
    QTest::addColumn<Variant>("variant");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<bool>("closeButton");
    QTest::addColumn<bool>("switchHint");
    QTest::addColumn<QString>("labelOn");
    QTest::addColumn<QString>("labelOff");
    // The invisible characters around the name are Unicode isolates: they keep a right-to-left
    // name from reordering the text beside it. They are part of the label's text, so the
    // comparison needs them too.
    QTest::newRow("quick") << Variant::Quick << "Collect Monthly Fee" << QStringLiteral("\u2068Sana Malik\u2069 • 1")
                           << false << true << "Confirm Payment & Send Receipt"
                           << "Confirm Payment & Send Receipt";
    QTest::newRow("profile") << Variant::Profile << QStringLiteral("Collect Fee — \u2068Sana Malik\u2069") << QString()
                             << true << false << "Confirm + Send WhatsApp"
                             << "Confirm + Save";
}

void TstCollectFeeSheets::variants_differOnlyInTheirTexts()
{
    QFETCH(Variant, variant);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(bool, closeButton);
    QFETCH(bool, switchHint);
    QFETCH(QString, labelOn);
    QFETCH(QString, labelOff);
    QVERIFY(openSheet(variant, addMember()));

    QCOMPARE(m_form->findChild<QLabel *>(QStringLiteral("sheetTitle"))->text(), title);
    // The profile sheet may have no subtitle label at all. A missing label and an empty one both
    // compare equal to the empty text expected in that row.
    auto *second = m_form->findChild<QLabel *>(QStringLiteral("sheetSubtitle"));
    QCOMPARE(second ? second->text() : QString(), subtitle);
    QCOMPARE(m_form->closeButton() != nullptr, closeButton);
    if (closeButton) {
        QVERIFY(!m_form->closeButton()->toolTip().isEmpty());
        QVERIFY(!m_form->closeButton()->accessibleName().isEmpty());
    }
    QStringList texts;
    for (const QLabel *label : m_form->findChildren<QLabel *>())
        texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("Send WhatsApp Receipt")));
    QCOMPARE(texts.contains(QStringLiteral("Auto-sends after payment")), switchHint);

    QVERIFY(m_form->receiptSwitch()->isChecked());
    QCOMPARE(m_form->confirmButton()->label(), labelOn);
    // Qt reads a single & in a button's text as the mark of a shortcut letter, so text() holds it
    // doubled while label() returns the plain words: "Payment & Send" is stored as "Payment &&
    // Send". The profile label has no & and stays as it is.
    QCOMPARE(m_form->confirmButton()->text(), QString(labelOn).replace(QStringLiteral("&"), QStringLiteral("&&")));
    // The switch starts on, so this one click turns it off. The quick sheet keeps its label, the
    // profile sheet changes from sending to saving.
    QTest::mouseClick(m_form->receiptSwitch(), Qt::LeftButton);
    QCOMPARE(m_form->confirmButton()->label(), labelOff);
}

void TstCollectFeeSheets::opening_proposesFeeAndPlanDates()
{
    // Quarterly: one payment adds three months, for the member's own fee.
    QVERIFY(openSheet(Variant::Profile, addMember(QStringLiteral("Quarterly Plan"), QStringLiteral("2025-01-31"))));
    QCOMPARE(m_form->amountField()->text(), QStringLiteral("3000"));
    // Three months from 31 January would be 31 April, which does not exist, so the date falls back
    // to the month's last day, 30 April. Reset counts from today instead: 5 March plus three
    // months is 5 June.
    QCOMPARE(m_form->modeTile(RenewalMode::Resume)->bottomText(), QStringLiteral("30 Apr 2025"));
    QCOMPARE(m_form->modeTile(RenewalMode::Reset)->bottomText(), QStringLiteral("05 Jun 2025"));
    QCOMPARE(m_form->modeTile(RenewalMode::Custom)->bottomText(), QStringLiteral("Click to select"));
    QVERIFY(m_form->modeTile(RenewalMode::Resume)->isChecked());
    QVERIFY(m_form->methodTile(QStringLiteral("cash"))->isChecked());
    // The focus widget is known only for an active window, so this check depends on the
    // setActiveWindow() call in openSheet().
    QCOMPARE(QApplication::focusWidget(), m_form->amountField()->lineEdit());
}

void TstCollectFeeSheets::keyboard_tabsTopToBottomAndChoosesTiles_data()
{
    // The key travels as a plain int and is turned back into a Qt::Key where it is pressed. The
    // two rows cover both sheets and both keys, though not each pairing of them.
    QTest::addColumn<Variant>("variant");
    QTest::addColumn<int>("key");
    QTest::newRow("quick, Space") << Variant::Quick << int(Qt::Key_Space);
    QTest::newRow("profile, Enter") << Variant::Profile << int(Qt::Key_Return);
}

void TstCollectFeeSheets::keyboard_tabsTopToBottomAndChoosesTiles()
{
    QFETCH(Variant, variant);
    QFETCH(int, key);
    const Member member = addMember();
    QVERIFY(openSheet(variant, member));

    // The expected Tab order, top to bottom. The first entry has the focus when the sheet opens,
    // so the loop below starts from the second.
    QList<QWidget *> expected{m_form->amountField()->lineEdit(),
                              m_form->methodTile(QStringLiteral("cash")),
                              m_form->methodTile(QStringLiteral("easypaisa")),
                              m_form->methodTile(QStringLiteral("jazzcash")),
                              m_form->modeTile(RenewalMode::Resume),
                              m_form->modeTile(RenewalMode::Reset),
                              m_form->modeTile(RenewalMode::Custom),
                              m_form->notesField()->lineEdit(),
                              m_form->receiptSwitch(),
                              m_form->confirmButton()};
    for (QWidget *next : expected.mid(1)) {
        // Tab goes to whichever widget has the focus, not to the one expected, so the walk follows
        // the real chain and stops at the first step that goes astray.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    if (variant == Variant::Profile) {
        // The close button heads the sheet, before the amount.
        m_form->amountField()->lineEdit()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), m_form->closeButton());
    }

    // The key is sent straight to the tile, wherever the focus is. Choosing EasyPaisa must also
    // release cash, the method chosen on opening.
    QTest::keyClick(m_form->methodTile(QStringLiteral("easypaisa")), Qt::Key(key));
    QVERIFY(m_form->methodTile(QStringLiteral("easypaisa"))->isChecked());
    QVERIFY(!m_form->methodTile(QStringLiteral("cash"))->isChecked());
    QTest::keyClick(m_form->modeTile(RenewalMode::Reset), Qt::Key(key));
    QVERIFY(m_form->modeTile(RenewalMode::Reset)->isChecked());
    QCOMPARE(m_form->renewal().mode, RenewalMode::Reset);

    // Ctrl+S confirms, as the button does.
    QTest::keyClick(m_form->notesField()->lineEdit(), Qt::Key_S, Qt::ControlModifier);
    // The sheet can be hidden first and destroyed a moment later, so the condition tests the
    // pointer before it asks about visibility.
    QTRY_VERIFY(!m_sheet || !m_sheet->isVisible());
    const Row row = readMaps(db().exec(QStringLiteral("SELECT * FROM payments"))).first();
    QCOMPARE(row.value("payment_method").toString(), QStringLiteral("easypaisa"));
    // Shows that the tile chosen by key was used for the write: reset gives 5 March plus one
    // month, 5 April, where the default resume would have given 1 April.
    QCOMPARE(MemberRepository().getMemberById(*member.id)->expiresOn, QStringLiteral("2025-04-05"));
}

void TstCollectFeeSheets::badAmount_doesNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << "";
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-100";
    QTest::newRow("letters") << "abc";
    // 1e309 lies above the largest double, about 1.8e308, so it can't be held as a finite amount.
    // Together with NaN it covers input that can look numeric to a parser and still must not be
    // stored.
    QTest::newRow("overflow") << "1e309";
    QTest::newRow("not a number") << "NaN";
    QTest::newRow("Urdu and emoji") << QStringLiteral("دو ہزار 💪");
}

void TstCollectFeeSheets::badAmount_doesNothing()
{
    QFETCH(QString, typed);
    QVERIFY(openSheet(Variant::Quick, addMember()));
    // The cast holds because this test opens the quick sheet, the variant that has the collected
    // signal. The spy is attached before the first press so that no emission is missed.
    QSignalSpy collected(qobject_cast<QuickCollectSheet *>(m_sheet.data()), &QuickCollectSheet::collected);
    m_form->amountField()->lineEdit()->selectAll();
    // Empties the field of the proposed 3000 first. Without this the typed text would be added to
    // a valid amount, and the "empty" row would confirm the proposal.
    QTest::keyClick(m_form->amountField()->lineEdit(), Qt::Key_Backspace);
    m_form->amountField()->lineEdit()->insert(typed); // as pasted
    // Tries both ways to confirm, the button and Enter in the amount field. Neither may write,
    // close the sheet or leave the button disabled.
    QTest::mouseClick(m_form->confirmButton(), Qt::LeftButton);
    QTest::keyClick(m_form->amountField()->lineEdit(), Qt::Key_Return);

    QCOMPARE(paymentCount(), 0);
    QVERIFY(m_sheet->isVisible());
    QVERIFY(m_form->confirmButton()->isEnabled());
    QVERIFY(barIn(m_sheet) == nullptr);
    QCOMPARE(collected.count(), 0);
    QCOMPARE(m_onCollected, 0);
    // Never silent: the field says why and keeps the focus.
    QVERIFY(m_form->amountField()->hasError());
    QCOMPARE(QApplication::focusWidget(), m_form->amountField()->lineEdit());
}

void TstCollectFeeSheets::confirm_onePressOneRow_data()
{
    QTest::addColumn<Variant>("variant");
    QTest::newRow("quick") << Variant::Quick;
    QTest::newRow("profile") << Variant::Profile;
}

void TstCollectFeeSheets::confirm_onePressOneRow()
{
    QFETCH(Variant, variant);
    const Member member = addMember();
    QVERIFY(openSheet(variant, member));
    QSignalSpy finished(m_sheet.data(), &QDialog::finished);
    // Differs from the proposed 3000 and has blanks around it, so a stored 2800 proves that the
    // field was read and trimmed.
    m_form->amountField()->setText(QStringLiteral(" 2800 "));

    // A double click and Ctrl+S right after: the first press closes the sheet.
    QTest::mouseDClick(m_form->confirmButton(), Qt::LeftButton);
    // The double click may already have destroyed the sheet, and then there is nothing left to
    // send the key to.
    if (m_sheet)
        QTest::keyClick(m_sheet, Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY(!m_sheet);

    QCOMPARE(paymentCount(), 1);
    // A second press that got through would show up here as a second finished signal, or above as
    // a second payment. The spy keeps its records after the sheet is gone.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    QCOMPARE(readMaps(db().exec(QStringLiteral("SELECT amount FROM payments"))).first().value("amount").toDouble(),
             2800.0);
    // The period does not shrink with the amount: 2800 instead of 3000 still adds the full month,
    // from 1 March to 1 April.
    QCOMPARE(MemberRepository().getMemberById(*member.id)->expiresOn, QStringLiteral("2025-04-01"));
    QCOMPARE(m_onCollected, variant == Variant::Quick ? 1 : 0);
    // The window under the sheet confirms what was taken.
    QCOMPARE(
        messageTexts(m_ui->window()),
        QStringList{QStringLiteral("ok: \u2705 Rs. 2,800 received from Sana Malik \u2014 valid until 01 Apr 2025")});
}

void TstCollectFeeSheets::successBar_printsTheReceiptOfThatPayment_data()
{
    QTest::addColumn<Variant>("variant");
    QTest::newRow("quick") << Variant::Quick;
    QTest::newRow("profile") << Variant::Profile;
}

void TstCollectFeeSheets::successBar_printsTheReceiptOfThatPayment()
{
    QFETCH(Variant, variant);
    const Member member = addMember();
    // An earlier fee: the receipt offered is the one just taken.
    Seed::payment(*member.id).amount(1500).on(QStringLiteral("2025-02-01")).add();
    QVERIFY(openSheet(variant, member));
    m_form->amountField()->setText(QStringLiteral("2800"));
    m_form->confirm();
    QTRY_VERIFY(!m_sheet);

    // The success bar belongs to the window, since the sheet that took the payment no longer
    // exists.
    MessageBar *bar = barIn(m_ui->window());
    QVERIFY(bar && bar->isShowing());
    QCOMPARE(bar->currentKind(), MessageBar::Kind::Success);
    QPushButton *print = bar->actionButton();
    QVERIFY(print->isVisible());
    QCOMPARE(print->text(), QStringLiteral("Print Receipt"));
    print->click();
    QVERIFY(!bar->isShowing());
    auto *preview = m_ui->window()->findChild<PrintPreview *>();
    QVERIFY(preview);
    // The preview holds its document through a base type. The cast shows that it is a receipt and
    // opens its data, where an amount of Rs. 1,500 would mean that the earlier payment had been
    // picked.
    const auto *shown = dynamic_cast<const ReceiptPrintable *>(preview->choice().printable.get());
    QVERIFY(shown);
    QCOMPARE(shown->data().memberName, QStringLiteral("Sana Malik"));
    QCOMPARE(shown->data().amount, QStringLiteral("Rs. 2,800"));
    QCOMPARE(shown->data().validUntil, std::optional<QString>(QStringLiteral("01 Apr 2025")));
    // The preview is destroyed some time after it closes, so the test waits for that before the
    // fixture is torn down.
    const QPointer<PrintPreview> gone = preview;
    preview->close();
    QTRY_VERIFY(!gone);
}

void TstCollectFeeSheets::dismissing_writesNothing_data()
{
    // The close button appears in the profile rows alone because the quick sheet has none; there
    // the click outside the form takes its place.
    QTest::addColumn<Variant>("variant");
    QTest::addColumn<QString>("how");
    QTest::newRow("quick, Esc") << Variant::Quick << "esc";
    QTest::newRow("profile, Esc") << Variant::Profile << "esc";
    QTest::newRow("profile, close button") << Variant::Profile << "close";
    QTest::newRow("quick, outside") << Variant::Quick << "outside";
}

void TstCollectFeeSheets::dismissing_writesNothing()
{
    QFETCH(Variant, variant);
    QFETCH(QString, how);
    const Member member = addMember();
    QVERIFY(openSheet(variant, member));
    QSignalSpy finished(m_sheet.data(), &QDialog::finished);
    // An edited amount makes sure that there is something to discard, not merely an untouched
    // form.
    m_form->amountField()->setText(QStringLiteral("2500"));
    // The three ways out are Escape from within the amount field, the close button, and a click at
    // (10, 10) in the sheet's corner, which counts as outside the form.
    if (how == QLatin1String("esc"))
        QTest::keyClick(m_form->amountField()->lineEdit(), Qt::Key_Escape);
    else if (how == QLatin1String("close"))
        QTest::mouseClick(m_form->closeButton(), Qt::LeftButton);
    else
        QTest::mouseClick(m_sheet, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    QCOMPARE(paymentCount(), 0);
    // Compares the whole member record, so a change to a field other than the expiry would be
    // noticed as well.
    QCOMPARE(*MemberRepository().getMemberById(*member.id), member);
    QCOMPARE(m_onCollected, 0);
}

void TstCollectFeeSheets::customDate_pickedOrCancelled_data()
{
    QTest::addColumn<QDate>("picked"); // null: cancelled
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("expiry");
    QTest::newRow("picked") << QDate(2025, 6, 15) << "15 Jun 2025"
                            << "2025-06-15";
    // A custom date is taken as given, even when it shortens the membership: 20 February lies
    // before both the old expiry of 1 March and today, and the member is still stored as active.
    QTest::newRow("picked before the current expiry") << QDate(2025, 2, 20) << "20 Feb 2025"
                                                      << "2025-02-20";
    // Cancelling leaves the Custom tile checked with no date behind it. Confirming then falls back
    // on the resume date, 1 March plus one month.
    QTest::newRow("cancelled: renews as resume") << QDate() << "Click to select"
                                                 << "2025-04-01";
}

void TstCollectFeeSheets::customDate_pickedOrCancelled()
{
    QFETCH(QDate, picked);
    QFETCH(QString, shown);
    QFETCH(QString, expiry);
    const Member member = addMember();
    QVERIFY(openSheet(Variant::Profile, member));

    QTest::mouseClick(m_form->modeTile(RenewalMode::Custom), Qt::LeftButton);
    DatePickerDialog *picker = openPicker();
    QVERIFY(picker);
    // It opens on the resume date, within a year back and five years ahead.
    QCOMPARE(picker->selectedDate(), QDate(2025, 4, 1));
    // 365 days before 5 March 2025 is 5 March 2024. 1825 days after it is 4 March 2030 and not the
    // 5th, because 29 February 2028 lies between.
    QCOMPARE(picker->calendar()->firstDate(), QDate(2024, 3, 5));
    QCOMPARE(picker->calendar()->lastDate(), QDate(2030, 3, 4));
    // A null date, as in the cancelled row, makes the driver cancel the picker instead of choosing
    // a day.
    QVERIFY(DatePickerDriver::pickOrCancel(picker, picked));
    QTRY_VERIFY(openPicker() == nullptr);
    QVERIFY(m_form->modeTile(RenewalMode::Custom)->isChecked());
    QCOMPARE(m_form->modeTile(RenewalMode::Custom)->bottomText(), shown);

    QTest::mouseClick(m_form->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_sheet);
    const Member after = *MemberRepository().getMemberById(*member.id);
    QCOMPARE(after.expiresOn, expiry);
    QCOMPARE(after.status, QStringLiteral("active"));
    // The payment counts as one month whatever day was picked, even for 15 June, more than three
    // months after the old expiry.
    QCOMPARE(
        readMaps(db().exec(QStringLiteral("SELECT months_paid FROM payments"))).first().value("months_paid").toInt(),
        1);
}

void TstCollectFeeSheets::failedRenewal_keepsSheetOpenAndWritesNothing()
{
    const Member member = addMember();
    QVERIFY(openSheet(Variant::Quick, member));
    // The trigger makes the update of the member fail. The payment count of 0 further down then
    // shows that no payment is left behind without its renewal.
    db().exec(QStringLiteral("CREATE TEMP TRIGGER refuse_renewal BEFORE UPDATE ON members "
                             "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));

    // Must stand before the click that logs the message. QTest also fails the test when an
    // announced message does not arrive, so this line checks the log as well as silencing it.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Error collecting fee: .*disk is full")));
    QTest::mouseClick(m_form->confirmButton(), Qt::LeftButton);
    QVERIFY(m_sheet->isVisible());
    QCOMPARE(paymentCount(), 0);
    QCOMPARE(*MemberRepository().getMemberById(*member.id), member);
    MessageBar *bar = barIn(m_sheet);
    QVERIFY(bar);
    QCOMPARE(bar->currentKind(), MessageBar::Kind::Error);
    QVERIFY2(bar->currentText().startsWith(QStringLiteral("❌ Error: ")), qPrintable(bar->currentText()));
    QVERIFY(bar->currentText().contains(QStringLiteral("disk is full")));
    // The button and the saving state must be released after a failure, or the second attempt at
    // the end of this test could not start.
    QVERIFY(m_form->confirmButton()->isEnabled());
    QVERIFY(!m_form->isSaving());
    QVERIFY(m_ui->env().urlOpener().opened.isEmpty());
    QCOMPARE(m_onCollected, 0);

    // Once the fault is gone the same sheet goes through.
    db().exec(QStringLiteral("DROP TRIGGER refuse_renewal"));
    QTest::mouseClick(m_form->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_sheet);
    QCOMPARE(paymentCount(), 1);
    QCOMPARE(m_onCollected, 1);
}

void TstCollectFeeSheets::receipt_followsTheSwitch_data()
{
    QTest::addColumn<Variant>("variant");
    QTest::addColumn<bool>("on");
    QTest::newRow("quick, on") << Variant::Quick << true;
    QTest::newRow("quick, off: the label does not matter") << Variant::Quick << false;
    QTest::newRow("profile, on") << Variant::Profile << true;
    QTest::newRow("profile, off") << Variant::Profile << false;
}

void TstCollectFeeSheets::receipt_followsTheSwitch()
{
    QFETCH(Variant, variant);
    QFETCH(bool, on);
    QVERIFY(openSheet(variant, addMember()));
    // Not the default method, so finding jazzcash in the stored row and in the receipt text proves
    // that the choice was carried through.
    QTest::mouseClick(m_form->methodTile(QStringLiteral("jazzcash")), Qt::LeftButton);
    if (!on)
        m_form->receiptSwitch()->click();
    QTest::mouseClick(m_form->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_sheet);

    const QList<QUrl> opened = m_ui->env().urlOpener().opened;
    QCOMPARE(opened.size(), on ? 1 : 0);
    if (on) {
        // The link needs the international number: 0312 3456789 loses its blank, and its leading 0
        // becomes 92.
        QCOMPARE(opened.first().path(), QStringLiteral("/923123456789"));
        // Full decoding turns the escaped line breaks and blanks back into plain text, so that the
        // message can be compared as the recipient reads it.
        const QString text = QUrlQuery(opened.first()).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
        QVERIFY2(text.contains(QStringLiteral("Amount: Rs 3000\nType: Monthly Fee\nMethod: JazzCash\n"
                                              "Date: 05 Mar 2025\nValid Until: 01 Apr 2025")),
                 qPrintable(text));
    }
    // The stored row is the same either way.
    const Row row = readMaps(db().exec(QStringLiteral("SELECT * FROM payments"))).first();
    // Opening the link does not mark the payment: receipt_sent is 0 with the switch on as well as
    // off.
    QCOMPARE(row.value("receipt_sent").toInt(), 0);
    QCOMPARE(row.value("payment_method").toString(), QStringLiteral("jazzcash"));
}

void TstCollectFeeSheets::defaultMode_neverLeavesThePayerDue_data()
{
    // Resume is preselected when its date lies after today. From 6 February it ends on 6 March,
    // one day ahead, and stays; from 5 February it ends on 5 March, today itself, which still
    // counts as due, so Reset takes over with 5 April.
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<RenewalMode>("preselected");
    QTest::addColumn<QString>("preview");
    QTest::addColumn<QString>("stored");

    // Today is 2025-03-05; Basic Monthly adds one month.
    QTest::newRow("paid ahead") << "2025-03-20" << RenewalMode::Resume
                                << "New expiry: 20 Apr 2025 \u2014 Active, 46 days left"
                                << "2025-04-20";
    QTest::newRow("27 days late") << "2025-02-06" << RenewalMode::Resume
                                  << "New expiry: 06 Mar 2025 \u2014 Active, 1 day left"
                                  << "2025-03-06";
    QTest::newRow("28 days late: resume would end today")
        << "2025-02-05" << RenewalMode::Reset
        << "Resuming from the last expiry would end on 05 Mar 2025, so the member would still be due: counting "
           "from today instead.\nNew expiry: 05 Apr 2025 \u2014 Active, 31 days left"
        << "2025-04-05";
    QTest::newRow("31 days late") << "2025-02-02" << RenewalMode::Reset
                                  << "Resuming from the last expiry would end on 02 Mar 2025, so the member would "
                                     "still be due: counting from today instead.\nNew expiry: 05 Apr 2025 \u2014 "
                                     "Active, 31 days left"
                                  << "2025-04-05";
}

void TstCollectFeeSheets::defaultMode_neverLeavesThePayerDue()
{
    QFETCH(QString, expiry);
    QFETCH(RenewalMode, preselected);
    QFETCH(QString, preview);
    QFETCH(QString, stored);

    const Member member = addMember(QStringLiteral("Basic Monthly"), expiry);
    QVERIFY(openSheet(Variant::Quick, member));
    QVERIFY(m_form->modeTile(preselected)->isChecked());
    QCOMPARE(m_form->renewal().mode, preselected);
    QCOMPARE(m_form->expiryPreview()->text(), preview);

    // Every mode previews its result; choosing Resume by hand still shows the overdue outcome.
    QTest::mouseClick(m_form->modeTile(RenewalMode::Resume), Qt::LeftButton);
    // Resume chosen by hand is honoured even where it leaves the member due: from 2 February the
    // preview must begin with 2 March.
    QVERIFY(m_form->expiryPreview()->text().startsWith(QStringLiteral("New expiry: ") +
                                                       DateHelper::toDisplay(DateHelper::addMonths(expiry, 1))));
    if (preselected == RenewalMode::Reset)
        QVERIFY2(m_form->expiryPreview()->text().contains(QStringLiteral("still")),
                 qPrintable(m_form->expiryPreview()->text()));
    // Going back to the preselected tile must restore the opening text in full, so the preview
    // depends on the current choice and not on the clicks before it.
    QTest::mouseClick(m_form->modeTile(preselected), Qt::LeftButton);
    QCOMPARE(m_form->expiryPreview()->text(), preview);

    m_form->confirm();
    // Read straight after confirm() with no wait, which works because the renewal is written
    // before confirm() returns.
    QCOMPARE(MemberRepository().getMemberById(*member.id)->expiresOn, stored);
}

void TstCollectFeeSheets::amountForms_readAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    // Each form stands for 2500, which differs from the proposed 3000, so a field that was ignored
    // would show up in the stored amount.
    QTest::newRow("grouped") << "2,500";
    QTest::newRow("Rs grouped") << "Rs 2,500";
    QTest::newRow("Rs. grouped") << "Rs. 2,500";
    QTest::newRow("blanks around") << " 2500 ";
}

void TstCollectFeeSheets::amountForms_readAsTyped()
{
    QFETCH(QString, typed);
    QVERIFY(openSheet(Variant::Profile, addMember()));
    m_form->amountField()->setText(typed);
    QTest::mouseClick(m_form->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_sheet);
    QCOMPARE(readMaps(db().exec(QStringLiteral("SELECT amount FROM payments"))).first().value("amount").toDouble(),
             2500.0);
}

void TstCollectFeeSheets::receiptFailure_keepsThePayment()
{
    const Member member = addMember();
    QVERIFY(openSheet(Variant::Quick, member));
    // The receipt cannot read its template or the gym name.
    db().exec(QStringLiteral("DROP TABLE settings"));
    // The payment is stored before the receipt is attempted, so a failing receipt ends up in the
    // log and does not undo the renewal. The sheet closes and the callback runs as after a full
    // success.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Error sending receipt: .*settings")));
    QTest::mouseClick(m_form->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_sheet);
    QCOMPARE(paymentCount(), 1);
    QCOMPARE(MemberRepository().getMemberById(*member.id)->expiresOn, QStringLiteral("2025-04-01"));
    QVERIFY(m_ui->env().urlOpener().opened.isEmpty());
    QCOMPARE(m_onCollected, 1);
}

// Creates the application object and runs the test slots. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstCollectFeeSheets)
#include "tst_collect_fee_sheets.moc"

/*
 * Voids payments from the fee history, the member profile and the repository, then checks what the
 * history, the cash close, the profile and the activity log show for them. init() gives every test
 * a new fixture holding one member and one cash payment of 2,500 dated today, and cleanup() drops
 * it. A void keeps the payment and adds a reversal row with the negative amount, so the row counts
 * grow by one per void. Tests act through real clicks and keys or straight through
 * PaymentRepository, and read the result back from models, labels and saved files.
 */
#include <memory>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "activity/activity_log.h"
#include "database/database_helper.h"
#include "fees/cash_close_dialog.h"
#include "fees/fee_collection_screen.h"
#include "fees/payment_history_model.h"
#include "fees/payment_repository.h"
#include "kit/search_field.h"
#include "kit/text_field.h"
#include "kit/tile_delegate.h"
#include "kit/tone_menu.h"
#include "members/expiry_adjustment_sheet.h"
#include "members/member_profile_screen.h"
#include "members/profile_history_card.h"
#include "members/void_payment_dialog.h"
#include "settings/activity_log_page.h"
#include "shell/page_stack.h"
#include "support/seed.h"
#include "support/widget_fixture.h"

namespace {

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// Hands back what addPayment() returned, because the tests need the id the stored payment got.
// Fields not set here keep the defaults of Payment.
Payment pay(qint64 member, double amount, const QString &method, const QString &date)
{
    Payment p;
    p.memberId = member;
    p.amount = amount;
    p.paymentMethod = method;
    p.paymentDate = date;
    return PaymentRepository().addPayment(p);
}

// Searches by id because a void adds a row and may move the others, so a row number taken earlier
// can point at another payment. Gives -1 when the id is not listed.
int rowOf(const PaymentHistoryModel *model, qint64 paymentId)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->paymentAt(row).id == paymentId)
            return row;
    }
    return -1;
}

} // namespace

// Today is 2025-03-05.
class TestVoidsCashClose final : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it creates the application object, so it is the place for
    // settings that must be in force by then.
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void historyVoid_needsAReasonThenStrikesTheRowAndOffersTheExpiry();
    void historyVoid_refusalStaysInTheDialog();
    void profile_listsPaymentsAndVisitsAndVoidsFromTheList();
    void cashClose_followsTheDayAndSavesBothSlips();
    void activityLog_searchesTheLog();

private:
    FeeCollectionScreen *openFees();

    std::unique_ptr<WidgetFixture> m_ui;
    qint64 m_member = 0;
    // The payment stored by init(). Tests dereference its optional id, so it has to be a stored
    // payment, not one just filled in.
    Payment m_paid;
};

// Runs before each test function. The member comes before the payment, which needs the member's
// id.
void TestVoidsCashClose::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    db().database();
    m_member = Seed::member().named(QStringLiteral("Ali Khan")).roll(7).addId();
    m_paid = pay(m_member, 2500, QStringLiteral("cash"), QStringLiteral("2025-03-05"));
}

// Runs after a failed test as well, so one test's window does not stay open into the next.
void TestVoidsCashClose::cleanup()
{
    m_ui.reset();
}

// Reports failure as a null pointer, since QVERIFY leaves just the function it is written in and
// could not end the calling test from here. Callers must check the result before using it.
FeeCollectionScreen *TestVoidsCashClose::openFees()
{
    if (m_ui->openWindow(QSize(1280, 800)) == nullptr)
        return nullptr;
    auto *stack = m_ui->add(new PageStack);
    auto *screen = new FeeCollectionScreen(stack);
    stack->setRoot(screen);
    return QTest::qWaitForWindowExposed(screen) ? screen : nullptr;
}

void TestVoidsCashClose::historyVoid_needsAReasonThenStrikesTheRowAndOffersTheExpiry()
{
    FeeCollectionScreen *screen = openFees();
    QVERIFY(screen);
    PaymentHistoryModel *model = screen->historyModel();
    const int row = rowOf(model, *m_paid.id);
    QVERIFY(row >= 0);
    QVERIFY(!model->index(row).data(TileRoles::Actions).value<TileActions>().isEmpty());

    screen->openVoidDialog(model->paymentAt(row));
    auto *dialog = m_ui->window()->findChild<VoidPaymentDialog *>();
    QVERIFY(dialog);
    // A click with the reason still empty must put an error on the field and write nothing: the
    // history keeps its single row.
    QTest::mouseClick(dialog->voidButton(), Qt::LeftButton);
    QVERIFY(dialog->reasonField()->hasError());
    QCOMPARE(PaymentRepository().getPaymentHistory().size(), 1);

    QTest::keyClicks(dialog->reasonField()->lineEdit(), QStringLiteral("wrong amount"));
    QTest::mouseClick(dialog->voidButton(), Qt::LeftButton);
    QVERIFY(dialog->isVoided());
    // The dialog stays open after the void and swaps its buttons: the void button goes and the
    // expiry adjustment is offered.
    QVERIFY(dialog->adjustButton()->isVisible());
    QVERIFY(!dialog->voidButton()->isVisible());

    // The screen reloaded: the void on top, the voided row struck through with its reason.
    QTRY_COMPARE(model->rowCount(), 2);
    // Looked up again, as the reversal row may have shifted the payment.
    const int voided = rowOf(model, *m_paid.id);
    QVERIFY(model->index(voided).data(TileRoles::StruckOut).toBool());
    QVERIFY(model->index(voided).data(TileRoles::Detail).toString().endsWith(QStringLiteral("Voided: wrong amount")));
    // Its menu still prints the receipt, but it cannot be voided twice.
    ToneMenu *menu = screen->historyRowMenu(voided);
    QVERIFY(menu);
    auto *voidAction = menu->findChild<QAction *>(QStringLiteral("voidPaymentAction"));
    QVERIFY(voidAction && !voidAction->isEnabled());
    // The menu was fetched just to look at its action and was never shown, so it is released here.
    menu->deleteLater();
    // With exactly two rows the reversal is the other one: a voided row at 1 puts it at 0.
    const int reversal = voided == 0 ? 1 : 0;
    QCOMPARE(model->index(reversal).data(TileRoles::TrailingText).toString(), QStringLiteral("Rs. -2,500"));
    QVERIFY(!model->index(reversal).data(TileRoles::StruckOut).toBool());

    // The sheet is polled for, because it need not exist yet when the click returns.
    QTest::mouseClick(dialog->adjustButton(), Qt::LeftButton);
    QTRY_VERIFY(m_ui->window()->findChild<AdjustExpirySheet *>() != nullptr);
}

void TestVoidsCashClose::historyVoid_refusalStaysInTheDialog()
{
    FeeCollectionScreen *screen = openFees();
    QVERIFY(screen);
    // Copied before the void below, so the dialog opens on a row that still looks voidable.
    const PaymentHistoryRow row = screen->historyModel()->paymentAt(0);
    // Voided elsewhere (another window) after the list was loaded.
    PaymentRepository().voidPayment(*m_paid.id, QStringLiteral("first"));

    screen->openVoidDialog(row);
    auto *dialog = m_ui->window()->findChild<VoidPaymentDialog *>();
    QVERIFY(dialog);
    QTest::keyClicks(dialog->reasonField()->lineEdit(), QStringLiteral("second"));
    QTest::mouseClick(dialog->voidButton(), Qt::LeftButton);
    QVERIFY(!dialog->isVoided());
    QVERIFY2(dialog->reasonField()->errorText().contains(QStringLiteral("already voided")),
             qPrintable(dialog->reasonField()->errorText()));
    QVERIFY(dialog->voidButton()->isVisible());
    // The payment and the reversal of the first void. A third row would mean the second void had
    // gone through.
    QCOMPARE(PaymentRepository().getPaymentHistory().size(), 2);
}

void TestVoidsCashClose::profile_listsPaymentsAndVisitsAndVoidsFromTheList()
{
    // Gives 35 visits, from 2 January (day 1) to 5 February (day 35). The card must list kShown of
    // them, newest first, hence 5 February on its first line.
    for (int day = 1; day <= 35; ++day)
        Seed::visit(m_member)
            .on(QDate(2025, 1, 1).addDays(day).toString(Qt::ISODate))
            .in(QStringLiteral("07:30"))
            .add();
    // Stored second but dated earlier, so it has receipt number 2 and still comes last in the
    // list.
    pay(m_member, 1000, QStringLiteral("easypaisa"), QStringLiteral("2025-02-01"));
    QVERIFY(m_ui->openWindow(QSize(1280, 800)));
    auto *stack = m_ui->add(new PageStack);
    auto *profile = new MemberProfileScreen(m_member);
    stack->setRoot(profile);
    QTRY_VERIFY(!profile->isLoading());

    QCOMPARE(profile->paymentsCard()->payments().size(), 2);
    QCOMPARE(profile->paymentsCard()->payments().first().id, *m_paid.id);
    QCOMPARE(ProfilePaymentsCard::lineOf(profile->paymentsCard()->payments().last()),
             QStringLiteral("01 Feb 2025 • Monthly Fee • EasyPaisa • R-000002"));
    QCOMPARE(profile->visitsCard()->lines().size(), ProfileVisitsCard::kShown);
    QCOMPARE(profile->visitsCard()->lines().first(), QStringLiteral("05 Feb 2025 — in 07:30"));

    const QList<QPushButton *> buttons =
        profile->paymentsCard()->findChildren<QPushButton *>(QStringLiteral("voidPaymentButton"));
    QCOMPARE(buttons.size(), 2);
    // The last button belongs to the February payment. Voiding the other one would leave a total
    // of 1,000 and fail the check below.
    QTest::mouseClick(buttons.last(), Qt::LeftButton);
    auto *dialog = m_ui->window()->findChild<VoidPaymentDialog *>();
    QVERIFY(dialog);
    QTest::keyClicks(dialog->reasonField()->lineEdit(), QStringLiteral("paid twice"));
    // Return in the reason field must void just as the button does.
    QTest::keyClick(dialog->reasonField()->lineEdit(), Qt::Key_Return);
    QVERIFY(dialog->isVoided());
    QTRY_COMPARE(profile->paymentsCard()->payments().size(), 3);
    // 2,500 + 1,000 - 1,000: the reversal cancels the February payment.
    QCOMPARE(profile->totalPaid(), 2500.0);
    // Only the payment that stands can still be voided.
    QTRY_COMPARE(profile->paymentsCard()->findChildren<QPushButton *>(QStringLiteral("voidPaymentButton")).size(), 1);
    // Neither the voided payment nor its reversal may take the place of the 5 March payment.
    QCOMPARE(profile->lastPayment()->id, m_paid.id);
}

void TestVoidsCashClose::cashClose_followsTheDayAndSavesBothSlips()
{
    pay(m_member, 1500, QStringLiteral("jazzcash"), QStringLiteral("2025-03-04"));
    PaymentRepository().voidPayment(*m_paid.id, QStringLiteral("typo"));
    FeeCollectionScreen *screen = openFees();
    QVERIFY(screen);
    CashCloseDialog *dialog = screen->showCashClose();
    QVERIFY(dialog);
    QCOMPARE(dialog->day(), QDate(2025, 3, 5));
    // Today is the latest day that can be closed, so there is no next one.
    QVERIFY(!dialog->nextButton()->isEnabled());
    // Method, number of payments, taken, voided with its count, and net: 2,500 - 2,500 = 0. The
    // voided payment still counts as taken.
    QCOMPARE(dialog->rowTexts(0), QStringList({"Cash", "1", "Rs. 2,500", "Rs. -2,500 (1)", "Rs. 0"}));
    QCOMPARE(dialog->netLabel()->text(), QStringLiteral("Net takings: Rs. 0"));

    QTest::mouseClick(dialog->previousButton(), Qt::LeftButton);
    QCOMPARE(dialog->day(), QDate(2025, 3, 4));
    QVERIFY(dialog->nextButton()->isEnabled());
    // JazzCash is at row 2 though it is the one method used that day, so methods without takings
    // keep their rows.
    QCOMPARE(dialog->rowTexts(2), QStringList({"JazzCash", "1", "Rs. 1,500", "Rs. 0", "Rs. 1,500"}));
    QCOMPARE(dialog->netLabel()->text(), QStringLiteral("Net takings: Rs. 1,500"));
    // A day in the future falls back to today.
    dialog->setDay(QDate(2025, 4, 1));
    QCOMPARE(dialog->day(), QDate(2025, 3, 5));

    // Each slip gets its own path, so the second check cannot pass on the file left by the first.
    for (const bool roll : {true, false}) {
        const QString path = m_ui->env().root() + (roll ? QStringLiteral("/roll.pdf") : QStringLiteral("/a5.pdf"));
        m_ui->env().fileDialogs().nextSavePath = path;
        dialog->saveSlip(roll);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        QVERIFY(file.read(5) == QByteArrayLiteral("%PDF-"));
    }
    // Cancelled: nothing written, nothing said.
    m_ui->env().fileDialogs().nextSavePath.reset();
    dialog->saveSlip(true);
}

void TestVoidsCashClose::activityLog_searchesTheLog()
{
    PaymentRepository().voidPayment(*m_paid.id, QStringLiteral("wrong amount"));
    ActivityLog::append(QLatin1String(ActivityLog::Action::Backup), std::nullopt, std::nullopt,
                        QStringLiteral("Backup saved as travik.sqlite"));
    QVERIFY(m_ui->openWindow(QSize(1280, 800)));
    auto *page = m_ui->add(new ActivityLogPage(true));
    // The void logged an entry by itself; with the backup appended above that makes two, the
    // newest first.
    QCOMPARE(page->model()->rowCount(), 2);
    QCOMPARE(page->model()->entries().first().action, QStringLiteral("backup"));

    QTest::keyClicks(page->searchField(), QStringLiteral("voided"));
    QCOMPARE(page->model()->rowCount(), 1);
    QVERIFY(page->model()->index(0).data(TileRoles::Title).toString().contains(QStringLiteral("wrong amount")));
    // The search is cleared first, so the range alone has to account for the empty list. Both
    // entries are from 5 March and the range covers just the 6th.
    page->setSearch(QString());
    page->setRange(std::pair(QDate(2025, 3, 6), QDate(2025, 3, 6)));
    QCOMPARE(page->model()->rowCount(), 0);
    QCOMPARE(page->summaryLabel()->text(), QStringLiteral("No entries match."));
    page->setRange(std::nullopt);
    QCOMPARE(page->model()->rowCount(), 2);
}

QTEST_MAIN(TestVoidsCashClose)
#include "tst_voids_cash_close.moc"

// The fee collection screen as the front desk uses it: today's takings, the
// due list and its reminder, the search that follows the tab, the history's
// chips, indicator and Advanced Filters dialog, empty and failed states.
// Today is 2025-03-05 10:00 (TestEnv).

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <memory>

#include "backup/auto_backup_service.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "fees/advanced_filter_dialog.h"
#include "fees/due_list_model.h"
#include "fees/fee_collection_screen.h"
#include "fees/history_filter_bar.h"
#include "fees/payment_history_model.h"
#include "fees/payment_repository.h"
#include "fees/revenue_header.h"
#include "kit/background_reader.h"
#include "kit/calendar_grid.h"
#include "kit/chip.h"
#include "kit/date_range_picker.h"
#include "kit/empty_state.h"
#include "kit/message_bar.h"
#include "kit/stat_card.h"
#include "kit/text_field.h"
#include "kit/tile_delegate.h"
#include "kit/tile_list_view.h"
#include "kit/tone_menu.h"
#include "members/collect_fee_form.h"
#include "members/member_profile_screen.h"
#include "members/member_repository.h"
#include "members/quick_collect_sheet.h"
#include "printing/print_preview.h"
#include "printing/receipt_printable.h"
#include "shell/page_stack.h"
#include "support/message_texts.h"
#include "support/seed.h"
#include "support/tile_click.h"
#include "support/widget_fixture.h"

using OptAmount = std::optional<double>;

namespace {

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// The tests fill this by position: roll, name, expiry, status, reminded, dismissed. The last two
// are both int, so swapping them would still compile and quietly change what the seeded members
// mean.
struct NewMember
{
    int roll;
    QString name;
    QString expiry;
    QString status = QStringLiteral("active");
    int reminded = 0;
    int dismissed = 0;
};

// Seeds a member and returns the database id, which is what pay() and reminded() take; the roll
// number is a separate value. The phone is built from the roll, so roll 7 has 03450000007, which
// the reminder tests expect.
qint64 addMember(const NewMember &wanted)
{
    return Seed::member()
        .roll(wanted.roll)
        .named(wanted.name)
        .phone(Seed::phoneFor(QStringLiteral("0345"), wanted.roll))
        .expires(wanted.expiry)
        .status(wanted.status)
        .reminded(wanted.reminded)
        .dismissed(wanted.dismissed)
        .addId();
}

// Stores the payment through the seed helper, with one month paid whatever the type. The date is
// the day the fee is for, and it may lie before or after today.
void pay(qint64 member, const QString &type, double amount, const QString &date,
         const QString &method = QStringLiteral("cash"))
{
    Seed::payment(member).type(type).amount(amount).on(date).method(method).months(1).add();
}

// Lists the titles in row order, so one comparison checks both which rows are shown and how they
// are sorted. It sees the rows the model has fetched so far, not matches that wait on a later
// page.
QStringList titles(const QAbstractItemModel *model)
{
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row)
        result.append(model->index(row, 0).data(TileRoles::Title).toString());
    return result;
}

// Reads the flag from the database and not from the model, so a test can tell a stored reminder
// from one that is merely displayed. The member must exist, as first() is taken unchecked.
int reminded(qint64 member)
{
    return readMaps(db().exec(QStringLiteral("SELECT fee_reminded FROM members WHERE id = ?"), {member}))
        .first()
        .value(QStringLiteral("fee_reminded"))
        .toInt();
}

// A window without a message bar reads as an empty text, so a test for silence need not care
// whether a bar was ever created.
QString barText(QWidget *widget)
{
    const MessageBar *bar = MessageBar::forWindow(widget);
    return bar != nullptr ? bar->currentText() : QString();
}

} // namespace

class TstFeeCollectionScreen final : public QObject
{
    Q_OBJECT

public:
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void load_todaysTakingsTheDueListAndItsCount();
    void history_showsReceiptNumbers();
    void remind_movesTheMemberBehindOnlyWhenSent_data();
    void remind_movesTheMemberBehindOnlyWhenSent();
    void search_hintFollowsTheTabAndASwitchClearsIt();
    void emptyStates_data();
    void emptyStates();
    void history_chipsIndicatorAndClearFilters();
    void history_rowMenuPrintsThatReceipt_data();
    void history_rowMenuPrintsThatReceipt();
    void advancedFilters_workOnCopies();
    void advancedFilters_amountFields_data();
    void advancedFilters_amountFields();
    void advancedFilters_dateRange();
    void failures_keepTheListsAndShowARedBar();
    void failedFirstLoad_offersARetry();
    void collect_opensTheSheetAndReloadsAfterThePayment();
    void tile_opensTheProfileAndReloadsWhenItCloses();
    void keys_ctrlFFocusesTheSearch();
    void models_passTheModelTester();
    void history_pagesThroughEveryPaymentOnAWorker_data();
    void history_pagesThroughEveryPaymentOnAWorker();
    void history_isLetGoWhileHiddenAndReadAgainOnReturn();

private:
    FeeCollectionScreen *openScreen();
    AdvancedFilterDialog *openDialog();

    std::unique_ptr<WidgetFixture> m_ui;
    // Handed to the page stack in openScreen() and not deleted here. cleanup() clears it before
    // the fixture goes, so it does not outlast the window.
    FeeCollectionScreen *m_screen = nullptr;
};

void TstFeeCollectionScreen::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    db().database();
}

void TstFeeCollectionScreen::cleanup()
{
    m_screen = nullptr;
    // The backup service is one object for the whole process and outlives the fixture, so it is
    // stopped before the environment it might still use is taken down.
    AutoBackupService::instance().stop();
    m_ui.reset();
}

// Puts the screen at the root of a page stack, as profiles are later pushed on top of it. Tests
// seed their data before calling this, because showing the screen starts its first load. Returns
// null if the window or the screen does not appear.
FeeCollectionScreen *TstFeeCollectionScreen::openScreen()
{
    if (m_ui->openWindow(QSize(1280, 800)) == nullptr)
        return nullptr;
    auto *stack = m_ui->add(new PageStack);
    m_screen = new FeeCollectionScreen(stack);
    stack->setRoot(m_screen);
    return QTest::qWaitForWindowExposed(m_screen) ? m_screen : nullptr;
}

// Opens the dialog by its button and finds it among the window's children. A dialog closed a
// moment ago can still be there until it is destroyed, so tests that open a second one first wait
// for the first to vanish; otherwise this could return the old one.
AdvancedFilterDialog *TstFeeCollectionScreen::openDialog()
{
    QTest::mouseClick(m_screen->filterBar()->advancedButton(), Qt::LeftButton);
    return m_ui->window()->findChild<AdvancedFilterDialog *>();
}

void TstFeeCollectionScreen::load_todaysTakingsTheDueListAndItsCount()
{
    // Six members around the border of being due. An expiry of today counts, so Due Today is in; 6
    // March is not due yet, and the inactive member is left out however old the expiry. That
    // leaves the four in the tab's count.
    const qint64 three = addMember({1, QStringLiteral("Three Days"), QStringLiteral("2025-03-02")});
    const qint64 ten =
        addMember({2, QStringLiteral("Ten Days Reminded"), QStringLiteral("2025-02-23"), QStringLiteral("expired"), 1});
    addMember({3, QStringLiteral("Due Today"), QStringLiteral("2025-03-05")});
    addMember({4, QStringLiteral("Inactive Long Ago"), QStringLiteral("2024-01-01"), QStringLiteral("inactive")});
    addMember(
        {5, QStringLiteral("Dismissed Four Days"), QStringLiteral("2025-03-01"), QStringLiteral("expired"), 0, 1});
    addMember({6, QStringLiteral("Paid Up"), QStringLiteral("2025-03-06")});
    pay(three, QStringLiteral("joining"), 1000, QStringLiteral("2025-03-05"));
    pay(ten, QStringLiteral("monthly"), 2500, QStringLiteral("2025-03-05"));
    pay(ten, QStringLiteral("adjustment"), 0, QStringLiteral("2025-03-05"));
    // Recorded today for an earlier day: not today's takings.
    pay(three, QStringLiteral("monthly"), 3000, QStringLiteral("2025-03-04"));
    QVERIFY(openScreen());

    // Joining 1000 and monthly 2500 give 3500. The adjustment adds 0, and the 3000 dated 4 March
    // stays out because takings go by the payment date.
    QCOMPARE(m_screen->revenueHeader()->totalCard()->value(), QStringLiteral("Rs. 3,500"));
    QCOMPARE(m_screen->revenueHeader()->joiningCard()->value(), QStringLiteral("Rs. 1,000"));
    QCOMPARE(m_screen->revenueHeader()->monthlyCard()->value(), QStringLiteral("Rs. 2,500"));
    QCOMPARE(m_screen->todayTotal(), 3500.0);
    QCOMPARE(m_screen->tabBar()->tabText(FeeCollectionScreen::DueTab), QStringLiteral("Due (4)"));

    DueListModel *due = m_screen->dueModel();
    // Members not yet reminded come first, with the oldest expiry on top: 1, 2 and 5 March. The
    // reminded one follows last although 23 February is the oldest date of all. Being dismissed
    // changes neither the place nor the count.
    QCOMPARE(titles(due), (QStringList{QStringLiteral("Dismissed Four Days"), QStringLiteral("Three Days"),
                                       QStringLiteral("Due Today"), QStringLiteral("Ten Days Reminded")}));
    QCOMPARE(due->index(2).data(TileRoles::Subtitle).toString(),
             QStringLiteral("0d overdue • Basic Monthly • Rs. 2,500"));
    QCOMPARE(due->index(1).data(TileRoles::Subtitle).toString(),
             QStringLiteral("3d overdue • Basic Monthly • Rs. 2,500"));
    // Someone not yet reminded can be reminded or collected from. After the reminder Collect is
    // the one action left, as the last row shows.
    QCOMPARE(due->index(0).data(TileRoles::Actions).value<TileActions>().size(), 2);
    const TileActions remindedActions = due->index(3).data(TileRoles::Actions).value<TileActions>();
    QCOMPARE(remindedActions.size(), 1);
    QCOMPARE(remindedActions.first().text, QStringLiteral("Collect"));

    PaymentHistoryModel *history = m_screen->historyModel();
    // Unlike the takings, the history holds all four payments. Within one date the latest recorded
    // comes first, so the three of 5 March stand as adjustment, monthly, joining, and the joining
    // fee is at index 2.
    QCOMPARE(history->rowCount(), 4);
    // The adjustment row, newest, drawn as a monthly fee.
    QCOMPARE(history->index(0).data(TileRoles::Subtitle).toString(), QStringLiteral("#0002 • Monthly Fee • cash"));
    QCOMPARE(history->index(2).data(TileRoles::Subtitle).toString(), QStringLiteral("#0001 • Joining Fee • cash"));
    QCOMPARE(history->index(2).data(TileRoles::Detail).toString(), QStringLiteral("05 Mar 2025"));
    QCOMPARE(history->index(2).data(TileRoles::TrailingText).toString(), QStringLiteral("Rs. 1,000"));
    QCOMPARE(history->index(2).data(TileRoles::LeadingIcon).toString(), QStringLiteral("person_add"));
}

void TstFeeCollectionScreen::history_showsReceiptNumbers()
{
    const qint64 member = addMember({1, QStringLiteral("Numbered"), QStringLiteral("2025-04-05")});
    // These payments go through the repository and not through pay(): rows seeded with pay() show
    // the bare date in the history, while a fee added here carries its receipt number.
    Payment paid;
    paid.memberId = member;
    paid.amount = 2500;
    paid.paymentMethod = QStringLiteral("cash");
    paid.paymentDate = QStringLiteral("2025-03-04");
    PaymentRepository().addPayment(paid);
    // The same object is changed and stored again as an adjustment, dated a day later so that it
    // comes first in the list.
    paid.paymentType = QStringLiteral("adjustment");
    paid.amount = 0;
    paid.paymentDate = QStringLiteral("2025-03-05");
    PaymentRepository().addPayment(paid);
    QVERIFY(openScreen());

    PaymentHistoryModel *history = m_screen->historyModel();
    QCOMPARE(history->rowCount(), 2);
    // An expiry adjustment took no money and has no receipt.
    QCOMPARE(history->index(0).data(TileRoles::Detail).toString(), QStringLiteral("05 Mar 2025"));
    QCOMPARE(history->index(1).data(TileRoles::Detail).toString(), QStringLiteral("R-000001 • 04 Mar 2025"));
    // The number must be in the accessible text too, so that a screen reader announces what the
    // tile shows.
    QVERIFY(history->index(1).data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("R-000001")));
}

void TstFeeCollectionScreen::remind_movesTheMemberBehindOnlyWhenSent_data()
{
    QTest::addColumn<bool>("whatsAppOpens");
    QTest::newRow("WhatsApp opens") << true;
    QTest::newRow("the link cannot be opened") << false;
}

void TstFeeCollectionScreen::remind_movesTheMemberBehindOnlyWhenSent()
{
    QFETCH(bool, whatsAppOpens);
    m_ui->env().urlOpener().openable = whatsAppOpens;
    const qint64 ali =
        addMember({7, QStringLiteral("Ali Khan"), QStringLiteral("2025-02-28"), QStringLiteral("expired")});
    addMember({8, QStringLiteral("Sara"), QStringLiteral("2025-03-04")});
    QVERIFY(openScreen());
    QCOMPARE(titles(m_screen->dueModel()), (QStringList{QStringLiteral("Ali Khan"), QStringLiteral("Sara")}));

    QVERIFY(TileClick::clickAction(m_screen->dueList(), 0, DueListModel::RemindAction));
    QCOMPARE(m_ui->env().urlOpener().asked.size(), 1);
    const QUrl link = m_ui->env().urlOpener().asked.first();
    // The phone built from roll 7, 03450000007, goes into the link with 92 in place of its leading
    // 0.
    QCOMPARE(link.path(), QStringLiteral("/923450000007"));
    const QString text = QUrlQuery(link).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
    QVERIFY2(text.contains(QStringLiteral("Hi Ali Khan (Roll No: 7)")), qPrintable(text));
    // From 28 February to 5 March is five days, February 2025 having 28.
    QVERIFY2(text.contains(QStringLiteral("expired *5 day(s) ago*")), qPrintable(text));
    QCOMPARE(m_ui->env().urlOpener().opened.size(), whatsAppOpens ? 1 : 0);

    if (!whatsAppOpens) {
        // Not sent, so not reminded: a red bar, and Ali keeps his place and his "Remind".
        QCOMPARE(reminded(ali), 0);
        // Checks the model after the failed send as well as the database, so the list can't run
        // ahead of what was stored.
        QCOMPARE(titles(m_screen->dueModel()), (QStringList{QStringLiteral("Ali Khan"), QStringLiteral("Sara")}));
        QVERIFY(!m_screen->dueModel()->index(0).data(DueListModel::RemindedRole).toBool());
        QCOMPARE(m_screen->dueModel()->index(0).data(TileRoles::Actions).value<TileActions>().size(), 2);
        QCOMPARE(messageTexts(m_screen),
                 QStringList{QStringLiteral("error: Could not open WhatsApp for Ali Khan (03450000007) — "
                                            "the reminder was not sent.")});
        return;
    }
    QCOMPARE(reminded(ali), 1);
    // Ali's expiry is still the older one. It is the stored reminder that moves him behind Sara
    // and takes his Remind button away.
    QCOMPARE(titles(m_screen->dueModel()), (QStringList{QStringLiteral("Sara"), QStringLiteral("Ali Khan")}));
    QVERIFY(m_screen->dueModel()->index(1).data(DueListModel::RemindedRole).toBool());
    QCOMPARE(m_screen->dueModel()->index(1).data(TileRoles::Actions).value<TileActions>().size(), 1);
    // A reminder that was sent shows no message; the member's new place in the list is the sign
    // that it worked.
    QCOMPARE(barText(m_screen), QString());
}

void TstFeeCollectionScreen::search_hintFollowsTheTabAndASwitchClearsIt()
{
    const qint64 ali = addMember({12, QStringLiteral("Ali"), QStringLiteral("2025-03-01")});
    const qint64 sara = addMember({120, QStringLiteral("Sara"), QStringLiteral("2025-03-02")});
    addMember({5, QStringLiteral("Bilal"), QStringLiteral("2025-03-03")});
    pay(ali, QStringLiteral("monthly"), 2500, QStringLiteral("2025-02-01"));
    pay(sara, QStringLiteral("joining"), 1000, QStringLiteral("2025-02-02"));
    QVERIFY(openScreen());
    QLineEdit *search = m_screen->searchField();
    QCOMPARE(search->placeholderText(), QStringLiteral("Search due members by name, roll no, phone..."));
    QVERIFY(!m_screen->clearSearchAction()->isVisible());

    // The digits match anywhere in the roll number, so 12 finds both 12 and 120 but not 5.
    QTest::keyClicks(search, QStringLiteral("12"));
    QCOMPARE(titles(m_screen->dueModel()), (QStringList{QStringLiteral("Ali"), QStringLiteral("Sara")}));
    // The tab goes on counting everyone due, here three, while the list below shows the two
    // matches.
    QCOMPARE(m_screen->tabBar()->tabText(FeeCollectionScreen::DueTab), QStringLiteral("Due (3)"));
    QVERIFY(m_screen->clearSearchAction()->isVisible());

    // Switching tabs empties the box and the query together. If the query stayed behind, the
    // history would be filtered by a text that is no longer visible, and fewer than its two rows
    // would show.
    m_screen->tabBar()->setCurrentIndex(FeeCollectionScreen::HistoryTab);
    QCOMPARE(search->placeholderText(), QStringLiteral("Search history by name, roll no, phone..."));
    QCOMPARE(search->text(), QString());
    QCOMPARE(m_screen->searchQuery(), QString());
    QCOMPARE(m_screen->historyModel()->rowCount(), 2);
    QVERIFY(!m_screen->clearSearchAction()->isVisible());

    QTest::keyClicks(search, QStringLiteral("SAR"));
    // Capitals make no difference: SAR finds Sara. A search also counts as an active filter,
    // though the filter row's indicator is a separate matter.
    QCOMPARE(titles(m_screen->historyModel()), QStringList{QStringLiteral("Sara")});
    QVERIFY(m_screen->hasActiveFilters());
    m_screen->clearSearchAction()->trigger();
    QCOMPARE(search->text(), QString());
    QCOMPARE(m_screen->historyModel()->rowCount(), 2);

    // The same rule in the other direction: the history search must not narrow the due list, which
    // is back to three rows.
    QTest::keyClicks(search, QStringLiteral("ali"));
    m_screen->tabBar()->setCurrentIndex(FeeCollectionScreen::DueTab);
    QCOMPARE(search->text(), QString());
    QCOMPARE(m_screen->dueModel()->rowCount(), 3);
}

void TstFeeCollectionScreen::emptyStates_data()
{
    QTest::addColumn<bool>("withDue");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("title");
    QTest::newRow("nobody due") << false << QString() << QStringLiteral("All fees collected!");
    QTest::newRow("nobody matches") << true << QStringLiteral("zzz") << QStringLiteral("No matching due members");
}

void TstFeeCollectionScreen::emptyStates()
{
    QFETCH(bool, withDue);
    QFETCH(QString, search);
    QFETCH(QString, title);
    // An expiry of 1 April is not yet due, so in the first row the list is empty for want of due
    // members; in the second one member is due but does not match the search.
    addMember({1, QStringLiteral("Ali"), withDue ? QStringLiteral("2025-03-01") : QStringLiteral("2025-04-01")});
    QVERIFY(openScreen());
    // For the first row the search is empty and this types nothing.
    QTest::keyClicks(m_screen->searchField(), search);
    // The cast gives null when the list itself is on show, so the check after it also proves that
    // the page was switched.
    auto *shown = qobject_cast<EmptyState *>(m_screen->shownDuePage());
    QVERIFY(shown);
    QCOMPARE(shown->title(), title);
    if (!withDue)
        QCOMPARE(shown->message(), QStringLiteral("No outstanding fees this month."));

    // No payment at all: the History tab says so, today's boxes show zero.
    QCOMPARE(m_screen->shownHistoryPage(), m_screen->noPaymentsState());
    QCOMPARE(m_screen->noPaymentsState()->title(), QStringLiteral("No payments recorded yet"));
    QCOMPARE(m_screen->revenueHeader()->totalCard()->value(), QStringLiteral("Rs. 0"));
}

void TstFeeCollectionScreen::history_chipsIndicatorAndClearFilters()
{
    const qint64 ali = addMember({1, QStringLiteral("Ali"), QStringLiteral("2025-04-01")});
    // One payment of each type. Cash is used for the joining fee and the adjustment, and EasyPaisa
    // for the monthly fee, which is what makes the combined filter further down come out empty.
    pay(ali, QStringLiteral("joining"), 1000, QStringLiteral("2025-01-01"));
    pay(ali, QStringLiteral("monthly"), 2500, QStringLiteral("2025-01-01"), QStringLiteral("easypaisa"));
    pay(ali, QStringLiteral("adjustment"), 0, QStringLiteral("2025-02-01"));
    QVERIFY(openScreen());
    m_screen->tabBar()->setCurrentIndex(FeeCollectionScreen::HistoryTab);
    HistoryFilterBar *bar = m_screen->filterBar();
    QVERIFY(bar->typeChip(QStringLiteral("all"))->isChecked());
    QVERIFY(!bar->activeRow()->isVisible());
    QCOMPARE(bar->advancedButton()->toolTip(), QStringLiteral("Advanced Filters"));

    QTest::mouseClick(bar->typeChip(QStringLiteral("monthly")), Qt::LeftButton);
    QCOMPARE(m_screen->filter().type, QStringLiteral("monthly"));
    // The type filter goes by the stored type. The adjustment is drawn as a monthly fee but does
    // not match the monthly chip, so one row remains and not two.
    QCOMPARE(m_screen->historyModel()->rowCount(), 1);
    QVERIFY(!bar->activeRow()->isVisible()); // the type alone is no active filter
    QTest::mouseClick(bar->typeChip(QStringLiteral("joining")), Qt::LeftButton);
    QCOMPARE(m_screen->historyModel()->index(0).data(TileRoles::TrailingText).toString(), QStringLiteral("Rs. 1,000"));
    QTest::mouseClick(bar->typeChip(QStringLiteral("all")), Qt::LeftButton);
    QCOMPARE(m_screen->historyModel()->rowCount(), 3);

    QTest::mouseClick(bar->typeChip(QStringLiteral("monthly")), Qt::LeftButton);
    AdvancedFilterDialog *dialog = openDialog();
    QVERIFY(dialog);
    dialog->methodBox()->setCurrentIndex(dialog->methodBox()->findData(QStringLiteral("cash")));
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    // Both filters apply at once: the monthly fee was paid by EasyPaisa and the cash rows are not
    // monthly, so nothing is left. The list then gives way to the same page as an empty history.
    QCOMPARE(m_screen->historyModel()->rowCount(), 0);
    QVERIFY(bar->activeRow()->isVisible());
    QCOMPARE(m_screen->shownHistoryPage(), m_screen->noPaymentsState());

    QTest::mouseClick(bar->clearChip(), Qt::LeftButton);
    QVERIFY(!m_screen->hasActiveFilters());
    QVERIFY(!bar->activeRow()->isVisible());
    // Clearing drops the filters of the dialog and the search but keeps the type chip, so the
    // monthly row comes back alone and not all three.
    QCOMPARE(m_screen->filter().type, QStringLiteral("monthly"));
    QVERIFY(bar->typeChip(QStringLiteral("monthly"))->isChecked());
    QCOMPARE(m_screen->historyModel()->rowCount(), 1);
}

void TstFeeCollectionScreen::history_rowMenuPrintsThatReceipt_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("paidFor"); // empty: no menu
    QTest::newRow("monthly") << QStringLiteral("monthly") << QStringLiteral("Monthly Fee");
    QTest::newRow("joining") << QStringLiteral("joining") << QStringLiteral("Joining Fee");
    QTest::newRow("an expiry adjustment") << QStringLiteral("adjustment") << QString();
}

void TstFeeCollectionScreen::history_rowMenuPrintsThatReceipt()
{
    QFETCH(QString, type);
    QFETCH(QString, paidFor);
    const qint64 ali = addMember({1, QStringLiteral("Ali"), QStringLiteral("2025-04-01")});
    const qint64 sara = addMember({2, QStringLiteral("Sara"), QStringLiteral("2025-04-01")});
    pay(sara, QStringLiteral("monthly"), 2000, QStringLiteral("2025-03-04"));
    // An adjustment takes no money, hence the 0. The other types use 1200, which differs from
    // Sara's 2000, so a receipt for the wrong row would show.
    pay(ali, type, type == u"adjustment" ? 0 : 1200, QStringLiteral("2025-03-03"));
    QVERIFY(openScreen());
    m_screen->tabBar()->setCurrentIndex(FeeCollectionScreen::HistoryTab);
    // Fixes the order before rows are addressed by number: Sara's payment is a day newer, so index
    // 1 below is Ali's.
    QCOMPARE(titles(m_screen->historyModel()), (QStringList{QStringLiteral("Sara"), QStringLiteral("Ali")}));

    // A click on the tile pops the row's menu up.
    emit m_screen->historyList()->tileClicked(m_screen->historyModel()->index(1));
    auto *popped = m_screen->findChild<ToneMenu *>(QStringLiteral("historyRowMenu"));
    // For an adjustment no menu may appear at all, so the two sides must agree: a visible menu
    // exactly when there is something to print.
    QCOMPARE(popped != nullptr && popped->isVisible(), !paidFor.isEmpty());
    if (popped)
        popped->close();
    // The popped menu is destroyed after it closes. Waiting for that keeps it apart from the menu
    // which the test asks for next.
    QTRY_VERIFY(!m_screen->findChild<ToneMenu *>(QStringLiteral("historyRowMenu")));

    // Asks for the menu directly, without showing it, so that its action can be triggered with no
    // popup in the way. The caller owns this menu, and the test deletes it at the end.
    ToneMenu *menu = m_screen->historyRowMenu(1);
    if (paidFor.isEmpty()) {
        QVERIFY(!menu);
        return;
    }
    QVERIFY(menu);
    auto *print = menu->findChild<QAction *>(QStringLiteral("printReceiptAction"));
    QVERIFY(print);
    QCOMPARE(print->text(), QStringLiteral("Print Receipt"));
    print->trigger();
    auto *preview = m_screen->findChild<PrintPreview *>();
    QVERIFY(preview);
    // The cast shows that the preview was given a receipt and not some other printable, and it
    // gives access to the texts that would be printed.
    const auto *shown = dynamic_cast<const ReceiptPrintable *>(preview->choice().printable.get());
    QVERIFY(shown);
    QCOMPARE(shown->data().memberName, QStringLiteral("Ali"));
    QCOMPARE(shown->data().paidFor, paidFor);
    QCOMPARE(shown->data().amount, QStringLiteral("Rs. 1,200"));
    const QPointer<PrintPreview> gone = preview;
    preview->close();
    QTRY_VERIFY(!gone);
    delete menu;
}

void TstFeeCollectionScreen::advancedFilters_workOnCopies()
{
    const qint64 ali = addMember({1, QStringLiteral("Ali"), QStringLiteral("2025-04-01")});
    const qint64 sara = addMember({2, QStringLiteral("Sara"), QStringLiteral("2025-04-01")});
    pay(ali, QStringLiteral("monthly"), 2500, QStringLiteral("2025-01-01"));
    pay(sara, QStringLiteral("monthly"), 1500.5, QStringLiteral("2025-01-02"), QStringLiteral("jazzcash"));
    QVERIFY(openScreen());
    m_screen->tabBar()->setCurrentIndex(FeeCollectionScreen::HistoryTab);
    // The letter a is in both names, so the search counts as a filter without hiding a row.
    QTest::keyClicks(m_screen->searchField(), QStringLiteral("a"));

    AdvancedFilterDialog *dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("⚡ Advanced Filters"));
    QCOMPARE(dialog->searchField()->text(), QStringLiteral("a"));
    // The cursor stands behind the text taken over from the screen, so that further typing
    // continues it.
    QCOMPARE(dialog->searchField()->cursorPosition(), 1);
    // The reset button is shown while there is something to reset, here the search text.
    // isVisibleTo() asks about the button's own state relative to the dialog.
    QVERIFY(dialog->resetButton()->isVisibleTo(dialog));
    QCOMPARE(dialog->rangeButton()->text(), QStringLiteral("Select Date Range"));
    dialog->searchField()->setText(QStringLiteral("sara"));
    dialog->methodBox()->setCurrentIndex(dialog->methodBox()->findData(QStringLiteral("jazzcash")));
    dialog->minField()->setText(QStringLiteral("1000"));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // Three fields were changed before Cancel and none of them may reach the screen: query, method
    // and rows are as they were.
    QCOMPARE(m_screen->searchQuery(), QStringLiteral("a"));
    QCOMPARE(m_screen->filter().method, QStringLiteral("all"));
    QCOMPARE(m_screen->historyModel()->rowCount(), 2);

    // Reset empties the copies and stays open; the screen is untouched.
    QTRY_VERIFY(m_ui->window()->findChild<AdvancedFilterDialog *>() == nullptr);
    dialog = openDialog();
    QVERIFY(dialog);
    // Any entry other than the first will do here; the point is that Reset puts the box back to
    // "all".
    dialog->methodBox()->setCurrentIndex(2);
    QTest::mouseClick(dialog->resetButton(), Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->searchField()->text(), QString());
    QCOMPARE(dialog->methodBox()->currentData().toString(), QStringLiteral("all"));
    QVERIFY(!dialog->resetButton()->isVisibleTo(dialog));
    // Reset worked on the dialog's own values. The screen takes a change over on Apply, so its
    // query is still the old one.
    QCOMPARE(m_screen->searchQuery(), QStringLiteral("a"));

    // Apply: the query is the dialog's, the box keeps what was typed in it.
    dialog->searchField()->setText(QStringLiteral("sara"));
    dialog->minField()->setText(QStringLiteral("1500.5"));
    dialog->maxField()->setText(QStringLiteral("1500.5"));
    // Enter in the search field applies the dialog just as the button does.
    QTest::keyClick(dialog->searchField(), Qt::Key_Return);
    QCOMPARE(m_screen->searchQuery(), QStringLiteral("sara"));
    QCOMPARE(m_screen->searchField()->text(), QStringLiteral("a"));
    QCOMPARE(m_screen->filter().minAmount, OptAmount(1500.5));
    // Both bounds include their own value: with minimum and maximum at 1500.5 the payment of
    // exactly 1500.5 is still found.
    QCOMPARE(titles(m_screen->historyModel()), QStringList{QStringLiteral("Sara")});
    QVERIFY(m_screen->filterBar()->activeRow()->isVisible());

    // The bounds come back without decimals.
    QTRY_VERIFY(m_ui->window()->findChild<AdvancedFilterDialog *>() == nullptr);
    dialog = openDialog();
    QVERIFY(dialog);
    // The field shows 1500.5 rounded to 1501. This dialog is rejected at the end, so the rounded
    // values are not applied.
    QCOMPARE(dialog->minField()->text(), QStringLiteral("1501"));
    QCOMPARE(dialog->maxField()->text(), QStringLiteral("1501"));
    QCOMPARE(dialog->searchField()->text(), QStringLiteral("sara"));
    dialog->reject();
}

void TstFeeCollectionScreen::advancedFilters_amountFields_data()
{
    // The expected rows follow from payments of 2500, 1500 and 1000: a minimum of 1500 keeps two
    // because the bound includes its own value, 2500 keeps one, and -5 keeps all three. In the
    // refused rows bound and rows are not read, since the test returns before it reaches them.
    QTest::addColumn<QString>("min");
    QTest::addColumn<OptAmount>("bound");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("refused");
    QTest::newRow("empty removes the bound") << QString() << OptAmount() << 3 << false;
    QTest::newRow("letters are refused") << QStringLiteral("abc") << OptAmount() << 0 << true;
    QTest::newRow("grouped thousands") << QStringLiteral("1,500") << OptAmount(1500) << 2 << false;
    QTest::newRow("with the rupee prefix") << QStringLiteral("Rs. 1,500") << OptAmount(1500) << 2 << false;
    QTest::newRow("blanks around") << QStringLiteral(" 2500 ") << OptAmount(2500) << 1 << false;
    QTest::newRow("negative") << QStringLiteral("-5") << OptAmount(-5) << 3 << false;
    QTest::newRow("not finite is refused") << QStringLiteral("1e309") << OptAmount() << 0 << true;
    QTest::newRow("NaN is refused") << QStringLiteral("NaN") << OptAmount() << 0 << true;
}

void TstFeeCollectionScreen::advancedFilters_amountFields()
{
    QFETCH(QString, min);
    QFETCH(OptAmount, bound);
    QFETCH(int, rows);
    QFETCH(bool, refused);
    const qint64 ali = addMember({1, QStringLiteral("Ali"), QStringLiteral("2025-04-01")});
    pay(ali, QStringLiteral("monthly"), 2500, QStringLiteral("2025-01-01"));
    pay(ali, QStringLiteral("monthly"), 1500, QStringLiteral("2025-01-02"));
    pay(ali, QStringLiteral("joining"), 1000, QStringLiteral("2025-01-03"));
    QVERIFY(openScreen());
    AdvancedFilterDialog *dialog = openDialog();
    QVERIFY(dialog);
    // Sets a bound that matches nothing first. An empty field must then really remove it, and a
    // refused input must leave it in place; starting without a bound, neither could be told apart
    // from doing nothing.
    dialog->minField()->setText(QStringLiteral("9999"));
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    QCOMPARE(m_screen->historyModel()->rowCount(), 0);

    QTRY_VERIFY(m_ui->window()->findChild<AdvancedFilterDialog *>() == nullptr);
    dialog = openDialog();
    QVERIFY(dialog);
    dialog->minField()->setText(min);
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    if (refused) {
        // Apply never silently drops a bound: the dialog says why and stays.
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->amountError()->isVisibleTo(dialog));
        QCOMPARE(dialog->amountError()->text(), QStringLiteral("Min Amount: Enter an amount, e.g. 2,500"));
        // The earlier bound survives the refused Apply, so the list still matches the filter that
        // was last accepted.
        QCOMPARE(m_screen->filter().minAmount, OptAmount(9999));
        dialog->minField()->setText(QStringLiteral("1,500"));
        // Editing the field takes the error away at once, without waiting for another Apply.
        QVERIFY(!dialog->amountError()->isVisibleTo(dialog));
        dialog->reject();
        return;
    }
    QCOMPARE(m_screen->filter().minAmount, bound);
    QCOMPARE(m_screen->historyModel()->rowCount(), rows);
    // A bound counts as an active filter because it is set, not because it hides something: -5
    // shows all three rows and is still active.
    QCOMPARE(m_screen->hasActiveFilters(), bound.has_value());
}

void TstFeeCollectionScreen::advancedFilters_dateRange()
{
    const qint64 ali = addMember({1, QStringLiteral("Ali"), QStringLiteral("2025-04-01")});
    // Two dates on the edges of March and two just outside it, so a range that left out its first
    // or last day would show up in the row count.
    for (const char *date : {"2025-02-28", "2025-03-01", "2025-03-31", "2025-04-01"})
        pay(ali, QStringLiteral("monthly"), 2500, QLatin1String(date));
    QVERIFY(openScreen());
    AdvancedFilterDialog *dialog = openDialog();
    QVERIFY(dialog);
    QVERIFY(!dialog->clearRangeButton()->isVisibleTo(dialog));

    dialog->pickRange();
    auto *picker = m_ui->window()->findChild<DateRangePickerDialog *>();
    QVERIFY(picker);
    // The picker reaches from the start of 2020 to one year after today, so payments dated ahead
    // can be selected as well.
    QCOMPARE(picker->calendar()->firstDate(), QDate(2020, 1, 1));
    QCOMPARE(picker->calendar()->lastDate(), QDate(2026, 3, 5));
    QVERIFY(picker->setSelectedRange(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    QTest::mouseClick(picker->saveButton(), Qt::LeftButton);
    // The chosen range is in the dialog's own values at this point; the history follows after
    // Apply below.
    QCOMPARE(dialog->rangeButton()->text(), QStringLiteral("01 Mar 2025 - 31 Mar 2025"));
    QVERIFY(dialog->clearRangeButton()->isVisibleTo(dialog));
    QVERIFY(dialog->resetButton()->isVisibleTo(dialog));

    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    // Both ends belong to the range: 1 and 31 March are in, 28 February and 1 April are out.
    QCOMPARE(m_screen->historyModel()->rowCount(), 2);
    QCOMPARE(m_screen->historyModel()->index(0).data(TileRoles::Detail).toString(), QStringLiteral("31 Mar 2025"));
    QCOMPARE(m_screen->historyModel()->index(1).data(TileRoles::Detail).toString(), QStringLiteral("01 Mar 2025"));

    QTRY_VERIFY(m_ui->window()->findChild<AdvancedFilterDialog *>() == nullptr);
    dialog = openDialog();
    QVERIFY(dialog);
    // Clearing the range changes the dialog alone, and a second Apply brings the four rows back.
    QTest::mouseClick(dialog->clearRangeButton(), Qt::LeftButton);
    QCOMPARE(dialog->rangeButton()->text(), QStringLiteral("Select Date Range"));
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    QCOMPARE(m_screen->historyModel()->rowCount(), 4);
    QVERIFY(!m_screen->hasActiveFilters());
}

void TstFeeCollectionScreen::failures_keepTheListsAndShowARedBar()
{
    const qint64 ali = addMember({1, QStringLiteral("Ali"), QStringLiteral("2025-03-01")});
    pay(ali, QStringLiteral("monthly"), 2500, QStringLiteral("2025-03-05"));
    QVERIFY(openScreen());
    // With its table renamed, reading the payments fails while the members can still be read, so
    // this is a load that breaks halfway.
    db().exec(QStringLiteral("ALTER TABLE payments RENAME TO payments_away"));
    m_screen->reload();
    QVERIFY(barText(m_screen).startsWith(QStringLiteral("Error loading fees: ")));
    QVERIFY(!m_screen->isLoading());
    // A failed reload must not replace part of the data. The due list, the history, the takings
    // and the tab's count keep the values of the last good load.
    QCOMPARE(m_screen->dueModel()->rowCount(), 1);
    QCOMPARE(m_screen->historyModel()->rowCount(), 1);
    QCOMPARE(m_screen->revenueHeader()->totalCard()->value(), QStringLiteral("Rs. 2,500"));
    QCOMPARE(m_screen->tabBar()->tabText(FeeCollectionScreen::DueTab), QStringLiteral("Due (1)"));

    // A reminder that cannot be stored says so and changes nothing.
    db().exec(QStringLiteral("ALTER TABLE payments_away RENAME TO payments"));
    // The trigger fires for updates that set fee_reminded, so the reminder can't be stored, while
    // other changes to members would still go through.
    db().exec(QStringLiteral("CREATE TRIGGER no_reminders BEFORE UPDATE OF fee_reminded ON members "
                             "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    m_screen->sendReminder(m_screen->dueModel()->memberAt(0));
    QCOMPARE(reminded(ali), 0);
    // The bar still shows the load error from above, so the new message waits in its queue and is
    // looked for there, as the last one.
    const QStringList waiting = MessageBar::forWindow(m_screen)->pendingTexts();
    QVERIFY(!waiting.isEmpty());
    QCOMPARE(waiting.last(), QStringLiteral("Could not send the reminder: disk is full"));
    QCOMPARE(m_screen->dueModel()->index(0).data(TileRoles::Actions).value<TileActions>().size(), 2);
}

void TstFeeCollectionScreen::failedFirstLoad_offersARetry()
{
    addMember({1, QStringLiteral("Ali"), QStringLiteral("2025-03-01")});
    // Renamed before the screen opens, so there is no earlier load to fall back on. Then the whole
    // body becomes an error page, where a failed reload keeps the old lists.
    db().exec(QStringLiteral("ALTER TABLE members RENAME TO members_away"));
    QVERIFY(openScreen());
    auto *failed = qobject_cast<EmptyState *>(m_screen->shownBody());
    QVERIFY(failed);
    QCOMPARE(failed->title(), QStringLiteral("Fees could not be loaded"));
    QVERIFY(barText(m_screen).startsWith(QStringLiteral("Error loading fees: ")));
    db().exec(QStringLiteral("ALTER TABLE members_away RENAME TO members"));
    // The table is back by now, so the retry button loads the data and the due list takes the
    // place of the error page.
    QTest::mouseClick(failed->actionButton(), Qt::LeftButton);
    QCOMPARE(m_screen->dueModel()->rowCount(), 1);
    QCOMPARE(m_screen->shownDuePage(), m_screen->dueList());
}

void TstFeeCollectionScreen::collect_opensTheSheetAndReloadsAfterThePayment()
{
    // Ali starts out reminded, so he stands second behind Sara despite his older expiry. That is
    // why the clicks below go to row 1.
    const qint64 ali =
        addMember({7, QStringLiteral("Ali Khan"), QStringLiteral("2025-03-01"), QStringLiteral("expired"), 1});
    addMember({8, QStringLiteral("Sara"), QStringLiteral("2025-03-04")});
    QVERIFY(openScreen());
    // The receipt link can't be opened in this test, which must not keep the payment from being
    // stored or the screen from reloading.
    m_ui->env().urlOpener().openable = false;

    // Closed without confirming: nothing written, nothing reloaded.
    QVERIFY(TileClick::clickAction(m_screen->dueList(), 1, DueListModel::CollectAction));
    auto *sheet = m_ui->window()->findChild<QuickCollectSheet *>();
    QVERIFY(sheet);
    QCOMPARE(sheet->form()->amountField()->text(), QStringLiteral("2500"));
    // Taken while the sheet is open, so the later checks count the reloads caused by closing it:
    // none after a reject, one after a payment.
    const int reloads = m_screen->reloadCount();
    sheet->reject();
    QTRY_VERIFY(m_ui->window()->findChild<QuickCollectSheet *>() == nullptr);
    QCOMPARE(m_screen->reloadCount(), reloads);

    QVERIFY(TileClick::clickAction(m_screen->dueList(), 1, DueListModel::CollectAction));
    sheet = m_ui->window()->findChild<QuickCollectSheet *>();
    QVERIFY(sheet);
    sheet->form()->confirm();
    QTRY_VERIFY(m_ui->window()->findChild<QuickCollectSheet *>() == nullptr);
    QCOMPARE(m_screen->reloadCount(), reloads + 1);
    // Ali's month runs from 1 March to 1 April, so he is no longer due and leaves the list.
    QCOMPARE(titles(m_screen->dueModel()), QStringList{QStringLiteral("Sara")});
    QCOMPARE(m_screen->tabBar()->tabText(FeeCollectionScreen::DueTab), QStringLiteral("Due (1)"));
    QCOMPARE(m_screen->revenueHeader()->monthlyCard()->value(), QStringLiteral("Rs. 2,500"));
    QCOMPARE(m_screen->historyModel()->rowCount(), 1);
    // The payment also takes back the reminder flag, so that he can be reminded again when the
    // next fee is due.
    QCOMPARE(reminded(ali), 0);
}

void TstFeeCollectionScreen::tile_opensTheProfileAndReloadsWhenItCloses()
{
    const qint64 ali = addMember({7, QStringLiteral("Ali Khan"), QStringLiteral("2025-03-01")});
    QVERIFY(openScreen());
    auto *stack = PageStack::of(m_screen);
    TileListView *list = m_screen->dueList();
    const QModelIndex first = m_screen->dueModel()->index(0);
    // Left of the buttons: the tile itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).topLeft() + QPoint(60, 30));
    // The cast gives null if the stack's top is still the fee screen, so the check after it proves
    // that a profile was opened.
    auto *profile = qobject_cast<MemberProfileScreen *>(stack->top());
    QVERIFY(profile);
    QCOMPARE(profile->memberId(), ali);
    const int reloads = m_screen->reloadCount();
    // Leaving the profile reloads the screen once, since the member may have been changed there.
    QVERIFY(stack->pop());
    QCOMPARE(m_screen->reloadCount(), reloads + 1);

    // Enter on the chosen member is the same click.
    list->setFocus();
    list->setCurrentIndex(first);
    QTest::keyClick(list, Qt::Key_Return);
    profile = qobject_cast<MemberProfileScreen *>(stack->top());
    QVERIFY(profile);
    QCOMPARE(profile->memberId(), ali);
    stack->pop();
}

void TstFeeCollectionScreen::keys_ctrlFFocusesTheSearch()
{
    QVERIFY(openScreen());
    // The focus starts on the list, so the shortcut has to work from there and move it to the
    // search field.
    m_screen->dueList()->setFocus();
    QTest::keyClick(m_screen->dueList(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), m_screen->searchField());
}

void TstFeeCollectionScreen::models_passTheModelTester()
{
    const qint64 ali = addMember({1, QStringLiteral("Ali"), QStringLiteral("2025-03-01")});
    addMember({2, QStringLiteral("Sara"), QStringLiteral("2025-03-02")});
    pay(ali, QStringLiteral("monthly"), 2500, QStringLiteral("2025-03-05"));
    QVERIFY(openScreen());
    // The testers listen to the models' signals and check their consistency on each change; a
    // broken rule fails this test. They are attached once the first load is done, so they watch
    // the changes that follow.
    QAbstractItemModelTester due(m_screen->dueModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester history(m_screen->historyModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTest::keyClicks(m_screen->searchField(), QStringLiteral("sa"));
    // The search has left Sara at row 0, so she is the one reminded, and the due model must update
    // under a filter.
    m_screen->sendReminder(m_screen->dueModel()->memberAt(0));
    m_screen->tabBar()->setCurrentIndex(FeeCollectionScreen::HistoryTab);
    QTest::mouseClick(m_screen->filterBar()->typeChip(QStringLiteral("joining")), Qt::LeftButton);
    m_screen->reload();
    // The one payment is monthly, so the joining chip leaves nothing. The filter must survive the
    // reload as well.
    QCOMPARE(m_screen->historyModel()->rowCount(), 0);
}

void TstFeeCollectionScreen::history_pagesThroughEveryPaymentOnAWorker_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("expected");

    // 500 payments: Ali's 300 today (every third a joining fee), Sara's 200
    // the days before; well over two pages.
    QTest::newRow("everything") << ""
                                << "all" << 500;
    // With every third payment a joining fee, counted from 0, Ali has 100 among his 300 and Sara
    // 67 among her 200.
    QTest::newRow("joining, most beyond the first page") << ""
                                                         << "joining" << 100 + 67;
    QTest::newRow("a search matching the later rows only") << "sara"
                                                           << "all" << 200;
    // The remainder of Sara's 200 after her 67 joining fees.
    QTest::newRow("a search and a type") << "sara"
                                         << "monthly" << 133;
    QTest::newRow("nothing") << "nobody"
                             << "all" << 0;
}

void TstFeeCollectionScreen::history_pagesThroughEveryPaymentOnAWorker()
{
    QFETCH(QString, search);
    QFETCH(QString, type);
    QFETCH(int, expected);

    const qint64 ali = addMember({1, QStringLiteral("Ali"), QStringLiteral("2025-04-01")});
    const qint64 sara = addMember({2, QStringLiteral("Sara"), QStringLiteral("2025-04-01")});
    double todaySum = 0;
    // One transaction for all 500 payments, which saves a separate commit for each of them.
    db().transaction([&] {
        for (int i = 0; i < 300; ++i) {
            // The amounts run from 100 to 399 and so differ from each other; their sum is 74,850.
            // A total taken from the first page alone would fall short of it.
            const double amount = 100 + i;
            pay(ali, i % 3 == 0 ? QStringLiteral("joining") : QStringLiteral("monthly"), amount,
                QStringLiteral("2025-03-05"));
            todaySum += amount;
        }
        // Ten payments a day going backwards: 0 to 9 fall on 4 March, 10 to 19 on 3 March, and the
        // last ten on 13 February. None is dated today, so they stay out of the takings.
        for (int i = 0; i < 200; ++i)
            pay(sara, i % 3 == 0 ? QStringLiteral("joining") : QStringLiteral("monthly"), 50,
                QDate(2025, 3, 4).addDays(-i / 10).toString(Qt::ISODate));
    });

    // From here on reads run on a worker instead of within the call. It must be set before the
    // screen opens so that the first load is covered too, and results are checked after
    // waitForIdle().
    BackgroundReader::setInline(false);
    QVERIFY(openScreen());
    QVERIFY(BackgroundReader::waitForIdle());
    QVERIFY(!m_screen->isLoading());
    // Today's takings are summed by SQL over every payment, not the page shown.
    QCOMPARE(m_screen->todayTotal(), todaySum);

    m_screen->tabBar()->setCurrentIndex(FeeCollectionScreen::HistoryTab);
    if (!search.isEmpty())
        QTest::keyClicks(m_screen->searchField(), search);
    QTest::mouseClick(m_screen->filterBar()->typeChip(type), Qt::LeftButton);

    PaymentHistoryModel *model = m_screen->historyModel();
    // Two different counts: shownCount() is the number of matches, rowCount() the part the model
    // has handed to the view. With 500 matches the second stops at one page until more is fetched.
    QCOMPARE(model->shownCount(), expected);
    QCOMPARE(m_screen->filteredPayments().size(), expected);
    QCOMPARE(model->rowCount(), std::min(expected, PaymentHistoryModel::kPageSize));
    // Its checks fetch too, from inside the model's own announcements.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A page at a time, as the view asks while it scrolls.
    while (model->canFetchMore({})) {
        const int before = model->rowCount();
        model->fetchMore({});
        // Each fetch has to add rows. If canFetchMore() stayed true without progress, this loop
        // would not end, so the check stops it at the first idle round.
        QVERIFY(model->rowCount() > before);
        QVERIFY(model->rowCount() - before <= PaymentHistoryModel::kPageSize);
    }
    QCOMPARE(model->rowCount(), expected);
    const QList<PaymentHistoryRow> shown = m_screen->filteredPayments();
    // Compares by payment id, because many rows share the same name, date and even amount. The
    // pages must join up in the same order as the full list, with no row skipped or doubled.
    for (int row = 0; row < model->rowCount(); ++row)
        QCOMPARE(model->index(row, 0).data(PaymentHistoryModel::PaymentIdRole).toLongLong(), shown.at(row).id);
    // Newest first over every payment, fetched or not.
    for (qsizetype i = 1; i < shown.size(); ++i)
        QVERIFY(shown.at(i - 1).paymentDate >= shown.at(i).paymentDate);

    // A reload, and a new filter, start again from the first page; the view
    // fetches as it reaches the end of what it has.
    m_screen->reload();
    QVERIFY(BackgroundReader::waitForIdle());
    QCOMPARE(model->rowCount(), std::min(expected, PaymentHistoryModel::kPageSize));
    QTest::mouseClick(m_screen->filterBar()->typeChip(QStringLiteral("all")), Qt::LeftButton);
    // The type was set back to "all" just before; with the search gone too, all 500 match again,
    // whatever filter this data row began with.
    m_screen->clearSearchAction()->trigger();
    QCOMPARE(model->shownCount(), 500);
    QCOMPARE(model->rowCount(), PaymentHistoryModel::kPageSize);
    QScrollBar *bar = m_screen->historyList()->verticalScrollBar();
    // The view lays out its rows after the model has changed, so the scroll range is waited for.
    // Scrolling to an end of 0 would not move anything.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QTRY_VERIFY(model->rowCount() > PaymentHistoryModel::kPageSize);
}

void TstFeeCollectionScreen::history_isLetGoWhileHiddenAndReadAgainOnReturn()
{
    const qint64 ali = addMember({1, QStringLiteral("Ali"), QStringLiteral("2025-03-01")});
    pay(ali, QStringLiteral("monthly"), 2500, QStringLiteral("2025-03-05"));
    pay(ali, QStringLiteral("joining"), 1000, QStringLiteral("2025-03-04"));
    // With inline reads the reload on return would already be over when show() comes back, and the
    // loading state checked below could not be seen.
    BackgroundReader::setInline(false);
    QVERIFY(openScreen());
    QVERIFY(BackgroundReader::waitForIdle());
    m_screen->tabBar()->setCurrentIndex(FeeCollectionScreen::HistoryTab);
    QCOMPARE(m_screen->historyModel()->totalCount(), 2);

    m_screen->hide();
    // Hiding the screen empties the history model, so a long list is not held in memory while
    // nobody sees it.
    QCOMPARE(m_screen->historyModel()->totalCount(), 0);
    // The due list and today's takings stay.
    QCOMPARE(m_screen->dueModel()->totalCount(), 1);
    QCOMPARE(m_screen->todayTotal(), 2500.0);

    m_screen->show();
    // Read again: meanwhile the list shows, never "no payments yet".
    QVERIFY(m_screen->isLoading());
    // At this moment the model is empty because it is being read, not because there are no
    // payments, so the empty state must wait until the load has finished.
    QCOMPARE(m_screen->shownHistoryPage(), m_screen->historyList());
    QVERIFY(BackgroundReader::waitForIdle());
    QCOMPARE(m_screen->historyModel()->totalCount(), 2);
    // Both payments belong to Ali, hence the same title twice: the history lists payments and not
    // members.
    QCOMPARE(titles(m_screen->historyModel()), (QStringList{QStringLiteral("Ali"), QStringLiteral("Ali")}));
    QCOMPARE(m_screen->shownHistoryPage(), m_screen->historyList());
}

QTEST_MAIN(TstFeeCollectionScreen)
#include "tst_fee_collection_screen.moc"

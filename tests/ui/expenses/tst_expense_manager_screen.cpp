// The expense manager: the list model (under QAbstractItemModelTester), the
// P&L, run-rate and category cards, the add dialog with its silent refusals
// and its date picker, and the delete confirmation, with their messages.

#include <memory>

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "database/database_helper.h"
#include "expenses/add_expense_dialog.h"
#include "expenses/category_breakdown_card.h"
#include "expenses/expense_list_model.h"
#include "expenses/expense_manager_screen.h"
#include "expenses/expense_repository.h"
#include "expenses/pnl_card.h"
#include "expenses/runrate_card.h"
#include "kit/app_theme.h"
#include "kit/calendar_grid.h"
#include "kit/confirm_dialog.h"
#include "kit/date_picker.h"
#include "kit/stat_card.h"
#include "kit/text_field.h"
#include "kit/tile_list_view.h"
#include "shell/page_stack.h"
#include "support/message_texts.h"
#include "support/settings_test_data.h"
#include "support/tile_click.h"
#include "support/widget_fixture.h"

using SettingsTestData::addExpense;
using SettingsTestData::addPayment;

// Drives the expense screen through real clicks and keys, then checks what the user would read and
// what the repository holds. Each test that opens the screen follows one path: seed rows if it
// needs them, let openScreen build a window and push the screen onto a page stack, act, then
// compare widget texts, stored expenses and the messages shown. Seeding comes before openScreen
// because the screen loads its data as it opens; rows added later need a reload(). The expected
// dates, month heading and picker range all count on today being 5 March 2025.
class TestExpenseManagerScreen final : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it constructs the application object, so it must stay static
    // and public. Qt Test detects it at compile time, and a private one would be skipped without
    // an error.
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    // Qt Test runs init and cleanup around each data row as well as each plain test, so every row
    // starts with its own fixture. cleanup also runs after a failed check.
    void init();
    void cleanup();

    void modelShowsEachExpenseAsATile();
    // Qt Test pairs a slot with its _data slot by name alone; renaming one without the other
    // leaves the test without its rows.
    void pnlCardStates_data();
    void pnlCardStates();
    void runrateAndBreakdown();
    void addDialogRefusesAndSaysWhy_data();
    void addDialogRefusesAndSaysWhy();
    void addDialogRecords_data();
    void addDialogRecords();
    void datePickerOpensOnTodayWithinItsRange();
    void escapeClosesTheDialogWithoutWriting();
    void deleteAsksFirst();

private:
    // Both helpers return null on failure instead of checking by themselves, because QVERIFY
    // expands to a bare return and does not compile in a function that returns a pointer. Callers
    // therefore have to check the result before using it.
    ExpenseManagerScreen *openScreen();
    AddExpenseDialog *openDialog(ExpenseManagerScreen *screen);

    std::unique_ptr<WidgetFixture> m_ui;
    // Points at the stack handed to m_ui, and is set by openScreen.
    PageStack *m_stack = nullptr;
};

void TestExpenseManagerScreen::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    // The returned value is dropped; the call is made so that the database has been asked for
    // before a test seeds rows, which happens before any screen exists.
    DatabaseHelper::instance().database();
}

void TestExpenseManagerScreen::cleanup()
{
    // Cleared before the fixture goes, so no stale pointer to the stack is carried into the next
    // row.
    m_stack = nullptr;
    m_ui.reset();
}

ExpenseManagerScreen *TestExpenseManagerScreen::openScreen()
{
    // 900 pixels of height matter to the tests that click: the mouse events go to real positions
    // in the list and on the buttons.
    if (!m_ui->openWindow({1000, 900}))
        return nullptr;
    m_stack = m_ui->add(new PageStack);
    // An empty page serves as the root, so the screen under test is a pushed page lying on top of
    // another one.
    m_stack->setRoot(new QWidget);
    auto *screen = new ExpenseManagerScreen(false);
    m_stack->push(screen);
    // Waits for the window and not merely the widget, since synthetic input and focus are
    // dependable only once the window is on display.
    return QTest::qWaitForWindowExposed(screen->window()) ? screen : nullptr;
}

AddExpenseDialog *TestExpenseManagerScreen::openDialog(ExpenseManagerScreen *screen)
{
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    // The dialog is fetched right after the click, so the click handler must open it without
    // blocking. A handler that ran the dialog with exec() would keep mouseClick from returning.
    AddExpenseDialog *dialog = screen->addDialog();
    return dialog != nullptr && QTest::qWaitForWindowExposed(dialog) ? dialog : nullptr;
}

void TestExpenseManagerScreen::modelShowsEachExpenseAsATile()
{
    ExpenseListModel model;
    // Attached while the model is still empty, so the tester watches both setExpenses calls below
    // and checks the signals and row counts of each. In QtTest mode a broken model contract fails
    // this test instead of only logging a warning.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The fields are id, title, amount, date, category and notes, in that order.
    Expense rent{1, "Hall rent", 150000, "2025-03-01", "Rent", ""};
    Expense odd{2, "New dumbbells", 1234.5, "2025-02-14", "Equipment", "from the old gym"};
    model.setExpenses({rent, odd});
    QCOMPARE(model.rowCount(), 2);

    const QModelIndex first = model.index(0);
    QCOMPARE(first.data(TileRoles::Title).toString(), QStringLiteral("Hall rent"));
    QCOMPARE(first.data(TileRoles::Subtitle).toString(), QStringLiteral("Rent • 01 Mar 2025"));
    QCOMPARE(first.data(TileRoles::TrailingText).toString(), QStringLiteral("-Rs. 150,000"));
    QCOMPARE(first.data(TileRoles::TrailingColor).value<QColor>(), AppColors::error());
    QCOMPARE(first.data(TileRoles::LeadingIcon).toString(), QStringLiteral("apartment"));
    QCOMPARE(first.data(TileRoles::LeadingColor).value<QColor>(), AppColors::secondary());
    QCOMPARE(first.data(ExpenseListModel::ExpenseIdRole).toLongLong(), 1);
    const TileActions actions = first.data(TileRoles::Actions).value<TileActions>();
    // Exactly one action per tile is also what the delete test relies on when it clicks a tile's
    // only action.
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.first().id, int(ExpenseListModel::Action::Delete));

    // A category of another program: its own text, Other's icon and colour.
    const QModelIndex second = model.index(1);
    QCOMPARE(second.data(TileRoles::Subtitle).toString(), QStringLiteral("Equipment • 14 Feb 2025"));
    // 1234.5 is shown as 1,235: the half is rounded away from zero. Rounding to the even
    // neighbour, as printf does, would give 1,234.
    QCOMPARE(second.data(TileRoles::TrailingText).toString(), QStringLiteral("-Rs. 1,235"));
    QCOMPARE(second.data(TileRoles::LeadingIcon).toString(), QStringLiteral("shopping_bag"));
    QCOMPARE(second.data(TileRoles::LeadingColor).value<QColor>(), AppColors::textMuted());

    // Emptying a filled model is a separate case for the tester. The indexes taken above must not
    // be used from here on.
    model.setExpenses({});
    QCOMPARE(model.rowCount(), 0);
}

void TestExpenseManagerScreen::pnlCardStates_data()
{
    QTest::addColumn<double>("revenue");
    QTest::addColumn<double>("expenses");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("margin");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<bool>("loss");

    // A net of exactly zero counts as profit, and the margin is 0.0% although there is no revenue
    // to divide by.
    QTest::newRow("nothing recorded") << 0.0 << 0.0 << "Rs. 0"
                                      << "Lifetime Profit Margin: 0.0%"
                                      << "📈 Profitable" << false;
    // A loss without revenue still reads 0.0%, so the margin cannot tell this case from the one
    // above; the net, the wording and the badge do.
    QTest::newRow("expenses without revenue") << 0.0 << 800.0 << "Rs. -800"
                                              << "Lifetime Loss Margin: 0.0%"
                                              << "📉 High Overhead" << true;
    // The margin is net over revenue: (1000 - 1250) / 1000 = -25.0%.
    QTest::newRow("a quarter under") << 1000.0 << 1250.0 << "Rs. -250"
                                     << "Lifetime Loss Margin: -25.0%"
                                     << "📉 High Overhead" << true;
    // (8000 - 1000) / 8000 = 87.5%.
    QTest::newRow("profit") << 8000.0 << 1000.0 << "Rs. 7,000"
                            << "Lifetime Profit Margin: 87.5%"
                            << "📈 Profitable" << false;
}

void TestExpenseManagerScreen::pnlCardStates()
{
    QFETCH(double, revenue);
    QFETCH(double, expenses);
    QFETCH(QString, net);
    QFETCH(QString, margin);
    QFETCH(QString, badge);
    QFETCH(bool, loss);

    // A zero amount adds no row at all, so the first case runs against empty tables and not
    // against records worth 0.
    if (revenue > 0)
        addPayment(revenue, "2024-10-01");
    if (expenses > 0)
        addExpense("Hall rent", expenses, "2024-10-02", "Rent");
    ExpenseManagerScreen *screen = openScreen();
    QVERIFY(screen != nullptr);
    QVERIFY(!screen->isLoading());
    QCOMPARE(screen->pnlCard()->netText(), net);
    QCOMPARE(screen->pnlCard()->marginText(), margin);
    QCOMPARE(screen->pnlCard()->badgeText(), badge);
    QCOMPARE(screen->pnlCard()->showsLoss(), loss);
    // Only the row with nothing recorded gets here. The breakdown then shows its hint and leaves
    // the total blank, the reverse of what runrateAndBreakdown expects once there is spending.
    if (expenses == 0) {
        QCOMPARE(screen->breakdownCard()->emptyText(),
                 QStringLiteral("No spending recorded yet. Spend distribution analysis will appear here."));
        QCOMPARE(screen->breakdownCard()->totalText(), QString());
        QCOMPARE(screen->countText(), QStringLiteral("0 logs"));
        QCOMPARE(screen->list()->emptyText(),
                 QStringLiteral("No expenses recorded yet. Click + to log rent, electricity, etc."));
    }
}

void TestExpenseManagerScreen::runrateAndBreakdown()
{
    // Of the two payments only this one falls in March, so the run-rate revenue is 3,000 and not
    // 8,000.
    addPayment(3000, "2025-03-02");
    addPayment(5000, "2025-01-10");
    // The March expenses are this one and the next: 300 + 500 = 800, which leaves a net of 2,200.
    // The four categories with 300 are added in an order that differs from the one the card must
    // show them in.
    addExpense("a", 300, "2025-03-01", "Marketing");
    addExpense("b", 500, "2025-03-03", "Supplements");
    addExpense("c", 300, "2025-01-01", "Rent");
    addExpense("d", 300, "2025-02-01", "Electricity");
    addExpense("e", 300, "2025-11-01", "Gym equipment"); // later this year: lifetime only
    ExpenseManagerScreen *screen = openScreen();
    QVERIFY(screen != nullptr);

    RunrateCard *runrate = screen->runrateCard();
    QCOMPARE(runrate->headingText(), QStringLiteral("RUNRATE IN MARCH 2025"));
    QCOMPARE(runrate->revenueTile()->value(), QStringLiteral("Rs. 3,000"));
    QCOMPARE(runrate->expensesTile()->value(), QStringLiteral("Rs. 800"));
    QCOMPARE(runrate->netTile()->value(), QStringLiteral("Rs. 2,200"));
    QCOMPARE(runrate->netTile()->color(), AppColors::accent());

    CategoryBreakdownCard *breakdown = screen->breakdownCard();
    // All five expenses count here, including the one dated November: 500 + 4 x 300 = 1,700.
    QCOMPARE(breakdown->totalText(), QStringLiteral("Total Outflow: Rs. 1,700"));
    QCOMPARE(breakdown->emptyText(), QString());
    // The largest share comes first: 500 / 1,700 = 29.4%, and 300 / 1,700 = 17.6% for each of the
    // others. The category "Gym equipment" is not one the card knows, so its amount appears under
    // Other. The equal rows do not follow the order they were inserted in, so sorting by amount
    // alone would not be enough to pin this list.
    QCOMPARE(breakdown->rowTexts(), (QStringList{
                                        "Supplements|Rs. 500 (29.4%)",
                                        "Rent|Rs. 300 (17.6%)",
                                        "Electricity|Rs. 300 (17.6%)",
                                        "Marketing|Rs. 300 (17.6%)",
                                        "Other|Rs. 300 (17.6%)",
                                    }));
    // Unlike the run-rate, the count covers every stored expense.
    QCOMPARE(screen->countText(), QStringLiteral("5 logs"));
    QCOMPARE(screen->model()->expenseAt(0).date, QStringLiteral("2025-11-01")); // newest date first

    // A month that spends more than it takes shows its net in red.
    addExpense("f", 5000, "2025-03-04", "Salaries");
    // Writing to the database does not refresh an open screen by itself. The card pointers taken
    // earlier are used again afterwards, so reload() has to update the cards in place and not
    // replace them.
    screen->reload();
    // March expenses are now 800 + 5,000 = 5,800 against 3,000 of revenue.
    QCOMPARE(runrate->netTile()->value(), QStringLiteral("Rs. -2,800"));
    QCOMPARE(runrate->netTile()->color(), AppColors::error());
}

void TestExpenseManagerScreen::addDialogRefusesAndSaysWhy_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("titleError");
    QTest::addColumn<QString>("amountError");

    // Two different refusals: this one is for text that does not give a usable number, the next
    // for a number that was read but is zero or negative.
    const QString unreadable = QStringLiteral("Enter an amount, e.g. 2,500");
    const QString notAbove = QStringLiteral("Enter an amount above 0");
    QTest::newRow("no title") << ""
                              << "500"
                              << "Enter a title"
                              << "";
    QTest::newRow("no amount") << "Generator fuel"
                               << ""
                               << "" << unreadable;
    QTest::newRow("zero") << "Generator fuel"
                          << "0"
                          << "" << notAbove;
    // The sign is read as part of the number, so -50 gets the range message and not the one about
    // the format.
    QTest::newRow("negative") << "Generator fuel"
                              << "-50"
                              << "" << notAbove;
    QTest::newRow("letters") << "Generator fuel"
                             << "five hundred"
                             << "" << unreadable;
    QTest::newRow("blanks only") << "Generator fuel"
                                 << "   "
                                 << "" << unreadable;
    // Commas are accepted only where they group thousands: 2,500 is recorded in addDialogRecords,
    // while 1,50 is refused and not taken as 150 or 1.5.
    QTest::newRow("misplaced separator") << "Generator fuel"
                                         << "1,50"
                                         << "" << unreadable;
    // 1e309 is beyond the largest double, about 1.8e308. An exponent as such is fine, as the 1e3
    // row of addDialogRecords shows.
    QTest::newRow("overflow") << "Generator fuel"
                              << "1e309"
                              << "" << unreadable;
    // NaN and inf are words that many number parsers accept. NaN would also slip past a plain
    // "amount <= 0" test, because every ordered comparison with it is false.
    QTest::newRow("NaN") << "Generator fuel"
                         << "NaN"
                         << "" << unreadable;
    QTest::newRow("infinity") << "Generator fuel"
                              << "inf"
                              << "" << unreadable;
    // Both fields are checked on each attempt, so one bad field does not hide the error of the
    // other.
    QTest::newRow("both") << ""
                          << "abc"
                          << "Enter a title" << unreadable;
}

void TestExpenseManagerScreen::addDialogRefusesAndSaysWhy()
{
    QFETCH(QString, title);
    QFETCH(QString, amount);
    QFETCH(QString, titleError);
    QFETCH(QString, amountError);

    ExpenseManagerScreen *screen = openScreen();
    QVERIFY(screen != nullptr);
    AddExpenseDialog *dialog = openDialog(screen);
    QVERIFY(dialog != nullptr);
    dialog->titleField()->setText(title);
    dialog->amountField()->setText(amount);
    // Two attempts in a row, one with the button and one with Return in the amount field. The
    // checks below come after both, so a write or a message from either route fails the test.
    QTest::mouseClick(dialog->recordButton(), Qt::LeftButton);
    QTest::keyClick(dialog->amountField()->lineEdit(), Qt::Key_Return);

    // A refused dialog stays open with the input still in it.
    QVERIFY(dialog->isVisible());
    QCOMPARE(ExpenseRepository().getAllExpenses().size(), 0);
    QCOMPARE(messageTexts(screen), QStringList());
    // Beside the field, never a click that does nothing.
    QCOMPARE(dialog->titleField()->errorText(), titleError);
    QCOMPARE(dialog->amountField()->errorText(), amountError);
    // Closed by hand, since the refusals left it open.
    dialog->reject();
}

void TestExpenseManagerScreen::addDialogRecords_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("storedTitle");
    QTest::addColumn<double>("storedAmount");
    QTest::addColumn<QString>("storedCategory");
    QTest::addColumn<QString>("storedNotes");

    QTest::newRow("blanks around the amount") << "Hall rent"
                                              << "  1500  " << 0 << ""
                                              << "Hall rent" << 1500.0 << "Rent"
                                              << "";
    // Emptiness is tested on the text as typed and blanks are trimmed afterwards, so four spaces
    // get past the check that stops "" in addDialogRefusesAndSaysWhy. Index 6 is the last of the
    // seven categories.
    QTest::newRow("a title of blanks passes and is stored empty") << "    "
                                                                  << "250.75" << 6 << "  paid in cash  "
                                                                  << "" << 250.75 << "Other"
                                                                  << "paid in cash";
    // Outer blanks are trimmed while the inner space and the emoji, which lies outside the 16-bit
    // range, must survive storage.
    QTest::newRow("staff salaries") << "  Trainer March 💪 "
                                    << "40000" << 2 << ""
                                    << "Trainer March 💪" << 40000.0 << "Salaries"
                                    << "";
    // The prefix and the grouping are the ones the app itself prints, so an amount copied from a
    // card can be pasted back.
    QTest::newRow("grouped with the rupee prefix") << "Hall rent"
                                                   << "Rs. 1,500" << 0 << ""
                                                   << "Hall rent" << 1500.0 << "Rent"
                                                   << "";
    QTest::newRow("grouped") << "Hall rent"
                             << "2,500" << 0 << ""
                             << "Hall rent" << 2500.0 << "Rent"
                             << "";
    QTest::newRow("an exponent is a number") << "Ads"
                                             << "1e3" << 5 << ""
                                             << "Ads" << 1000.0 << "Marketing"
                                             << "";
}

void TestExpenseManagerScreen::addDialogRecords()
{
    QFETCH(QString, title);
    QFETCH(QString, amount);
    QFETCH(int, category);
    QFETCH(QString, notes);
    QFETCH(QString, storedTitle);
    QFETCH(double, storedAmount);
    QFETCH(QString, storedCategory);
    QFETCH(QString, storedNotes);

    ExpenseManagerScreen *screen = openScreen();
    QVERIFY(screen != nullptr);
    AddExpenseDialog *dialog = openDialog(screen);
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->title(), QStringLiteral("📝 Log Gym Expense"));
    // The box shows an icon before the name, yet the stored category checked below is the bare
    // word "Rent".
    QCOMPARE(dialog->categoryBox()->currentText(), QStringLiteral("🏢 Rent"));
    QCOMPARE(dialog->categoryBox()->count(), 7);
    QCOMPARE(dialog->dateButton()->text(), QStringLiteral("Date: 05 Mar 2025"));
    // Becomes null when the dialog is destroyed; the plain pointer would dangle and must not be
    // used after the wait below.
    QPointer<AddExpenseDialog> alive(dialog);
    dialog->titleField()->setText(title);
    dialog->amountField()->setText(amount);
    // Selects by position, so the numbers in the data rows depend on the order of the entries: 0
    // is Rent, 2 Salaries, 5 Marketing and 6 Other.
    dialog->categoryBox()->setCurrentIndex(category);
    dialog->notesField()->setText(notes);
    QTest::mouseClick(dialog->recordButton(), Qt::LeftButton);

    // Waits for the dialog to be deleted, not just hidden, because deletion may need another turn
    // of the event loop.
    QTRY_VERIFY(!alive);
    const QList<Expense> stored = ExpenseRepository().getAllExpenses();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().title, storedTitle);
    QCOMPARE(stored.first().amount, storedAmount);
    QCOMPARE(stored.first().category, storedCategory);
    QCOMPARE(stored.first().date, QStringLiteral("2025-03-05"));
    QCOMPARE(stored.first().notes, storedNotes);
    QCOMPARE(messageTexts(screen), QStringList{"ok: 💰 Expense recorded successfully!"});
    // The singular form; other counts, zero included, read "logs".
    QCOMPARE(screen->countText(), QStringLiteral("1 log"));
    // No reload() is called here: recording has to refresh the count, the list and the summary by
    // itself.
    QCOMPARE(screen->model()->rowCount(), 1);
    QCOMPARE(screen->summary().lifetimeExpenses, storedAmount);
}

void TestExpenseManagerScreen::datePickerOpensOnTodayWithinItsRange()
{
    ExpenseManagerScreen *screen = openScreen();
    QVERIFY(screen != nullptr);
    AddExpenseDialog *dialog = openDialog(screen);
    QVERIFY(dialog != nullptr);

    // Searches again on every call, because each opening makes a new picker and a closed one is
    // destroyed. A stored pointer would dangle after the first round.
    const auto picker = [this] {
        return m_ui->window()->findChild<DatePickerDialog *>();
    };
    QTest::mouseClick(dialog->dateButton(), Qt::LeftButton);
    QTRY_VERIFY(picker() != nullptr);
    QCOMPARE(picker()->calendar()->firstDate(), QDate(2020, 1, 1));
    // One year after today. No 29 February lies between the two dates, so adding 365 days and
    // adding a calendar year give the same result.
    QCOMPARE(picker()->calendar()->lastDate(), QDate(2026, 3, 5));
    QCOMPARE(picker()->selectedDate(), QDate(2025, 3, 5));
    picker()->setSelectedDate(QDate(2025, 2, 10));
    picker()->accept();
    QCOMPARE(dialog->dateButton()->text(), QStringLiteral("Date: 10 Feb 2025"));
    // The first picker has to be gone before the next one opens, or the search could return the
    // old one.
    QTRY_VERIFY(picker() == nullptr);

    // It opens on today again; cancelling keeps the date chosen before.
    dialog->chooseDate();
    QTRY_VERIFY(picker() != nullptr);
    QCOMPARE(picker()->selectedDate(), QDate(2025, 3, 5));
    picker()->setSelectedDate(QDate(2024, 6, 1));
    picker()->reject();
    // The rejected choice of 1 June 2024 leaves no trace; the date accepted in the first round
    // still stands.
    QCOMPARE(dialog->date(), QDate(2025, 2, 10));
    QTRY_VERIFY(picker() == nullptr);

    dialog->titleField()->setText("Old bill");
    dialog->amountField()->setText("900");
    // The stored row is read straight afterwards with no wait, so record() must write before it
    // returns.
    dialog->record();
    QCOMPARE(ExpenseRepository().getAllExpenses().first().date, QStringLiteral("2025-02-10"));
}

void TestExpenseManagerScreen::escapeClosesTheDialogWithoutWriting()
{
    ExpenseManagerScreen *screen = openScreen();
    QVERIFY(screen != nullptr);
    // Ctrl+N opens it from the keyboard.
    QTest::keyClick(screen, Qt::Key_N, Qt::ControlModifier);
    // A guarded pointer, so the test can see the dialog being deleted after Escape.
    QPointer<AddExpenseDialog> dialog = screen->addDialog();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // Both fields hold values that would be accepted, so an empty table afterwards shows that
    // Escape discarded them and not that validation refused them.
    dialog->titleField()->setText("Hall rent");
    dialog->amountField()->setText("1500");
    // Sent to the line edit and not to the dialog, because the key has to work while the user is
    // typing in a field.
    QTest::keyClick(dialog->titleField()->lineEdit(), Qt::Key_Escape);
    QTRY_VERIFY(!dialog);
    QCOMPARE(ExpenseRepository().getAllExpenses().size(), 0);
    QCOMPARE(messageTexts(screen), QStringList());
}

void TestExpenseManagerScreen::deleteAsksFirst()
{
    // Newest date first puts Hall rent (1 March) in row 0 and Bill (10 February) in row 1; the row
    // numbers below depend on this.
    addExpense("Hall rent", 150000, "2025-03-01", "Rent");
    addExpense("Bill", 4600, "2025-02-10", "Electricity");
    ExpenseManagerScreen *screen = openScreen();
    QVERIFY(screen != nullptr);
    QCOMPARE(screen->model()->rowCount(), 2);

    QVERIFY(TileClick::clickOnlyAction(screen->list(), 0));
    // Fetched anew after each request, since the previous confirmation is deleted once it is
    // answered.
    QPointer<ConfirmDialog> confirm = screen->deleteConfirmation();
    QVERIFY(confirm);
    QCOMPARE(confirm->title(), QStringLiteral("Confirm Deletion"));
    QCOMPARE(confirm->message(), QStringLiteral("Are you sure you want to delete this expense entry?"));
    QCOMPARE(confirm->confirmButton()->text(), QStringLiteral("Delete"));
    QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!confirm);
    // The count is read only after the dialog is gone, so a delete carried out while it closes
    // would be noticed.
    QCOMPARE(ExpenseRepository().getAllExpenses().size(), 2);

    // Esc answers no as well.
    QVERIFY(TileClick::clickOnlyAction(screen->list(), 0));
    confirm = screen->deleteConfirmation();
    // The window must be on display before the key is sent, or Escape might not reach it.
    QVERIFY(confirm && QTest::qWaitForWindowExposed(confirm));
    QTest::keyClick(confirm, Qt::Key_Escape);
    QTRY_VERIFY(!confirm);
    QCOMPARE(ExpenseRepository().getAllExpenses().size(), 2);
    QCOMPARE(messageTexts(screen), QStringList());

    // The Delete key on the list asks about the current tile.
    screen->list()->setFocus();
    // Row 1 is Bill, while both earlier requests were about row 0. That Hall rent is the one left
    // below shows the delete uses the current tile and not an expense remembered from a cancelled
    // question.
    screen->list()->setCurrentIndex(screen->model()->index(1));
    QTest::keyClick(screen->list(), Qt::Key_Delete);
    confirm = screen->deleteConfirmation();
    QVERIFY(confirm);
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!confirm);
    const QList<Expense> left = ExpenseRepository().getAllExpenses();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().title, QStringLiteral("Hall rent"));
    // The list holds this one message, so neither cancelled question added any. A successful
    // delete is announced in the error style, hence the prefix.
    QCOMPARE(messageTexts(screen), QStringList{"error: 🗑 Expense entry deleted"});
    QCOMPARE(screen->countText(), QStringLiteral("1 log"));
}

// The class is declared in a .cpp file, so its moc output has to be included after it for the
// Q_OBJECT code to be compiled.
QTEST_MAIN(TestExpenseManagerScreen)
#include "tst_expense_manager_screen.moc"

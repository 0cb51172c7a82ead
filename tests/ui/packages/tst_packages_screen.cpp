// The packages screen: its grid and list by window width, the cards' look,
// the menu's actions with the delete question, the empty state, and loads
// and writes that fail.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "database/database_helper.h"
#include "kit/app_theme.h"
#include "kit/bottom_sheet.h"
#include "kit/dialog_frame.h"
#include "kit/empty_state.h"
#include "kit/message_bar.h"
#include "kit/text_field.h"
#include "kit/tone_menu.h"
#include "members/member_repository.h"
#include "packages/package_card.h"
#include "packages/package_form_sheet.h"
#include "packages/packages_screen.h"
#include "packages/plan_repository.h"
#include "support/widget_fixture.h"

// Opens the packages screen in a fixture window and works it as a user would, through card menus,
// the delete question, the package form and the message bar. The tests then compare what the cards
// show with what PlanRepository reads back from the table. They count on three packages being
// there from the start: Basic Monthly, Quarterly Plan and Yearly Premium. A test that needs other
// rows, or a failing first load, must arrange it before openScreen(), since opening the screen
// already loads it. Later failures are made by renaming the plans table away and back.
class TestPackagesScreen final : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it creates the QApplication, so it is the place for settings
    // that must come first.
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    // Runs before each test function and before each data row. The rows of deleteAsksFirst rely on
    // that: the first deletes Quarterly Plan, and the next two expect to find it again.
    void init() { m_ui = std::make_unique<WidgetFixture>(); }
    void cleanup();

    void gridOrListByWindowWidth_data();
    void gridOrListByWindowWidth();
    void cardsShowTheirPackage();
    void descriptionIsCutOnlyInTheGrid();
    void deactivatingMovesThePackageBehindTheActiveOnes();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void longNameStillFitsTheQuestion();
    void deletingTheLastPackageShowsTheEmptyState();
    void addButtonOpensANewForm();
    void failedLoadKeepsTheCards();
    void failedFirstLoadOffersARetry();
    void failedToggleAndDeleteChangeNothing();
    void iconButtonsSayWhatTheyDo();

private:
    // The default width lies above 1100, so a test that passes no size gets the three-column grid.
    PackagesScreen *openScreen(const QSize &size = {1280, 800});
    static QStringList names(const PackagesScreen *screen);
    static QAction *menuEntry(PackageCard *card, const QString &text);
    DialogFrame *shownDialog() const;
    // With the table renamed, a query that names plans fails, while the rows themselves stay as
    // they were. That lets a test call mendPlansTable() afterwards and check that a failed write
    // changed nothing.
    static void breakPlansTable() { DatabaseHelper::instance().exec("ALTER TABLE plans RENAME TO plans_away"); }
    static void mendPlansTable() { DatabaseHelper::instance().exec("ALTER TABLE plans_away RENAME TO plans"); }
    MessageBar::Kind lastMessageKind() const;
    QString lastMessage() const;

    std::unique_ptr<WidgetFixture> m_ui;
};

void TestPackagesScreen::cleanup()
{
    // A test may end with an overlay still open, as addButtonOpensANewForm does with its edit
    // form. Such overlays are top-level widgets, so they are looked for here and deleted before
    // the fixture goes. topLevelWidgets() returns its list by value, so the deletes do not alter
    // the list being walked.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<ModalOverlay *>(top) != nullptr)
            delete top;
    }
    m_ui.reset();
}

PackagesScreen *TestPackagesScreen::openScreen(const QSize &size)
{
    // Null when the window could not be opened, which is why the tests check the result before
    // they use it.
    if (m_ui->openWindow(size) == nullptr)
        return nullptr;
    auto *screen = m_ui->add(new PackagesScreen);
    // Runs the events queued so far. Several tests read the cards right after this without
    // waiting, so the first load has to be over, or have failed, by the time the screen is
    // returned.
    QCoreApplication::processEvents();
    return screen;
}

QStringList TestPackagesScreen::names(const PackagesScreen *screen)
{
    // Keeps the order of cards(), so comparing the result with a list checks the sorting as well
    // as which packages are there.
    QStringList result;
    for (const PackageCard *card : screen->cards())
        result.append(card->plan().name);
    return result;
}

QAction *TestPackagesScreen::menuEntry(PackageCard *card, const QString &text)
{
    // Hidden actions are passed over, so null means that the user sees no such entry. The text
    // must match exactly: a card showing "Activate" gives null for "Deactivate".
    for (QAction *action : card->menu()->actions()) {
        if (action->isVisible() && action->text() == text)
            return action;
    }
    return nullptr;
}

DialogFrame *TestPackagesScreen::shownDialog() const
{
    // findChildren() searches the whole tree below the window. A dialog that was closed but not
    // yet deleted may still be in it, so only a visible one counts; the tests wait for null here
    // to know that the question has gone.
    for (DialogFrame *dialog : m_ui->window()->findChildren<DialogFrame *>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

MessageBar::Kind TestPackagesScreen::lastMessageKind() const
{
    const MessageBar *bar = MessageBar::forWindow(m_ui->window());
    // Without a bar the answer is Info, so a comparison with Error fails as a normal check instead
    // of reading through a null pointer.
    return bar != nullptr ? bar->currentKind() : MessageBar::Kind::Info;
}

QString TestPackagesScreen::lastMessage() const
{
    const MessageBar *bar = MessageBar::forWindow(m_ui->window());
    // Empty without a bar, so a check for the start of a message fails too.
    return bar != nullptr ? bar->currentText() : QString();
}

void TestPackagesScreen::gridOrListByWindowWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("ratio"); // 0: as tall as the card needs

    // The widths stand on both sides of each limit: 1101 and 1100 part three columns from two, 720
    // and 719 part the grid from the list. Moving a limit by one pixel in the screen would fail
    // one of these rows.
    QTest::newRow("wide") << 1280 << 3 << PackagesScreen::kThreeColumnRatio;
    QTest::newRow("just above 1100") << 1101 << 3 << PackagesScreen::kThreeColumnRatio;
    QTest::newRow("1100") << 1100 << 2 << PackagesScreen::kTwoColumnRatio;
    QTest::newRow("narrow shell") << 800 << 2 << PackagesScreen::kTwoColumnRatio;
    QTest::newRow("720") << 720 << 2 << PackagesScreen::kTwoColumnRatio;
    QTest::newRow("719: a list") << 719 << 1 << 0.0;
    QTest::newRow("small") << 480 << 1 << 0.0;
}

void TestPackagesScreen::gridOrListByWindowWidth()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(double, ratio);

    PackagesScreen *screen = openScreen({width, 800});
    QVERIFY(screen);
    // The layout may settle only after more events have run, so the column count is waited for
    // rather than read once.
    QTRY_COMPARE(screen->columns(), columns);
    const QList<PackageCard *> cards = screen->cards();
    QCOMPARE(cards.size(), 3);
    QTRY_VERIFY(cards.first()->width() > 0);
    for (const PackageCard *card : cards) {
        // Cards are compact in both grid forms and full only in the list.
        QCOMPARE(card->isCompact(), columns > 1);
        // In the grid the height follows from the width, with one pixel allowed for rounding. With
        // a ratio of 2, a card 301 wide should be 150.5 tall, and passes at 150 or 151. In the
        // list the card's own heightForWidth() decides, so that no text is squeezed.
        if (ratio > 0)
            QVERIFY(qAbs(card->height() - card->width() / ratio) <= 1.0);
        else
            QTRY_COMPARE(card->height(), card->heightForWidth(card->width()));
    }
    if (columns > 1) {
        // One row: the cards side by side, 14 apart, at most 1000 in all.
        QCOMPARE(cards.at(1)->x() - cards.at(0)->geometry().right() - 1, PackagesScreen::kCellGap);
        QCOMPARE(cards.at(1)->y(), cards.at(0)->y());
        // With two columns the third card starts a second row, so only the first cards, as many as
        // there are columns, are measured.
        const QList<PackageCard *> row = cards.mid(0, columns);
        // QRect::right() is left + width - 1, hence the + 1: a row from x 0 to right 999 is 1000
        // wide and just passes.
        QVERIFY(row.last()->geometry().right() - row.first()->x() + 1 <= 1000);
    } else {
        QCOMPARE(cards.at(1)->x(), cards.at(0)->x());
        QVERIFY(cards.at(1)->y() > cards.at(0)->geometry().bottom());
    }
}

void TestPackagesScreen::cardsShowTheirPackage()
{
    PackagesScreen *screen = openScreen();
    QVERIFY(screen);
    QCOMPARE(names(screen), (QStringList{"Basic Monthly", "Quarterly Plan", "Yearly Premium"}));
    const QList<PackageCard *> cards = screen->cards();

    QCOMPARE(cards.at(0)->durationText(), QStringLiteral("1 month membership"));
    QCOMPARE(cards.at(1)->durationText(), QStringLiteral("3 months membership"));
    QCOMPARE(cards.at(2)->durationText(), QStringLiteral("12 months membership"));

    const QList<PackageCard::Amount> basic = cards.at(0)->amounts();
    QCOMPARE(basic.size(), 3);
    QCOMPARE(basic.at(0).caption, QStringLiteral("Monthly Fee"));
    QCOMPARE(basic.at(0).value, QStringLiteral("Rs. 2,500"));
    QCOMPARE(basic.at(1).caption, QStringLiteral("Joining Fee"));
    QCOMPARE(basic.at(1).value, QStringLiteral("Rs. 1,000"));
    QCOMPARE(basic.at(2).caption, QStringLiteral("Total (1st mo.)"));
    // 2,500 + 1,000: the first month costs the monthly and the joining fee together.
    QCOMPARE(basic.at(2).value, QStringLiteral("Rs. 3,500"));

    // Joining fee 0: the monthly fee alone.
    const QList<PackageCard::Amount> yearly = cards.at(2)->amounts();
    QCOMPARE(yearly.size(), 1);
    QCOMPARE(yearly.at(0).value, QStringLiteral("Rs. 24,000"));

    QCOMPARE(cards.at(0)->opacity(), 1.0);
    QCOMPARE(menuEntry(cards.at(0), "Deactivate") != nullptr, true);
    QVERIFY(menuEntry(cards.at(0), "Edit"));
    QVERIFY(menuEntry(cards.at(0), "Delete"));
    // Grabbing the card runs its painting code once. Only an empty picture fails here; how it
    // looks is not compared.
    QVERIFY(!cards.at(0)->grab().isNull());
}

void TestPackagesScreen::descriptionIsCutOnlyInTheGrid()
{
    Plan plan = PlanRepository().findByName("Basic Monthly").value();
    // The sentence is 29 characters with its blank, so twelve of them trimmed make 347, well over
    // the two lines a grid card shows.
    plan.description = QString("Cardio, weights and classes. ").repeated(12).trimmed();
    // Written before the screen opens, because nothing later in this test reloads it.
    PlanRepository().updatePlan(*plan.id, plan);

    PackagesScreen *screen = openScreen({1280, 800});
    QVERIFY(screen);
    PackageCard *card = screen->cards().first();
    QTRY_VERIFY(card->width() > 0);
    const QStringList cut = card->descriptionLines();
    QCOMPARE(cut.size(), 2);
    // U+2026 is the ellipsis, which marks that the text was cut.
    QVERIFY(cut.last().endsWith(QChar(0x2026)));

    // The same window is made narrower, under the 720 limit. The screen and the card pointer from
    // before are used on, so switching from grid to list has to keep the card objects and lay them
    // out afresh.
    QVERIFY(m_ui->openWindow({600, 800}));
    QTRY_COMPARE(screen->columns(), 1);
    QTRY_VERIFY(card->descriptionLines().size() > 2);
    QVERIFY(!card->descriptionLines().join(' ').contains(QChar(0x2026)));
    QTRY_COMPARE(card->height(), card->heightForWidth(card->width()));
}

void TestPackagesScreen::deactivatingMovesThePackageBehindTheActiveOnes()
{
    // A member on the package about to be switched off, to show further down that the switch
    // leaves the member's row alone.
    Member member;
    member.fullName = "Ali";
    member.phone = "03001234567";
    member.plan = "Basic Monthly";
    member.monthlyFee = 2500;
    member.joiningFee = 1000;
    member.joinDate = "2025-03-01";
    member.expiresOn = "2025-04-01";
    const Member stored = MemberRepository().addMember(member);

    PackagesScreen *screen = openScreen();
    QVERIFY(screen);
    PackageCard *basic = screen->cards().first();
    // A QPointer turns null when its card is destroyed, which the raw pointer would not show. It
    // has to be checked before basic is used again below.
    const QPointer<PackageCard> same(basic);
    menuEntry(basic, "Deactivate")->trigger();

    // Read without waiting: trigger() calls its slots directly, so the write and the new order
    // must be done when it returns.
    QCOMPARE(names(screen), (QStringList{"Quarterly Plan", "Yearly Premium", "Basic Monthly"}));
    QVERIFY(same); // the same card, so its fade plays where the user looks
    QCOMPARE(screen->cards().last(), basic);
    QVERIFY(!basic->plan().isActive);
    QCOMPARE(basic->opacity(), PackageCard::kInactiveOpacity);
    QVERIFY(menuEntry(basic, "Activate"));
    QVERIFY(!menuEntry(basic, "Deactivate"));
    QVERIFY(!PlanRepository().findByName("Basic Monthly")->isActive);
    QCOMPARE(PlanRepository().getActivePlans().size(), 2);
    // Its members keep their plan and fees.
    const Member after = MemberRepository().getMemberById(*stored.id).value();
    QCOMPARE(after.plan, QStringLiteral("Basic Monthly"));
    QCOMPARE(after.monthlyFee, 2500.0);
    QCOMPARE(after.status, QStringLiteral("active"));

    // Back on, the card fades in over 200 ms.
    AppMotion::setEnabled(true);
    menuEntry(basic, "Activate")->trigger();
    QCOMPARE(names(screen), (QStringList{"Basic Monthly", "Quarterly Plan", "Yearly Premium"}));
    // Read right after the trigger, the fade must still be under way. A card that jumped straight
    // to full opacity would fail here, and one that stopped half-way would fail the wait that
    // follows.
    QVERIFY(basic->opacity() < 1.0);
    QTRY_COMPARE(basic->opacity(), 1.0);
}

void TestPackagesScreen::deleteAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("deleted");

    // The answer is the text of the button to click, except for Esc, which the test sends as a
    // key.
    QTest::newRow("Delete") << "Delete" << true;
    QTest::newRow("Cancel") << "Cancel" << false;
    QTest::newRow("Esc") << "Esc" << false;
}

void TestPackagesScreen::deleteAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(bool, deleted);

    PackagesScreen *screen = openScreen();
    QVERIFY(screen);
    PackageCard *quarterly = screen->cards().at(1);
    menuEntry(quarterly, "Delete")->trigger();

    // The trigger has to return while the question is still open. If the dialog ran its own
    // blocking event loop, these lines would not be reached until someone had answered it.
    DialogFrame *dialog = shownDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Delete Package?"));
    auto *text = qobject_cast<QLabel *>(dialog->content());
    QVERIFY(text);
    // U+2068 and U+2069 isolate the name's writing direction, so that a name in a right-to-left
    // script does not pull the quotes and the question mark out of place.
    QCOMPARE(text->text(),
             QStringLiteral("Delete \"\u2068Quarterly Plan\u2069\"? Members using this package are not affected."));
    QCOMPARE(names(screen).size(), 3); // nothing yet

    if (answer == "Esc") {
        QTest::keyClick(dialog, Qt::Key_Escape);
    } else {
        // Found by its visible text in the dialog's button row. When none matches, the check after
        // the loop ends the test before a null button is clicked.
        QPushButton *button = nullptr;
        for (QPushButton *candidate : dialog->buttonRow()->findChildren<QPushButton *>()) {
            if (candidate->text() == answer)
                button = candidate;
        }
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QTRY_VERIFY(shownDialog() == nullptr);
    // Checked in the table and on the screen, as either could change without the other.
    QCOMPARE(PlanRepository().findByName("Quarterly Plan").has_value(), !deleted);
    QCOMPARE(names(screen).contains("Quarterly Plan"), !deleted);
    // Gone from view at once, not only once the event loop deletes it.
    int shown = 0;
    // Searches the widget tree instead of asking cards(), so a card that left the list but still
    // waits for its deletion is found as well, and counts if it can be seen.
    for (const PackageCard *card : screen->findChildren<PackageCard *>()) {
        if (card->isVisible())
            ++shown;
    }
    QCOMPARE(shown, deleted ? 2 : 3);
}

void TestPackagesScreen::longNameStillFitsTheQuestion()
{
    Plan plan;
    plan.name = QString(10'000, QLatin1Char('W'));
    // Below the 2,500 of Basic Monthly, which puts this card first.
    plan.price = 2000;
    PlanRepository().addPlan(plan);
    PackagesScreen *screen = openScreen();
    QVERIFY(screen);
    PackageCard *card = screen->cards().first(); // the cheapest
    // The card keeps the whole name; only the question shortens it.
    QCOMPARE(card->plan().name.size(), 10'000);
    menuEntry(card, "Delete")->trigger();
    DialogFrame *dialog = shownDialog();
    QVERIFY(dialog);
    auto *text = qobject_cast<QLabel *>(dialog->content());
    QVERIFY(text);
    // The name is cut in the middle: letters remain at both ends, with the ellipsis between them,
    // and the rest of the sentence stays whole.
    QVERIFY(text->text().startsWith(QStringLiteral("Delete \"\u2068WWW")));
    QVERIFY(text->text().contains(QChar(0x2026)));
    QVERIFY(text->text().endsWith(QStringLiteral("WWW\u2069\"? Members using this package are not affected.")));
    QTRY_VERIFY(text->width() > 0);
    QVERIFY(text->geometry().right() <= dialog->panel()->width());
    // Accepting the dialog directly stands for a click on its Delete button, which deleteAsksFirst
    // covers.
    dialog->accept();
    QTRY_VERIFY(shownDialog() == nullptr);
    QVERIFY(!PlanRepository().findByName(plan.name)); // the whole name's row went
}

void TestPackagesScreen::deletingTheLastPackageShowsTheEmptyState()
{
    PackagesScreen *screen = openScreen();
    QVERIFY(screen);
    QCOMPARE(screen->shownPage() == screen->emptyState(), false);
    // cards() is read anew in each round, because the deletion before it changed the list. The
    // wait at the end of a round keeps shownDialog() from finding the previous question.
    while (!screen->cards().isEmpty()) {
        menuEntry(screen->cards().first(), "Delete")->trigger();
        DialogFrame *dialog = shownDialog();
        QVERIFY(dialog);
        dialog->accept();
        QTRY_VERIFY(shownDialog() == nullptr);
    }
    QVERIFY(PlanRepository().getAllPlans().isEmpty());
    QCOMPARE(screen->shownPage(), screen->emptyState());
    QCOMPARE(screen->emptyState()->title(), QStringLiteral("No packages yet"));
    QCOMPARE(screen->emptyState()->message(),
             QStringLiteral("Create custom membership packages\nwith joining + monthly fees"));
    QCOMPARE(screen->emptyState()->actionButton()->text(), QStringLiteral("Create First Package"));

    QTest::mouseClick(screen->emptyState()->actionButton(), Qt::LeftButton);
    auto *form = m_ui->window()->findChild<PackageFormSheet *>();
    QVERIFY(form);
    QVERIFY(!form->isEditing());
    // Only the name is filled in, so whatever else the form holds when it opens must be good
    // enough to save.
    form->nameField()->setText("Gold");
    form->save();
    // The screen loads again once the sheet has closed with the new package.
    QTRY_COMPARE(names(screen), QStringList{"Gold"});
    QVERIFY(screen->shownPage() != screen->emptyState());
}

void TestPackagesScreen::addButtonOpensANewForm()
{
    PackagesScreen *screen = openScreen();
    QVERIFY(screen);
    QVERIFY(screen->addButton()->isVisible());
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    auto *form = m_ui->window()->findChild<PackageFormSheet *>();
    QVERIFY(form);
    QVERIFY(!form->isEditing());

    // Edit from a card's menu opens the form with that package.
    auto *sheet = qobject_cast<BottomSheet *>(form->window());
    QVERIFY(sheet);
    // The first sheet has to be gone before the second opens. findChild() returns the first match,
    // so it could otherwise hand back the old, empty form.
    sheet->reject();
    QTRY_VERIFY(m_ui->window()->findChild<PackageFormSheet *>() == nullptr);
    menuEntry(screen->cards().at(2), "Edit")->trigger();
    form = m_ui->window()->findChild<PackageFormSheet *>();
    QVERIFY(form);
    QVERIFY(form->isEditing());
    QCOMPARE(form->nameField()->text(), QStringLiteral("Yearly Premium"));
}

void TestPackagesScreen::failedLoadKeepsTheCards()
{
    PackagesScreen *screen = openScreen();
    QVERIFY(screen);
    breakPlansTable();
    // A reload that fails must leave the old cards in place and end the loading state, and both
    // are checked as soon as it returns.
    screen->reload();
    QCOMPARE(names(screen), (QStringList{"Basic Monthly", "Quarterly Plan", "Yearly Premium"}));
    QVERIFY(!screen->isLoading());
    QCOMPARE(lastMessageKind(), MessageBar::Kind::Error);
    QVERIFY(lastMessage().startsWith("Could not load the packages: "));
    mendPlansTable();
}

void TestPackagesScreen::failedFirstLoadOffersARetry()
{
    // Has to come before openScreen(), which already runs the first load.
    breakPlansTable();
    PackagesScreen *screen = openScreen();
    QVERIFY(screen);
    QVERIFY(!screen->isLoading());
    auto *failed = qobject_cast<EmptyState *>(screen->shownPage());
    QVERIFY(failed);
    // A failed load has a page of its own. Showing the usual empty state would claim that there
    // are no packages, when they merely could not be read.
    QVERIFY(failed != screen->emptyState());
    QTRY_COMPARE(lastMessageKind(), MessageBar::Kind::Error);
    QVERIFY(lastMessage().startsWith("Could not load the packages: "));

    mendPlansTable();
    // The failed page's button loads again, and with the table back all three packages appear
    // without the screen being reopened.
    QTest::mouseClick(failed->actionButton(), Qt::LeftButton);
    QCOMPARE(names(screen).size(), 3);
}

void TestPackagesScreen::failedToggleAndDeleteChangeNothing()
{
    PackagesScreen *screen = openScreen();
    QVERIFY(screen);
    PackageCard *basic = screen->cards().first();
    // Broken only now, after a good load, so that there are cards whose menus can be used.
    breakPlansTable();

    menuEntry(basic, "Deactivate")->trigger();
    // The card must go on showing the stored state, not the one that was asked for.
    QVERIFY(basic->plan().isActive);
    QCOMPARE(lastMessageKind(), MessageBar::Kind::Error);
    QVERIFY(lastMessage().startsWith("Could not update the package: "));

    menuEntry(basic, "Delete")->trigger();
    DialogFrame *dialog = shownDialog();
    QVERIFY(dialog);
    dialog->accept();
    QTRY_VERIFY(shownDialog() == nullptr);
    QCOMPARE(names(screen).size(), 3);
    // The message about the failed toggle may still be showing, in which case this one waits
    // behind it. Either place will do: among the pending texts or on the bar.
    QTRY_VERIFY(MessageBar::forWindow(m_ui->window())->pendingTexts().join('|').contains("Could not delete") ||
                lastMessage().startsWith("Could not delete the package: "));

    // The repository reads the same table, so it must be back before the rows can be counted.
    mendPlansTable();
    QCOMPARE(PlanRepository().getAllPlans().size(), 3);
    QVERIFY(PlanRepository().findByName("Basic Monthly")->isActive);
}

void TestPackagesScreen::iconButtonsSayWhatTheyDo()
{
    PackagesScreen *screen = openScreen();
    QVERIFY(screen);
    for (PackageCard *card : screen->cards()) {
        // The menu button is an icon, so its tooltip and accessible name have to say what it is
        // for. With the package's name in it, a screen reader can tell one card's button from the
        // next.
        QVERIFY(!card->menuButton()->toolTip().isEmpty());
        QCOMPARE(card->menuButton()->accessibleName(), "Options for " + card->plan().name);
        // Tests the bit alone, so StrongFocus, which includes TabFocus, passes too.
        QVERIFY(card->menuButton()->focusPolicy() & Qt::TabFocus);
    }
    QCOMPARE(screen->addButton()->text(), QStringLiteral("Add Package"));
}

// The class with Q_OBJECT is defined in this .cpp, so moc's output is included here at the end,
// where the class is complete.
QTEST_MAIN(TestPackagesScreen)
#include "tst_packages_screen.moc"

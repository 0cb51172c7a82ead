/*
 * Drives the members screen with clicks and keys, then checks what it shows and what the database
 * holds. For a typical test, init builds a new fixture and opens its database, addMember seeds the
 * rows, and openScreen puts a MembersScreen at the root of a PageStack. Seeding comes first
 * because the screen has already read the table when openScreen returns, so later changes need a
 * reload. The keyboard test goes through the whole application instead, from start-up to the
 * registration form and back. At the end of a test, cleanup stops the backup service and drops the
 * fixture.
 */
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "backup/auto_backup_service.h"
#include "database/database_helper.h"
#include "kit/app_theme.h"
#include "kit/chip.h"
#include "kit/message_bar.h"
#include "kit/text_field.h"
#include "kit/tile_list_view.h"
#include "members/add_member_screen.h"
#include "members/member_profile_screen.h"
#include "members/member_repository.h"
#include "members/members_screen.h"
#include "members/plan_card.h"
#include "members/plan_picker.h"
#include "navigation/main_screens.h"
#include "printing/card_printable.h"
#include "printing/print_preview.h"
#include "shell/app_startup.h"
#include "shell/main_nav.h"
#include "shell/page_stack.h"
#include "shell/travik_app.h"
#include "support/seed.h"
#include "support/widget_fixture.h"

using Filter = MemberListModel::Filter;

namespace {

// Stores the status as given even when the expiry date contradicts it, which is what the sweep
// tests rely on. The phone number is derived from the roll, so callers need not supply one.
Member addMember(int roll, const QString &name, const QString &status, const QString &expiry)
{
    return Seed::member()
        .roll(roll)
        .named(name)
        .phone(Seed::phoneFor(QStringLiteral("0300"), roll))
        .expires(expiry)
        .status(status)
        .add();
}

// Counts with its own SQL rather than through the repository or the screen, so it tells what was
// written and not what is displayed. COUNT(*) gives one row even for an empty table, so first()
// has a row to take.
int memberCount()
{
    return readMaps(DatabaseHelper::instance().exec(QStringLiteral("SELECT COUNT(*) AS n FROM members")))
        .first()
        .value(QStringLiteral("n"))
        .toInt();
}

} // namespace

// Today is 2025-03-05 (TestEnv); the status sweep runs with every load.
class TstMembersScreen final : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls a static initMain before it constructs the application object, so setup
    // that must come before the application goes here.
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void emptyGym_showsZeroCountsAndTheEmptyText();
    void load_sweepsStatusesThenCounts();
    void typing_filtersOnEveryKeystroke();
    void chips_chooseTheFilter();
    void printCards_ofTheMembersShown();
    void tile_opensItsPageAndTheListComesBackInPlace();
    void failedLoad_keepsTheListShown();
    void failedSweep_stillShowsTheMembers_data();
    void failedSweep_stillShowsTheMembers();
    void keyboard_registerFindAndLeave();

private:
    // Null means the window did not open. Callers check it with QVERIFY, which returns without a
    // value on failure and so cannot stand in a function that returns a pointer.
    MembersScreen *openScreen();

    // Lives for one test function: built in init, dropped in cleanup.
    std::unique_ptr<WidgetFixture> m_ui;
    // Usable only after openScreen in the same test. The keyboard test leaves it alone and asks
    // the application for its own stack.
    PageStack *m_stack = nullptr;
};

void TstMembersScreen::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    // Opened after the fixture is in place and before any window, so a test can seed rows first.
    DatabaseHelper::instance().database();
}

void TstMembersScreen::cleanup()
{
    // The service is a singleton that outlives the fixture, so it is stopped before the fixture is
    // taken down. Qt Test runs cleanup after a failed test as well.
    AutoBackupService::instance().stop();
    m_ui.reset();
}

MembersScreen *TstMembersScreen::openScreen()
{
    if (m_ui->openWindow() == nullptr)
        return nullptr;
    m_stack = m_ui->add(new PageStack);
    auto *screen = new MembersScreen;
    // Loading is over once this returns: the tests read counts and rows straight away, without
    // waiting.
    m_stack->setRoot(screen);
    return screen;
}

void TstMembersScreen::emptyGym_showsZeroCountsAndTheEmptyText()
{
    MembersScreen *screen = openScreen();
    QVERIFY(screen);
    QVERIFY(!screen->isLoading());
    const QStringList expected{"All (0)", "Active (0)", "Expired (0)", "Inactive (0)", "Expiring (0)"};
    QStringList texts;
    // The filters are walked in the same order as the expected texts, since the two lists are
    // compared position by position.
    for (const Filter filter : {Filter::All, Filter::Active, Filter::Expired, Filter::Inactive, Filter::Expiring})
        texts << screen->chip(filter)->text();
    QCOMPARE(texts, expected);
    QVERIFY(screen->chip(Filter::All)->isChecked());
    QCOMPARE(screen->listView()->emptyText(), QStringLiteral("No members found."));
    QCOMPARE(screen->model()->rowCount(), 0);
    QCOMPARE(screen->searchField()->placeholderText(), QStringLiteral("Search by name, phone, or roll no\u2026"));
    QCOMPARE(screen->addButton()->text(), QStringLiteral("Add Member"));
}

// Four members stored as active are sorted by date against 5 March: the one ending that day stays
// active, the one that ended on the 4th becomes expired, the one from 1 January becomes inactive,
// and the one ending on the 10th stays active.
void TstMembersScreen::load_sweepsStatusesThenCounts()
{
    addMember(1, QStringLiteral("Ends Today"), QStringLiteral("active"), QStringLiteral("2025-03-05"));
    addMember(2, QStringLiteral("Ended Yesterday"), QStringLiteral("active"), QStringLiteral("2025-03-04"));
    addMember(3, QStringLiteral("Long Gone"), QStringLiteral("active"), QStringLiteral("2025-01-01"));
    addMember(4, QStringLiteral("Soon"), QStringLiteral("active"), QStringLiteral("2025-03-10"));
    MembersScreen *screen = openScreen();
    QVERIFY(screen);
    // Active, Expired and Inactive add up to All: 2 + 1 + 1 = 4. Expiring is no fourth status; its
    // member is also counted under one of the others.
    QCOMPARE(screen->chip(Filter::All)->text(), QStringLiteral("All (4)"));
    QCOMPARE(screen->chip(Filter::Active)->text(), QStringLiteral("Active (2)"));
    QCOMPARE(screen->chip(Filter::Expired)->text(), QStringLiteral("Expired (1)"));
    QCOMPARE(screen->chip(Filter::Inactive)->text(), QStringLiteral("Inactive (1)"));
    QCOMPARE(screen->chip(Filter::Expiring)->text(), QStringLiteral("Expiring (1)"));
    const QAbstractItemModel *model = screen->model();
    // The badge comes from the date and not from the status alone: a membership ending today
    // already reads as overdue by 0 days while still counted as active.
    QCOMPARE(model->index(0, 0).data(TileRoles::BadgeText).toString(), QStringLiteral("Overdue 0d"));
    QCOMPARE(model->index(1, 0).data(TileRoles::BadgeText).toString(), QStringLiteral("Overdue 1d"));
    QCOMPARE(model->index(2, 0).data(TileRoles::BadgeText).toString(), QStringLiteral("Inactive"));
    QCOMPARE(model->index(3, 0).data(TileRoles::BadgeText).toString(), QStringLiteral("5d left"));
}

void TstMembersScreen::typing_filtersOnEveryKeystroke()
{
    addMember(12, QStringLiteral("Ali Raza"), QStringLiteral("active"), QStringLiteral("2025-04-01"));
    addMember(13, QStringLiteral("Alina Shah"), QStringLiteral("active"), QStringLiteral("2025-04-01"));
    addMember(14, QStringLiteral("Bilal"), QStringLiteral("active"), QStringLiteral("2025-04-01"));
    MembersScreen *screen = openScreen();
    QVERIFY(screen);
    QLineEdit *search = screen->searchField();
    const QList<QAction *> actions = search->actions();
    // Relies on the clear button being the last action added to the search field.
    QAction *clear = actions.last();
    QVERIFY(!clear->isVisible());

    // Notes the row count at every model reset, so the test sees each intermediate result of the
    // typing and not just the final one.
    QList<int> rows;
    connect(screen->model(), &QAbstractItemModel::modelReset, this, [&] { rows << screen->model()->rowCount(); });
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("ALIN"));
    // One reset for each key. "A" and "AL" match all three, Bilal included, because the text may
    // stand anywhere in the name and case is ignored; "ALI" drops Bilal, and "ALIN" leaves only
    // Alina Shah.
    QCOMPARE(rows, (QList<int>{3, 3, 2, 1}));
    QVERIFY(clear->isVisible());
    QCOMPARE(clear->toolTip(), QStringLiteral("Clear search"));
    clear->trigger();
    QCOMPARE(search->text(), QString());
    QCOMPARE(screen->model()->rowCount(), 3);
    QVERIFY(!clear->isVisible());

    // From the search into the results with the arrow key.
    QTest::keyClicks(search, QStringLiteral("bil"));
    QTest::keyClick(search, Qt::Key_Down);
    QVERIFY(screen->listView()->hasFocus());
    QCOMPARE(screen->listView()->currentIndex().row(), 0);

    // Ctrl+F comes back to the search with its text selected.
    QTest::keyClick(screen->listView(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(search->hasFocus());
    QCOMPARE(search->selectedText(), QStringLiteral("bil"));
}

void TstMembersScreen::printCards_ofTheMembersShown()
{
    for (int roll = 1; roll <= 12; ++roll)
        addMember(roll, QStringLiteral("Member %1").arg(roll), QStringLiteral("active"), QStringLiteral("2025-04-01"));
    addMember(40, QStringLiteral("Ali Raza"), QStringLiteral("active"), QStringLiteral("2025-04-01"));
    addMember(41, QStringLiteral("Alina Shah"), QStringLiteral("active"), QStringLiteral("2025-04-01"));
    MembersScreen *screen = openScreen();
    QVERIFY(screen);
    QCOMPARE(screen->printCardsButton()->text(), QStringLiteral("Print Cards\u2026"));
    // Presses the print button, reads the cards out of the preview and closes it again. The result
    // is one payload per card followed by the page count; a missing preview gives a marker text,
    // so the comparison fails with a readable reason.
    const auto printed = [screen]() -> QStringList {
        screen->printCardsButton()->click();
        auto *preview = screen->findChild<PrintPreview *>();
        if (preview == nullptr)
            return {QStringLiteral("<no preview>")};
        QStringList rolls;
        // If the printable is not a card sheet, the list stays empty and the callers' comparisons
        // fail.
        if (const auto *sheet = dynamic_cast<const CardSheetPrintable *>(preview->choice().printable.get())) {
            for (const CardData &card : sheet->cards())
                rolls << card.payload;
            rolls << QStringLiteral("%1 pages").arg(sheet->pageCount());
        }
        // The QPointer turns null once the preview is destroyed, which is how the loop below knows
        // it is gone. It waits at most 500 times 10 ms, about five seconds.
        const QPointer<PrintPreview> closed = preview;
        preview->close();
        // Gone before the next click, which would find it again.
        for (int wait = 0; closed && wait < 500; ++wait)
            QTest::qWait(10);
        return rolls;
    };
    QStringList all = printed();
    // Fourteen members were added, 12 plus 2, and the page count makes the fifteenth entry.
    QCOMPARE(all.size(), 15);
    QCOMPARE(all.last(), QStringLiteral("2 pages"));
    // The members the list shows, in its order: a search narrows them.
    QTest::keyClicks(screen->searchField(), QStringLiteral("ali"));
    QStringList shown;
    for (int row = 0; row < screen->model()->rowCount(); ++row)
        shown << MemberRepository().getMemberById(screen->model()->memberIdAt(row))->rollLabel();
    // Checked before the next line, which appends the page text to this same list. "ali" leaves
    // Ali Raza and Alina Shah, so two cards on one page are expected.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(printed(), shown << QStringLiteral("1 pages"));
}

// The filter and the search work together: two members are inactive and two are called Ali, but
// only Ali Out is both. The inactive members have expiry dates still ahead, and loading does not
// turn them active again.
void TstMembersScreen::chips_chooseTheFilter()
{
    addMember(1, QStringLiteral("Ali Active"), QStringLiteral("active"), QStringLiteral("2025-04-01"));
    addMember(2, QStringLiteral("Ali Out"), QStringLiteral("inactive"), QStringLiteral("2025-06-01"));
    addMember(3, QStringLiteral("Sara Out"), QStringLiteral("inactive"), QStringLiteral("2025-06-01"));
    MembersScreen *screen = openScreen();
    QVERIFY(screen);
    QTest::mouseClick(screen->chip(Filter::Inactive), Qt::LeftButton);
    QVERIFY(screen->chip(Filter::Inactive)->isChecked());
    QVERIFY(!screen->chip(Filter::All)->isChecked());
    QCOMPARE(screen->model()->rowCount(), 2);
    QTest::keyClicks(screen->searchField(), QStringLiteral("ali"));
    QCOMPARE(screen->model()->rowCount(), 1);
    // Choosing the chosen chip again keeps it chosen.
    QTest::mouseClick(screen->chip(Filter::Inactive), Qt::LeftButton);
    QVERIFY(screen->chip(Filter::Inactive)->isChecked());
    screen->searchField()->clear();
    QCOMPARE(screen->model()->rowCount(), 2);
    // Inactive is still the chosen filter here, so the count on a chip covers the whole list and
    // not just the rows shown.
    QCOMPARE(screen->chip(Filter::All)->text(), QStringLiteral("All (3)"));
}

// Opens a member's page from far down a long list and checks that coming back reloads the data yet
// keeps the scroll position and the current row.
void TstMembersScreen::tile_opensItsPageAndTheListComesBackInPlace()
{
    for (int roll = 1; roll <= 80; ++roll)
        addMember(roll, QStringLiteral("Member %1").arg(roll), QStringLiteral("active"), QStringLiteral("2025-04-01"));
    MembersScreen *screen = openScreen();
    QVERIFY(screen);
    TileListView *list = screen->listView();
    list->setFocus();
    list->setCurrentIndex(screen->model()->index(40, 0));
    list->scrollTo(list->currentIndex(), QAbstractItemView::PositionAtTop);
    const int scroll = list->verticalScrollBar()->value();
    // Without a real scroll offset, the later check that the position is kept would pass even if
    // the list jumped back to the top.
    QVERIFY(scroll > 0);
    const int reloads = screen->reloadCount();

    QTest::keyClick(list, Qt::Key_Return);
    // The root does not count towards the depth, so one open page gives 1 and the bare list gives
    // 0.
    QCOMPARE(m_stack->depth(), 1);
    auto *page = qobject_cast<MemberProfileScreen *>(m_stack->top());
    QVERIFY(page);
    QVERIFY(page->member());
    // Rows count from 0 and rolls from 1, so row 40 holds Member 41.
    QCOMPARE(page->member()->fullName, QStringLiteral("Member 41"));
    // The member changes while its page is open.
    DatabaseHelper::instance().exec(QStringLiteral("UPDATE members SET full_name = ? WHERE id = ?"),
                                    {QStringLiteral("Member Forty-One"), *page->member()->id});
    m_stack->pop();
    QCOMPARE(m_stack->depth(), 0);
    // Exactly one reload for one return. The new title below can only come from it, because the
    // name was changed by SQL behind the screen's back.
    QCOMPARE(screen->reloadCount(), reloads + 1);
    QCOMPARE(list->verticalScrollBar()->value(), scroll);
    QCOMPARE(list->currentIndex().row(), 40);
    QCOMPARE(list->currentIndex().data(TileRoles::Title).toString(), QStringLiteral("Member Forty-One"));

    // A click opens the tile's page too; leaving it any way reloads.
    const QRect tile = list->visualRect(screen->model()->index(42, 0));
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the list
    // itself. Row 42 is in sight because row 40 was scrolled to the top.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, tile.center());
    QCOMPARE(m_stack->depth(), 1);
    QCOMPARE(qobject_cast<MemberProfileScreen *>(m_stack->top())->member()->fullName, QStringLiteral("Member 43"));
    m_stack->pop();
    QCOMPARE(screen->reloadCount(), reloads + 2);
    QCOMPARE(list->currentIndex().row(), 42);
}

void TstMembersScreen::failedLoad_keepsTheListShown()
{
    addMember(1, QStringLiteral("Ali"), QStringLiteral("active"), QStringLiteral("2025-04-01"));
    MembersScreen *screen = openScreen();
    QVERIFY(screen);
    QCOMPARE(screen->model()->rowCount(), 1);
    // With the table renamed, the next read fails. The name is not put back here; the next test
    // begins with its own fixture.
    DatabaseHelper::instance().exec(QStringLiteral("ALTER TABLE members RENAME TO members_gone"));
    // Has to be announced before the reload. Qt Test also fails the test if the message never
    // arrives, so this line checks the logging too.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Error loading members: ")));
    screen->reload();
    QCOMPARE(screen->model()->rowCount(), 1);
    QCOMPARE(screen->chip(Filter::All)->text(), QStringLiteral("All (1)"));
    // The list kept is the last one read, and a red bar says so.
    QCOMPARE(screen->shownPage(), screen->content());
    const MessageBar *bar = MessageBar::forWindow(screen);
    QVERIFY(bar != nullptr);
    QCOMPARE(bar->currentKind(), MessageBar::Kind::Error);
    QVERIFY(bar->currentText().startsWith(QStringLiteral("Could not load the members: ")));
}

// Each row names a statement that makes status writes fail and the one that undoes it. Both leave
// reading possible.
void TstMembersScreen::failedSweep_stillShowsTheMembers_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("mend");

    // SQLite's query_only refuses every change made through the connection, while SELECT still
    // works.
    QTest::newRow("read-only database") << "PRAGMA query_only = 1"
                                        << "PRAGMA query_only = 0";
    // Here only updates of the status column are aborted. Such a trigger fires per matching row,
    // so the sweep must find a member to change for the fault to show at all.
    QTest::newRow("status writes refused") << "CREATE TRIGGER no_status BEFORE UPDATE OF status ON members BEGIN "
                                              "SELECT RAISE(ABORT, 'disk I/O error'); END"
                                           << "DROP TRIGGER no_status";
}

void TstMembersScreen::failedSweep_stillShowsTheMembers()
{
    QFETCH(QString, fault);
    QFETCH(QString, mend);

    addMember(1, QStringLiteral("Fine"), QStringLiteral("active"), QStringLiteral("2025-04-01"));
    // Stored as active but past its end date: the row the sweep wants to change. It has to be
    // seeded before the fault is set, since seeding writes as well.
    addMember(2, QStringLiteral("Ended Yesterday"), QStringLiteral("active"), QStringLiteral("2025-03-04"));
    DatabaseHelper::instance().exec(fault);
    // The sweep is a write: it fails, is logged, and the reading goes on.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Status sweep failed: .+")));
    MembersScreen *screen = openScreen();
    QVERIFY(screen);
    QVERIFY(!screen->isLoading());
    QCOMPARE(screen->shownPage(), screen->content());
    QCOMPARE(screen->model()->rowCount(), 2);
    QCOMPARE(screen->chip(Filter::All)->text(), QStringLiteral("All (2)"));
    // As stored: the sweep did not get to expire her.
    QCOMPARE(screen->chip(Filter::Expired)->text(), QStringLiteral("Expired (0)"));
    // Unlike a failed load, a failed sweep is only logged; the user gets no message bar.
    QCOMPARE(MessageBar::forWindow(screen), nullptr);

    DatabaseHelper::instance().exec(mend);
    screen->reload();
    // The sweep runs again on this reload and now succeeds, so nothing from the earlier failure
    // sticks.
    QCOMPARE(screen->chip(Filter::Expired)->text(), QStringLiteral("Expired (1)"));
}

// Registers a member, finds them and abandons a second form using keys for nearly every step, in
// the full application rather than on a bare page stack.
void TstMembersScreen::keyboard_registerFindAndLeave()
{
    addMember(1, QStringLiteral("Existing"), QStringLiteral("active"), QStringLiteral("2025-04-01"));
    m_ui->env().urlOpener().openable = false;
    TravikApp app(&createMainScreen);
    app.resize(1280, 800);
    QVERIFY(WidgetFixture::show(&app));
    // Start-up finishes through the event loop, so the test waits for it; the main navigation is
    // fetched only afterwards.
    QTRY_COMPARE(app.startup()->state(), AppStartup::State::Ready);
    MainNav *nav = app.startup()->mainNav();
    QTest::keyClick(&app, Qt::Key_2, Qt::ControlModifier);
    // Ctrl+2 picks the second entry, which has index 1.
    QCOMPARE(nav->selectedIndex(), 1);
    auto *members = qobject_cast<MembersScreen *>(nav->shownScreen());
    QVERIFY(members);

    // Ctrl+N: the form, with the focus in "Full Name *".
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &app, Qt::Key_N, Qt::ControlModifier);
    auto *form = qobject_cast<AddMemberScreen *>(app.pageStack()->top());
    QVERIFY(form);
    QTRY_VERIFY(form->nameField()->lineEdit()->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Usman Tariq"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0321-7654321"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // CNIC
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // emergency contact
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // the packages
    // Confirms where the Tab presses ended, because the Down and Space that follow depend on
    // starting at the first package card.
    QCOMPARE(QApplication::focusWidget(), form->planPicker()->cards().first());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(form->planName(), QStringLiteral("Quarterly Plan"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);

    // Saved, closed, and the list shows the new member.
    QCOMPARE(app.pageStack()->depth(), 0);
    QCOMPARE(memberCount(), 2);
    const Member added = MemberRepository().getAllMembers().last();
    QCOMPARE(added.fullName, QStringLiteral("Usman Tariq"));
    QCOMPARE(added.rollNo, 2);
    // Three months on from today, 5 March, for the quarterly package.
    QCOMPARE(added.expiresOn, QStringLiteral("2025-06-05"));
    QCOMPARE(members->model()->rowCount(), 2);
    // The two characters around the name, U+2068 and U+2069, isolate its text direction, so a
    // right-to-left name cannot reorder the rest of the sentence.
    QCOMPARE(MessageBar::forWindow(&app)->currentText(),
             QStringLiteral("\u2705 \u2068Usman Tariq\u2069 added! Roll No: 2 \u2014 Rs. 7,000 booked, valid until 05 Jun 2025"));

    // Ctrl+F finds them.
    QTest::keyClick(&app, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(members->searchField()->hasFocus());
    QTest::keyClicks(members->searchField(), QStringLiteral("usman"));
    QCOMPARE(members->model()->rowCount(), 1);

    // Esc leaves a half-typed form without writing.
    QTest::keyClick(members->searchField(), Qt::Key_N, Qt::ControlModifier);
    form = qobject_cast<AddMemberScreen *>(app.pageStack()->top());
    QVERIFY(form);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Half Typed"));
    // Name, phone and package are now filled in, the same three that were enough to save above.
    // Esc therefore leaves a form that could have been saved, and the unchanged count shows that
    // it wrote nothing.
    form->phoneField()->setText(QStringLiteral("03001234567"));
    form->planPicker()->cards().first()->click();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(app.pageStack()->depth(), 0);
    QCOMPARE(memberCount(), 2);
}

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without
// it the meta-object code would be missing at link time.
QTEST_MAIN(TstMembersScreen)
#include "tst_members_screen.moc"

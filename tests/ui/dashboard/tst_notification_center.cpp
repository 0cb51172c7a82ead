// The notification center: the two sections with their 8-member limit and
// "View All", show and hide dismissed, dismiss and restore (the dashboard's
// bell follows), "Dismiss All" and its confirmation, the WhatsApp reminder,
// "View Profile", the keyboard, a failing action and the dialog's place.

#include "dashboard/alert_list_model.h"
#include "dashboard/alert_section_header.h"
#include "dashboard/dashboard_screen.h"
#include "dashboard/notification_bell.h"
#include "dashboard/notification_center_dialog.h"
#include "database/database_helper.h"
#include "kit/app_theme.h"
#include "kit/dialog_frame.h"
#include "kit/empty_state.h"
#include "kit/message_bar.h"
#include "kit/tile_list_view.h"
#include "members/member_profile_screen.h"
#include "members/member_repository.h"
#include "messaging/whatsapp_service.h"
#include "shell/page_stack.h"
#include "support/dashboard_fixture.h"
#include "support/message_texts.h"
#include "support/tile_click.h"
#include "support/widget_fixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <memory>

using namespace DashboardFixture;

namespace {

// The dialog is given this name and the expected reminder text is built from it, so the reminder
// test only passes if the name travels through unchanged.
const QString kGym = QStringLiteral("Iron Temple");

// Takes the names in the order the model's member list has them, so a test can ask whether
// somebody is listed without knowing the row.
QStringList names(const AlertListModel &model)
{
    QStringList result;
    for (const Member &member : model.members())
        result.append(member.fullName);
    return result;
}

// Adds members whose expiry goes one day further back each time. With the default offset, "Due 01"
// expired yesterday and "Due 10" ten days ago, so the highest number is the oldest expiry and is
// expected in row 0.
void addDue(int count, int firstOffset = -1)
{
    for (int i = 0; i < count; ++i)
        addMember(QStringLiteral("Due %1").arg(i + 1, 2, 10, QLatin1Char('0')), firstOffset - i);
}

// The offsets cycle through 1 to 7 days, so no count can push a member out of the "next 7 days"
// section. With 9 members, "Soon 07" gets 7 days and "Soon 08" and "Soon 09" start again at 1 and
// 2.
void addExpiring(int count)
{
    for (int i = 0; i < count; ++i)
        addMember(QStringLiteral("Soon %1").arg(i + 1, 2, 10, QLatin1Char('0')), 1 + i % 7);
}

} // namespace

// Drives the real dialog against a database filled by the fixture. A test adds its members first,
// because the dialog loads them when it opens, then calls openHost() and openCenter(), clicks or
// types, and checks three things: what the dialog shows, what the repository holds and how often
// the reload callback ran. Only the bell test leaves openCenter() out and lets a dashboard open
// the dialog.
class TestNotificationCenter final : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls a static initMain() before it creates the application object, so this is
    // the place for setup that must come earlier than that.
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    // Qt Test runs init() and cleanup() around every data row, not just once per function, so rows
    // never share members or windows.
    void init();
    void cleanup();

    void sectionsShowEightEachUntilViewAll_data();
    void sectionsShowEightEachUntilViewAll();
    void failedFirstLoadThenTryAgainFitsTheLists_data();
    void failedFirstLoadThenTryAgainFitsTheLists();
    void viewAllShowsEveryMemberAndTheDismissed();
    void tilesDescribeTheMembership_data();
    void tilesDescribeTheMembership();
    void dismissAndRestoreMoveTheBell();
    void dismissAllAsksFirst_data();
    void dismissAllAsksFirst();
    void dismissAllIsHiddenWhenOnlyDismissedMembersAreListed();
    void reminderMarksTheMemberOnlyWhenWhatsAppOpened_data();
    void reminderMarksTheMemberOnlyWhenWhatsAppOpened();
    void viewProfileClosesAndReloadsTheDashboardAfterThePage();
    void keyboardWalksTheTilesAndEscWritesNothing();
    void menuListsTheTilesActions();
    void failingActionKeepsTheListsAndSaysWhy();
    void placedByTheWindowsWidth_data();
    void placedByTheWindowsWidth();
    void alertModelKeepsTheModelContract();

private:
    // A page stack in the fixture's window with a plain root to open from.
    QWidget *openHost(const QSize &size = {1280, 800});
    NotificationCenterDialog *openCenter(QWidget *opener);

    // Holds the window and the environment of one test row. It is replaced in init() and released
    // last in cleanup().
    std::unique_ptr<WidgetFixture> m_ui;
    // Set by openHost(), or by the bell test, which builds its own window. cleanup() clears it
    // before the fixture goes, so it never outlives the row.
    PageStack *m_stack = nullptr;
    // Becomes null by itself when the dialog is destroyed, which is how the tests notice that it
    // has closed. It stays null in the bell test, where the dashboard owns the opening.
    QPointer<NotificationCenterDialog> m_center;
    // Counts the calls of the callback given to the dialog, standing in for the dashboard's
    // reload. Zero means that the dialog reported no change.
    int m_reloads = 0;
};

void TestNotificationCenter::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    DatabaseHelper::instance().database();
    // One test object serves all rows, so the count has to start again here or a row would see the
    // calls of the one before.
    m_reloads = 0;
}

void TestNotificationCenter::cleanup()
{
    // The dialog has to go before the fixture whose window it was opened from. A failed check
    // returns early and can leave it open; if it has already closed, the pointer is null and the
    // delete does nothing.
    delete m_center.data();
    m_stack = nullptr;
    m_ui.reset();
}

// Gives back the stack's root page, which the dialog takes as its opener, or null if the window
// did not open. It also sets m_stack, which the profile test needs to look at the page pushed on
// top.
QWidget *TestNotificationCenter::openHost(const QSize &size)
{
    if (m_ui->openWindow(size) == nullptr)
        return nullptr;
    m_stack = m_ui->add(new PageStack);
    auto *root = new QWidget;
    m_stack->setRoot(root);
    return root;
}

// Opens the dialog and waits until it is the active window, because focus and key checks mean
// nothing before that. Returns null if that does not happen in time; m_center is set by then, so
// cleanup() still finds the dialog.
NotificationCenterDialog *TestNotificationCenter::openCenter(QWidget *opener)
{
    auto *center = new NotificationCenterDialog(opener, MemberRepository(), kGym, [this] { ++m_reloads; });
    // Closing then destroys the dialog and turns m_center null. Without this the tests that wait
    // for a null pointer would time out.
    center->setAttribute(Qt::WA_DeleteOnClose);
    m_center = center;
    center->open();
    // The offscreen platform does not activate a new window by itself.
    center->activateWindow();
    if (!QTest::qWaitFor([center] { return QApplication::activeWindow() == center; }))
        return nullptr;
    return center;
}

// One due member makes lists shorter than the failed view, and none leaves the empty state. Both
// would show a panel that kept the height of the failed view.
void TestNotificationCenter::failedFirstLoadThenTryAgainFitsTheLists_data()
{
    QTest::addColumn<int>("due");

    QTest::newRow("one due: shorter than the failed view") << 1;
    QTest::newRow("nothing due") << 0;
}

// Measures a dialog that loads normally, then opens a second one while the table is missing,
// brings the table back and retries. The second panel must end at the height of the first.
void TestNotificationCenter::failedFirstLoadThenTryAgainFitsTheLists()
{
    QFETCH(int, due);

    addDue(due);
    QWidget *host = openHost();
    QVERIFY(host != nullptr);
    // The height a dialog that loaded at once has for the same lists.
    NotificationCenterDialog *fresh = openCenter(host);
    QVERIFY(fresh != nullptr);
    const int fitted = fresh->panel()->height();
    fresh->close();
    // The dialog may be destroyed a little after close(), hence the wait. It must be gone before
    // the next openCenter() points m_center at another dialog.
    QTRY_VERIFY(m_center.isNull());

    // Renaming the table makes the load fail with a real database error and keeps the rows for the
    // retry.
    DatabaseHelper::instance().exec(QStringLiteral("ALTER TABLE members RENAME TO members_away"));
    // Has to be announced before the dialog opens. Qt Test also fails the test if the message
    // never comes, so this checks the logging too.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Error loading notifications: ")));
    NotificationCenterDialog *center = openCenter(host);
    QVERIFY(center != nullptr);
    auto *failed = qobject_cast<EmptyState *>(center->shownPage());
    QVERIFY(failed != nullptr);
    QCOMPARE(failed->title(), QStringLiteral("Notifications could not be loaded"));
    QVERIFY(failed->message().contains(QStringLiteral("no such table: members")));
    // Closable while it has nothing to show.
    QVERIFY(center->closeButton()->isVisible());
    QVERIFY(!center->dismissAllButton()->isVisible());

    // The table must be back before the click, since the button loads again right away.
    DatabaseHelper::instance().exec(QStringLiteral("ALTER TABLE members_away RENAME TO members"));
    QTest::mouseClick(failed->actionButton(), Qt::LeftButton);
    // Checked without waiting: the members are there by the time the click returns.
    QCOMPARE(center->dueMembers().size(), due);
    // With nothing due the page may be an empty state again, so the test compares the object and
    // not just its type.
    QVERIFY(qobject_cast<EmptyState *>(center->shownPage()) != failed);
    // The failed view leaves no gap under the lists.
    QTRY_COMPARE(center->panel()->height(), fitted);
}

void TestNotificationCenter::sectionsShowEightEachUntilViewAll_data()
{
    QTest::addColumn<int>("due");
    QTest::addColumn<int>("expiring");
    QTest::addColumn<int>("dueTiles");
    QTest::addColumn<int>("expiringTiles");
    QTest::addColumn<QString>("viewAll"); // empty: no button

    // The due section is cut from 10 to 8 and the 3 expiring all stay. The button names all 13
    // alerts, not the 2 that are hidden.
    QTest::newRow("10 due, 3 expiring") << 10 << 3 << 8 << 3 << QStringLiteral("View All (13 alerts)");
    // Exactly 8 is still within the limit, so this row guards the boundary: no tile is cut and no
    // button appears.
    QTest::newRow("8 and 8: nothing hidden") << 8 << 8 << 8 << 8 << QString();
    // One section over the limit is enough for the button: 2 + 9 = 11 alerts, with 2 + 8 tiles
    // shown.
    QTest::newRow("expiring over the limit") << 2 << 9 << 2 << 8 << QStringLiteral("View All (11 alerts)");
    QTest::newRow("only due") << 1 << 0 << 1 << 0 << QString();
    QTest::newRow("nothing") << 0 << 0 << 0 << 0 << QString();
}

void TestNotificationCenter::sectionsShowEightEachUntilViewAll()
{
    QFETCH(int, due);
    QFETCH(int, expiring);
    QFETCH(int, dueTiles);
    QFETCH(int, expiringTiles);
    QFETCH(QString, viewAll);

    addDue(due);
    addExpiring(expiring);
    // Neither this member, 20 days ahead, nor the inactive one after it may be listed or counted;
    // otherwise the numbers of every row would be off.
    addMember(QStringLiteral("Later"), 20);
    addMember(QStringLiteral("Gone"), -30, QStringLiteral("inactive"));
    NotificationCenterDialog *center = openCenter(openHost());
    QVERIFY(center != nullptr);

    // Nothing waits for the load here: it has finished by the time the dialog is open and active.
    QVERIFY(!center->isLoading());
    QVERIFY(!center->spinnerBox()->isVisible());
    QCOMPARE(center->dueModel()->rowCount(), dueTiles);
    QCOMPARE(center->expiringModel()->rowCount(), expiringTiles);
    // A section without members hides its header and list altogether, rather than showing a count
    // of 0.
    QCOMPARE(center->dueHeader()->isVisible(), due > 0);
    QCOMPARE(center->dueList()->isVisible(), due > 0);
    QCOMPARE(center->expiringHeader()->isVisible(), expiring > 0);
    // The header counts the whole section, not the tiles: with 10 due it says (10) above 8 tiles.
    if (due > 0)
        QCOMPARE(center->dueHeader()->text(), QStringLiteral("🔴 OVERDUE & EXPIRED (%1)").arg(due));
    if (expiring > 0)
        QCOMPARE(center->expiringHeader()->text(), QStringLiteral("⚠️ EXPIRING IN NEXT 7 DAYS (%1)").arg(expiring));
    QCOMPARE(center->viewAllButton()->isVisible(), !viewAll.isEmpty());
    if (!viewAll.isEmpty())
        QCOMPARE(center->viewAllButton()->text(), viewAll);

    const bool nothing = due + expiring == 0;
    QCOMPARE(center->emptyState()->isVisible(), nothing);
    QCOMPARE(center->emptyState()->title(), QStringLiteral("All memberships up to date!"));
    QCOMPARE(center->emptyState()->message(), QStringLiteral("No pending expiry alerts."));
    QCOMPARE(center->dismissAllButton()->isVisible(), !nothing);
    QCOMPARE(center->showDismissedButton()->text(), QStringLiteral("Show Dismissed"));
    // Oldest expiry first.
    if (due > 1)
        QCOMPARE(center->dueModel()->memberAt(0).fullName, QStringLiteral("Due %1").arg(due, 2, 10, QLatin1Char('0')));
}

void TestNotificationCenter::viewAllShowsEveryMemberAndTheDismissed()
{
    addDue(10);
    addExpiring(3);
    // The last argument stores the member as already dismissed. The header below still says 10, so
    // dismissed members are left out of the count until they are shown.
    addMember(QStringLiteral("Dismissed Due"), -2, QStringLiteral("active"), true);
    NotificationCenterDialog *center = openCenter(openHost());
    QVERIFY(center != nullptr);
    QCOMPARE(center->dueHeader()->text(), QStringLiteral("🔴 OVERDUE & EXPIRED (10)"));
    // The header's text buttons are the small ones.
    QCOMPARE(center->showDismissedButton()->font().pixelSize(), 13);
    QCOMPARE(center->dismissAllButton()->font().pixelSize(), 13);

    // The button does two things at once: it lifts the limit and shows the dismissed, so the 8 due
    // tiles become 10 + 1 = 11.
    QTest::mouseClick(center->viewAllButton(), Qt::LeftButton);
    QVERIFY(center->showsDismissed());
    QCOMPARE(center->dueModel()->rowCount(), 11);
    QVERIFY(names(*center->dueModel()).contains(QStringLiteral("Dismissed Due")));
    QCOMPARE(center->dueHeader()->text(), QStringLiteral("🔴 OVERDUE & EXPIRED (11)"));
    QCOMPARE(center->expiringModel()->rowCount(), 3);
    QCOMPARE(center->showDismissedButton()->text(), QStringLiteral("Hide Dismissed"));
    // Nothing is held back any more, so the button has no use until the limit returns.
    QVERIFY(!center->viewAllButton()->isVisible());

    // Hiding them again brings the limit back.
    QTest::mouseClick(center->showDismissedButton(), Qt::LeftButton);
    QVERIFY(!center->showsDismissed());
    QCOMPARE(center->dueModel()->rowCount(), 8);
    QVERIFY(center->viewAllButton()->isVisible());
    QCOMPARE(m_reloads, 0); // looking changes nothing
}

// An offset of 0 counts as overdue although the text says "today"; 1 to 7 belong to the expiring
// section. The expected line is the tile's subtitle and detail joined by a bullet.
void TestNotificationCenter::tilesDescribeTheMembership_data()
{
    QTest::addColumn<int>("expiryOffset");
    QTest::addColumn<double>("fee");
    QTest::addColumn<bool>("overdue");
    QTest::addColumn<QString>("line");

    // Whole words with the plural right, never a negative count.
    QTest::newRow("ends today") << 0 << 2500.0 << true
                                << QStringLiteral("Expires today • Plan: Basic Monthly • Fee: Rs. 2,500");
    QTest::newRow("yesterday") << -1 << 2500.0 << true
                               << QStringLiteral("Expired 1 day ago • Plan: Basic Monthly • Fee: Rs. 2,500");
    QTest::newRow("12 days ago") << -12 << 6500.0 << true
                                 << QStringLiteral("Expired 12 days ago • Plan: Basic Monthly • Fee: Rs. 6,500");
    QTest::newRow("tomorrow") << 1 << 2500.0 << false
                              << QStringLiteral("Expires in 1 day • Plan: Basic Monthly • Fee: Rs. 2,500");
    QTest::newRow("in 3 days") << 3 << 2500.0 << false
                               << QStringLiteral("Expires in 3 days • Plan: Basic Monthly • Fee: Rs. 2,500");
    // Covers the last day of the window and the rounding of the fee, where 2499.5 becomes 2,500.
    QTest::newRow("in 7 days, fee rounded")
        << 7 << 2499.5 << false << QStringLiteral("Expires in 7 days • Plan: Basic Monthly • Fee: Rs. 2,500");
}

void TestNotificationCenter::tilesDescribeTheMembership()
{
    QFETCH(int, expiryOffset);
    QFETCH(double, fee);
    QFETCH(bool, overdue);
    QFETCH(QString, line);

    Member member = addMember(QStringLiteral("ali raza"), expiryOffset);
    member.monthlyFee = fee;
    member.rollNo = 42;
    // addMember() has already stored the member, so the changed fee and roll number must be
    // written back before the dialog loads.
    MemberRepository().updateMember(member);
    NotificationCenterDialog *center = openCenter(openHost());
    QVERIFY(center != nullptr);

    AlertListModel *model = overdue ? center->dueModel() : center->expiringModel();
    QCOMPARE(model->rowCount(), 1);
    const QModelIndex tile = model->index(0, 0);
    QCOMPARE(tile.data(TileRoles::Title).toString(), QStringLiteral("ali raza"));
    QCOMPARE(tile.data(TileRoles::TitleMeta).toString(), QStringLiteral("#42"));
    // The fee has a line of its own under the rest.
    QCOMPARE(tile.data(TileRoles::Subtitle).toString() + QStringLiteral(" • ") +
                 tile.data(TileRoles::Detail).toString(),
             line);
    // The joined text above would match wherever it was split; this makes sure that the fee is not
    // in the subtitle.
    QVERIFY(!tile.data(TileRoles::Subtitle).toString().contains(QStringLiteral("Fee")));
    QCOMPARE(tile.data(TileRoles::AvatarName).toString(), QStringLiteral("ali raza")); // drawn as "A"
    QCOMPARE(tile.data(TileRoles::AvatarColor).value<QColor>(), overdue ? AppColors::error() : AppColors::amber());
    QCOMPARE(tile.data(TileRoles::SubtitleColor).value<QColor>(), overdue ? AppColors::error() : AppColors::textHint());
    // Collected in order, since the test fixes the order of the actions as well as which ones
    // there are.
    QStringList tips;
    for (const TileAction &action : tile.data(TileRoles::Actions).value<TileActions>())
        tips.append(action.toolTip);
    QCOMPARE(tips, (QStringList{"Dismiss Notification", "Send WhatsApp Reminder", "View Profile"}));
}

// Uses a real dashboard instead of the counting callback, so it covers the whole path from a click
// on a tile through the database to the number on the bell.
void TestNotificationCenter::dismissAndRestoreMoveTheBell()
{
    const Member only = addMember(QStringLiteral("Only Due"), -3);
    // openHost() would put a plain page at the root, and here the root has to be the dashboard
    // itself.
    QVERIFY(m_ui->openWindow({1280, 800}) != nullptr);
    m_stack = m_ui->add(new PageStack);
    auto *dashboard = new DashboardScreen;
    m_stack->setRoot(dashboard);
    QCOMPARE(dashboard->bell()->count(), 1);

    QTest::mouseClick(dashboard->bell(), Qt::LeftButton);
    NotificationCenterDialog *center = dashboard->notificationCenter();
    QVERIFY(center != nullptr);
    center->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), center);
    TileListView *list = center->dueList();
    QVERIFY(TileClick::clickAction(list, 0, AlertListModel::DismissAction));

    QVERIFY(isDismissed(only));
    // Read straight after the click: the bell has to follow while the dialog is still open, not
    // when it closes.
    QCOMPARE(dashboard->bell()->count(), 0);
    QCOMPARE(center->dueModel()->rowCount(), 0);
    QVERIFY(center->emptyState()->isVisible());
    QVERIFY(!center->dismissAllButton()->isVisible());

    // Shown again, faded, with Restore instead of Dismiss.
    QTest::mouseClick(center->showDismissedButton(), Qt::LeftButton);
    QCOMPARE(center->dueModel()->rowCount(), 1);
    const QModelIndex tile = center->dueModel()->index(0, 0);
    QVERIFY(tile.data(AlertListModel::DismissedRole).toBool());
    const TileActions actions = tile.data(TileRoles::Actions).value<TileActions>();
    QCOMPARE(actions.first().id, int(AlertListModel::RestoreAction));
    QCOMPARE(actions.first().toolTip, QStringLiteral("Restore Notification"));
    // A tile is listed, but it is already dismissed, so there is nothing for the button to act on.
    QVERIFY(!center->dismissAllButton()->isVisible());

    QVERIFY(TileClick::clickAction(list, 0, AlertListModel::RestoreAction));
    QVERIFY(!isDismissed(only));
    QCOMPARE(dashboard->bell()->count(), 1);
    // Dismissed members are still being shown, so the tile stays in its row and only its state
    // changes.
    QVERIFY(!center->dueModel()->index(0, 0).data(AlertListModel::DismissedRole).toBool());
    QVERIFY(center->dismissAllButton()->isVisible());
}

// Only the confirm button may dismiss anybody; the other three ways out must all leave the members
// as they were.
void TestNotificationCenter::dismissAllAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("dismissed");

    QTest::newRow("Dismiss All") << QStringLiteral("confirm") << true;
    QTest::newRow("Cancel") << QStringLiteral("cancel") << false;
    QTest::newRow("Esc") << QStringLiteral("escape") << false;
    QTest::newRow("click outside") << QStringLiteral("outside") << false;
}

void TestNotificationCenter::dismissAllAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(bool, dismissed);

    // One more than the limit, so the ninth has no tile. It must be dismissed with the rest, which
    // gives 9 + 2 = 11 members.
    addDue(9);
    addExpiring(2);
    // Has no alert, so "Dismiss All" must not mark this member, whichever way the question is
    // answered.
    const Member later = addMember(QStringLiteral("Later"), 20);
    NotificationCenterDialog *center = openCenter(openHost());
    QVERIFY(center != nullptr);

    QTest::mouseClick(center->dismissAllButton(), Qt::LeftButton);
    // Turns null once the question has been destroyed, which the test waits for after each kind of
    // answer.
    QPointer<DialogFrame> question = center->dismissAllConfirmation();
    QVERIFY(question != nullptr);
    question->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), question.data());
    QCOMPARE(question->title(), QStringLiteral("Dismiss All"));
    QVERIFY(question->findChild<QLabel *>() != nullptr);
    QStringList texts;
    for (const QLabel *label : question->findChildren<QLabel *>())
        texts.append(label->text());
    QVERIFY(texts.contains(QStringLiteral("Are you sure you want to dismiss all active notifications?")));
    auto *confirm = question->findChild<QPushButton *>(QStringLiteral("confirmButton"));
    auto *cancel = question->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    QCOMPARE(confirm->text(), QStringLiteral("Dismiss All"));
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    // The question is as tall as its buttons once the theme has styled them.
    const QRect button(confirm->mapTo(question->panel(), QPoint(0, 0)), confirm->size());
    QTRY_VERIFY2(question->panel()->rect().contains(button),
                 qPrintable(QStringLiteral("button %1,%2 %3x%4 in a panel %5 high")
                                .arg(button.x())
                                .arg(button.y())
                                .arg(button.width())
                                .arg(button.height())
                                .arg(question->panel()->height())));
    QCOMPARE(QApplication::focusWidget(), cancel); // Enter alone never clears the list

    // The last branch clicks at 5,5 of the question itself, near its corner, which stands for a
    // click outside the panel.
    if (answer == QLatin1String("confirm"))
        QTest::mouseClick(confirm, Qt::LeftButton);
    else if (answer == QLatin1String("cancel"))
        QTest::mouseClick(cancel, Qt::LeftButton);
    else if (answer == QLatin1String("escape"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        QTest::mouseClick(question, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(question == nullptr);

    // The center itself stays open either way.
    QVERIFY(m_center != nullptr && m_center->isVisible());
    // Asks the repository for every member, so the count shows what was really stored and not what
    // the dialog displays.
    const QList<Member> all = MemberRepository().getAllMembers();
    int marked = 0;
    for (const Member &member : all)
        marked += isDismissed(member) ? 1 : 0;
    QCOMPARE(marked, dismissed ? 11 : 0);
    QVERIFY(!isDismissed(later));
    // The whole batch causes a single reload, not one for each of the 11 members.
    QCOMPARE(m_reloads, dismissed ? 1 : 0);
    QCOMPARE(center->emptyState()->isVisible(), dismissed);
    QCOMPARE(center->dismissAllButton()->isVisible(), !dismissed);
    // Members are still overdue: the empty list does not call them up to date.
    if (dismissed)
        QCOMPARE(center->emptyState()->title(), QStringLiteral("No new alerts · 11 dismissed"));
}

void TestNotificationCenter::dismissAllIsHiddenWhenOnlyDismissedMembersAreListed()
{
    // One dismissed member in each section, so the title below has to add up both: 1 + 1 = 2.
    addMember(QStringLiteral("Dismissed Due"), -2, QStringLiteral("active"), true);
    addMember(QStringLiteral("Dismissed Soon"), 4, QStringLiteral("active"), true);
    NotificationCenterDialog *center = openCenter(openHost());
    QVERIFY(center != nullptr);
    QVERIFY(center->emptyState()->isVisible());
    QCOMPARE(center->emptyState()->title(), QStringLiteral("No new alerts · 2 dismissed"));

    QTest::mouseClick(center->showDismissedButton(), Qt::LeftButton);
    QCOMPARE(center->dueModel()->rowCount(), 1);
    QCOMPARE(center->expiringModel()->rowCount(), 1);
    QVERIFY(!center->emptyState()->isVisible());
    QVERIFY(!center->dismissAllButton()->isVisible());
}

// Covers both sections, both ways to send and both outcomes. Offset 0 is included because a
// membership ending today is listed with the due members.
void TestNotificationCenter::reminderMarksTheMemberOnlyWhenWhatsAppOpened_data()
{
    QTest::addColumn<int>("expiryOffset");
    QTest::addColumn<bool>("byKeyboard");
    QTest::addColumn<bool>("opens");

    QTest::newRow("overdue, button") << -5 << false << true;
    QTest::newRow("expiring, button") << 3 << false << true;
    QTest::newRow("ends today, W key") << 0 << true << true;
    QTest::newRow("overdue, WhatsApp does not open") << -5 << false << false;
    QTest::newRow("expiring, W key, WhatsApp does not open") << 3 << true << false;
}

void TestNotificationCenter::reminderMarksTheMemberOnlyWhenWhatsAppOpened()
{
    QFETCH(int, expiryOffset);
    QFETCH(bool, byKeyboard);
    QFETCH(bool, opens);

    // Decides whether the fixture's opener accepts a link. It has to be set before the reminder is
    // sent.
    m_ui->env().urlOpener().openable = opens;
    const Member member = addMember(QStringLiteral("Sara Khan"), expiryOffset);
    NotificationCenterDialog *center = openCenter(openHost());
    QVERIFY(center != nullptr);
    TileListView *list = expiryOffset > 0 ? center->expiringList() : center->dueList();
    if (byKeyboard) {
        // The keyboard rows depend on the list having the focus as soon as the dialog opens,
        // without a click.
        QCOMPARE(QApplication::focusWidget(), list);
        // The first key only shows which member the keys act on.
        QTest::keyClick(list, Qt::Key_W);
        QVERIFY(center->isFocusVisible());
        QVERIFY(m_ui->env().urlOpener().opened.isEmpty());
        QTest::keyClick(list, Qt::Key_W);
    } else {
        QVERIFY(TileClick::clickAction(list, 0, AlertListModel::ReminderAction));
    }

    // The request is recorded whether or not it succeeds, while "opened" grows only when the link
    // was taken. That lets the failing rows check the link as well.
    const QList<QUrl> asked = m_ui->env().urlOpener().asked;
    QCOMPARE(asked.size(), 1);
    // The first character of the stored number is replaced by 92, so a number starting with 0300
    // gives a path starting with /92300.
    QCOMPARE(asked.first().path(), QStringLiteral("/92") + member.phone.mid(1));
    const QString text = QUrlQuery(asked.first()).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
    // The expected text comes from the same function the app provides, so this checks the values
    // passed in, such as the fee and the days left, and not the wording.
    QCOMPARE(text, WhatsAppService::feeReminderMessage(kGym, QStringLiteral("Sara Khan"), member.rollNoDisplay(),
                                                       2500.0, expiryOffset));
    QCOMPARE(m_ui->env().urlOpener().opened.size(), opens ? 1 : 0);
    // Marked only once WhatsApp took the link; otherwise a red bar says so.
    QCOMPARE(isReminded(member), opens);
    QCOMPARE(messageTexts(center), opens
                                       ? QStringList()
                                       : QStringList{QStringLiteral("error: Could not open WhatsApp for Sara Khan (") +
                                                     member.phone + QStringLiteral(") — the reminder was not sent.")});
    // A reminder never calls the callback, not even when it marks the member.
    QCOMPARE(m_reloads, 0);
    QVERIFY(center->isVisible());
    // The tile keeps its reminder button for another try.
    QStringList tips;
    for (const TileAction &action : list->model()->index(0, 0).data(TileRoles::Actions).value<TileActions>())
        tips.append(action.toolTip);
    QVERIFY(tips.contains(QStringLiteral("Send WhatsApp Reminder")));
}

// The dialog closes at once, but the reload is held back until the profile page is popped, so it
// comes after anything done on that page.
void TestNotificationCenter::viewProfileClosesAndReloadsTheDashboardAfterThePage()
{
    const Member member = addMember(QStringLiteral("Sara Khan"), -5);
    QWidget *host = openHost();
    NotificationCenterDialog *center = openCenter(host);
    QVERIFY(center != nullptr);
    TileListView *list = center->dueList();
    QVERIFY(TileClick::clickAction(list, 0, AlertListModel::ProfileAction));

    QTRY_VERIFY(m_center == nullptr);
    // The depth counts the pages above the root, so 1 means that just the profile was pushed.
    QCOMPARE(m_stack->depth(), 1);
    auto *profile = qobject_cast<MemberProfileScreen *>(m_stack->top());
    QVERIFY(profile != nullptr);
    QCOMPARE(profile->memberId(), *member.id);
    QCOMPARE(m_reloads, 0);
    QVERIFY(m_stack->pop());
    QCOMPARE(m_reloads, 1);
}

// The three due members are listed as "Due 03", "Due 02", "Due 01", oldest first. The row checks
// below follow from that order.
void TestNotificationCenter::keyboardWalksTheTilesAndEscWritesNothing()
{
    addDue(3);
    addExpiring(2);
    NotificationCenterDialog *center = openCenter(openHost());
    QVERIFY(center != nullptr);

    // The first tile has the focus, outlined from the first key on; arrows
    // walk the section, Tab the dialog.
    TileListView *due = center->dueList();
    QCOMPARE(QApplication::focusWidget(), due);
    QCOMPARE(due->currentIndex().row(), 0);
    QVERIFY(!center->isFocusVisible());
    // The first key only makes the outline visible and leaves the row at 0; the second press moves
    // to row 1.
    QTest::keyClick(due, Qt::Key_Down);
    QVERIFY(center->isFocusVisible());
    QCOMPARE(due->currentIndex().row(), 0);
    QTest::keyClick(due, Qt::Key_Down);
    QCOMPARE(due->currentIndex().row(), 1);
    // Tab leaves the list instead of going to the next tile, so each section is a single stop in
    // the Tab order.
    QTest::keyClick(due, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), center->expiringList());
    // Past the last list the Tab order comes round to the header.
    QTest::keyClick(center->expiringList(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), center->showDismissedButton());
    QTest::keyClick(center->showDismissedButton(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), center->expiringList());
    // Two steps back from the last list lead through the due list to the close button, which
    // therefore sits just before the tiles.
    QTest::keyClick(center->expiringList(), Qt::Key_Backtab);
    QTest::keyClick(due, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), center->closeButton());
    QCOMPARE(center->closeButton()->toolTip(), QStringLiteral("Close"));
    QCOMPARE(center->closeButton()->accessibleName(), QStringLiteral("Close"));

    // D dismisses the current member; the next one takes its place.
    due->setFocus();
    // Row 1 is still current from the arrow keys, although the focus has left and come back. The
    // name, "Due 02", must be read before the key removes the row.
    const QString second = center->dueModel()->memberAt(1).fullName;
    // One press is enough here, because the outline is already visible from the earlier keys.
    QTest::keyClick(due, Qt::Key_D);
    QCOMPARE(m_reloads, 1);
    QCOMPARE(center->dueModel()->rowCount(), 2);
    QVERIFY(!names(*center->dueModel()).contains(second));
    // The row number stays the same, but it now holds "Due 01", which was in row 2.
    QCOMPARE(due->currentIndex().row(), 1);
    QCOMPARE(QApplication::focusWidget(), due);

    // Esc closes without another write.
    QTest::keyClick(due, Qt::Key_Escape);
    QTRY_VERIFY(m_center == nullptr);
    QCOMPARE(m_reloads, 1);
    // With false the dismissed member is left out, so 3 - 1 = 2 shows that Esc dismissed nobody
    // else.
    QCOMPARE(MemberRepository().getDueMembers(false).size(), 2);
}

// The menu must offer the same actions in the same order as the tile's buttons, and triggering one
// must have the same effect as its button.
void TestNotificationCenter::menuListsTheTilesActions()
{
    const Member member = addMember(QStringLiteral("Sara Khan"), -5);
    NotificationCenterDialog *center = openCenter(openHost());
    QVERIFY(center != nullptr);
    TileListView *due = center->dueList();
    // Shift+F10 opens the menu as the very first key, unlike W, which needs one press to show the
    // outline.
    QTest::keyClick(due, Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = due->findChild<QMenu *>();
    QVERIFY(menu != nullptr);
    QTRY_VERIFY(menu->isVisible());
    QStringList items;
    for (const QAction *action : menu->actions())
        items.append(action->text());
    QCOMPARE(items, (QStringList{"Dismiss Notification", "Send WhatsApp Reminder", "View Profile"}));

    menu->actions().at(0)->trigger();
    QVERIFY(isDismissed(member));
    QCOMPARE(m_reloads, 1);
}

void TestNotificationCenter::failingActionKeepsTheListsAndSaysWhy()
{
    addDue(2);
    NotificationCenterDialog *center = openCenter(openHost());
    QVERIFY(center != nullptr);
    // Done after the dialog has opened, so the lists are already loaded and it is the dismissal
    // that fails.
    DatabaseHelper::instance().exec(QStringLiteral("ALTER TABLE members RENAME TO members_gone"));

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Error dismissing notification: .+")));
    TileListView *list = center->dueList();
    QVERIFY(TileClick::clickAction(list, 0, AlertListModel::DismissAction));
    // Both tiles stay and nothing is reloaded, so the lists never claim a change that was not
    // stored.
    QCOMPARE(center->dueModel()->rowCount(), 2);
    QCOMPARE(m_reloads, 0);
    // The error appears in the bar of the main window, not in one belonging to the dialog.
    MessageBar *bar = MessageBar::forWindow(m_ui->window());
    QVERIFY(bar != nullptr);
    QTRY_VERIFY(bar->isShowing());
    QCOMPARE(bar->currentKind(), MessageBar::Kind::Error);
    QVERIFY(!bar->currentText().isEmpty());
}

// Above 700 the panel is 600 wide and centred: (1280 - 600) / 2 = 340, and for 701 it is 50 after
// rounding down. At 700 and below it keeps 16 at each side: 700 - 32 = 668. The height leaves 40
// above and below: 800 - 80 = 720.
void TestNotificationCenter::placedByTheWindowsWidth_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("panel");

    QTest::newRow("wide") << QSize(1280, 800) << QRect(340, 40, 600, 720);
    QTest::newRow("just over 700") << QSize(701, 900) << QRect(50, 40, 600, 820);
    QTest::newRow("700") << QSize(700, 900) << QRect(16, 40, 668, 820);
    QTest::newRow("narrow") << QSize(480, 800) << QRect(16, 40, 448, 720);
}

void TestNotificationCenter::placedByTheWindowsWidth()
{
    QFETCH(QSize, window);
    QFETCH(QRect, panel);

    // The panel fits its height to the lists, so there must be enough tiles to fill all the height
    // the window allows.
    addDue(10);
    addExpiring(5);
    NotificationCenterDialog *center = openCenter(openHost(window));
    QVERIFY(center != nullptr);
    QTRY_COMPARE(center->panel()->geometry(), panel);
    QCOMPARE(center->panel()->radius(), 16);
}

// Tests the model alone, without a window. setMembers() lists what it is given, including a
// dismissed member, so leaving those out is up to the caller.
void TestNotificationCenter::alertModelKeepsTheModelContract()
{
    AlertListModel model(AlertListModel::Kind::Expiring);
    // Attached before the first change, so it sees the model go from empty to filled and back. In
    // this mode a broken rule is reported as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const Member soon = addMember(QStringLiteral("Soon"), 2);
    const Member dismissed = addMember(QStringLiteral("Dismissed"), 3, QStringLiteral("active"), true);
    model.setMembers({soon, dismissed});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0, 0).data(AlertListModel::MemberIdRole).toLongLong(), *soon.id);
    QVERIFY(model.index(1, 0).data(AlertListModel::DismissedRole).toBool());
    // One past the last row must give an invalid index, not a tile without a member.
    QVERIFY(!model.index(2, 0).isValid());
    model.setMembers({});
    QCOMPARE(model.rowCount(), 0);
}

// The class is declared in a .cpp file, so the generated moc code has to be included below it or
// the Q_OBJECT parts would not link.
QTEST_MAIN(TestNotificationCenter)
#include "tst_notification_center.moc"

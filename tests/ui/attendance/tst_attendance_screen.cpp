// The attendance screen as the front desk uses it: taps, the roll field
// (typed or scanned), Mark All Present, the day's counts, the date, the
// keys, empty and failed states. Today is 2025-03-05 10:00 (TestEnv).

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>

#include "attendance/attendance_date_bar.h"
#include "attendance/attendance_log_model.h"
#include "attendance/attendance_screen.h"
#include "attendance/member_attendance_model.h"
#include "attendance/roll_number_field.h"
#include "backup/auto_backup_service.h"
#include "database/database_helper.h"
#include "database/scoped_connection.h"
#include "database/sql.h"
#include "kit/calendar_grid.h"
#include "kit/confirm_dialog.h"
#include "kit/date_picker.h"
#include "kit/empty_state.h"
#include "kit/message_bar.h"
#include "kit/text_field.h"
#include "kit/tile_list_view.h"
#include "members/collect_fee_form.h"
#include "members/member_repository.h"
#include "members/quick_collect_sheet.h"
#include "navigation/main_screens.h"
#include "printing/card_data.h"
#include "shell/app_startup.h"
#include "shell/main_nav.h"
#include "shell/page_stack.h"
#include "shell/travik_app.h"
#include "support/date_picker_driver.h"
#include "support/seed.h"
#include "support/tile_click.h"
#include "support/widget_fixture.h"
#include "utils/clock.h"
#include "utils/database_error.h"

using State = MemberAttendanceModel::State;
using Counts = AttendanceCounts::Counts;

namespace {

// Written in the same text form as the attendance table's date column, so it can be bound straight
// into SQL and compared there. It stays fixed while a test moves the Clock: after midnight a test
// has to pass its own date to visitOf().
const QString kToday = QStringLiteral("2025-03-05");

// Seeding by raw SQL, reading back and breaking tables on purpose all go through this one shared
// instance, which init() has opened before a test body runs.
DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// The expiry follows from the status: "active" pays until 2025-04-01, anything else lapsed on
// 2025-03-01, four days before today. An "inactive" member made here has therefore expired as
// well, which decides the refusal text he gets. Roll numbers are not checked for duplicates, and
// some tests rely on that.
qint64 addMember(int roll, const QString &name, const QString &status = QStringLiteral("active"))
{
    return Seed::member()
        .roll(roll)
        .named(name)
        .phone(Seed::phoneFor(QStringLiteral("0345"), roll))
        .expires(status == QLatin1String("active") ? QStringLiteral("2025-04-01") : QStringLiteral("2025-03-01"))
        .status(status)
        .addId();
}

// Leaving out the last argument, or passing an empty one, seeds a visit that is still open.
// scan_outcomes() leans on this when it splits a time such as "07:10" that has no second half.
void addVisit(qint64 member, const QString &date, const QString &in, const QString &out = {})
{
    Seed::VisitSeed visit = Seed::visit(member).on(date).in(in);
    if (!out.isEmpty())
        visit.out(out);
    visit.add();
}

// "in", "in-out" or "" for no record, with the times: "10:00", "10:00-11:05".
QString visitOf(qint64 member, const QString &date = kToday)
{
    // Filters on member and day together, so a visit written to another date reads as no record
    // here. Only the first row is looked at; a surplus row shows up in visitCount() instead.
    const Rows rows =
        readMaps(db().exec(QStringLiteral("SELECT checked_in_at, checked_out_at FROM attendance WHERE member_id = ? "
                                          "AND date = ?"),
                           {member, date}));
    if (rows.isEmpty())
        return {};
    const QString in = rows.first().value(QStringLiteral("checked_in_at")).toString();
    const QVariant out = rows.first().value(QStringLiteral("checked_out_at"));
    // An open visit is told by NULL in checked_out_at, not by empty text. With 10:00 and NULL the
    // result is "10:00"; with 10:00 and 11:05 it is "10:00-11:05".
    return out.isNull() ? in : in + QLatin1Char('-') + out.toString();
}

// Counts the rows of every member and every day. Next to visitOf() it catches a record that landed
// on the wrong member or the wrong date.
int visitCount()
{
    return readMaps(db().exec(QStringLiteral("SELECT member_id FROM attendance"))).size();
}

QString barText(QWidget *widget)
{
    // A window without a bar gives empty text rather than a crash, so comparing with an empty
    // string passes both when no bar exists and when the bar has no text. The refusal rows of
    // scan_outcomes() depend on that.
    const MessageBar *bar = MessageBar::forWindow(widget);
    return bar != nullptr ? bar->currentText() : QString();
}

// The newest message, shown or waiting its turn.
QString lastBarText(QWidget *widget)
{
    const MessageBar *bar = MessageBar::forWindow(widget);
    if (bar == nullptr)
        return {};
    return bar->pendingTexts().isEmpty() ? bar->currentText() : bar->pendingTexts().last();
}

MessageBar::Kind barKind(QWidget *widget)
{
    const MessageBar *bar = MessageBar::forWindow(widget);
    // Falls back to Info, a kind no test here expects, so a check for Success or Error fails
    // plainly when there is no bar.
    return bar != nullptr ? bar->currentKind() : MessageBar::Kind::Info;
}

// The question open over the window, or nullptr.
ConfirmDialog *openQuestion(QWidget *window)
{
    // Looks through all descendants of the window and skips hidden dialogs: a question that was
    // answered may still exist as a child for a moment and must not count as open.
    const QList<ConfirmDialog *> dialogs = window->findChildren<ConfirmDialog *>();
    for (ConfirmDialog *dialog : dialogs) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// Each private slot is one test, run once per row when it has a matching _data slot, with init()
// and cleanup() around every run. A test seeds rows first, then opens the screen, drives it with
// real clicks and keys, and compares three things: the rows in the database, the models, and the
// messages. Seeding comes first because the screen loads when it opens; rows written behind its
// back later need a reload, or an action that causes one.
class TstAttendanceScreen final : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this static hook before it constructs the application object, so it is the
    // place for settings that must be in force by then.
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void tap_cyclesInOutRemovedAndInAgain();
    void tap_onAPastDayRecordsThatDayAtTodaysClock();
    void counts_memberExpiredAfterCheckingIn();
    void markAll_withASearchTypedChecksInEveryActiveMember();
    void markAll_onlyForToday();
    void frozen_refusedFromTheListAndLeftOutOfMarkAll();
    void markAll_waitsForAnotherWindowWithoutFreezing();

    void roll_knownNumberTapsThatMember_data();
    void roll_knownNumberTapsThatMember();
    void roll_unknownTextsWriteNothing_data();
    void roll_unknownTextsWriteNothing();
    void roll_inactiveExpiredOrSharedNumbersWriteNothing();
    void roll_repeatedScansNeverRemoveAVisit();
    void scan_cardCodesCheckTheMemberIn_data();
    void scan_cardCodesCheckTheMemberIn();
    void roll_twentyMembersInARowTakeTwentyEntries();
    void scan_outcomes_data();
    void scan_outcomes();
    void scan_memberRenewedElsewhereChecksIn();
    void scan_collectFeeThenChecksIn();
    void shown_reloadsOnlyAfterAnotherScreenWrote();
    void tap_followingTheDayWithAChangedList();
    void tap_finishedVisitIsRemovedOnlyWhenConfirmed();
    void midnight_openVisitIsClosedByTheNextScan();
    void markAll_asksAndReports();
    void focus_escInSearchAndAfterSheets();

    void focus_rollFieldWhenShownThroughTheShell();
    void keys_pageUpDownEnterAndCtrlF();
    void datePicker_offersTheRangeAndKeepsTheFocus();
    void pastMidnight_followsTheNewDay_data();
    void pastMidnight_followsTheNewDay();
    void pastMidnight_keepsAPastDay();

    void emptyTexts_data();
    void emptyTexts();
    void failures_keepTheListsAndShowARedBar();
    void failedFirstLoad_offersARetry();
    void models_passTheModelTester();

private:
    // Returns nullptr when the window does not come up, so callers wrap it in QVERIFY and stop
    // there. It also sets m_screen, which enterRoll() and the tests use from then on.
    AttendanceScreen *openScreen();
    void enterRoll(const QString &text);

    // The fixture is the base the others stand on, so cleanup() lets it go last. m_app is filled
    // only by the tests that go through the whole shell; the others put a bare screen into the
    // fixture's window.
    std::unique_ptr<WidgetFixture> m_ui;
    std::unique_ptr<TravikApp> m_app;
    // Does not own the screen: its parent, the page stack, does. Null until openScreen() has run,
    // and in the tests that use m_app, which keep a local pointer instead.
    AttendanceScreen *m_screen = nullptr;
};

void TstAttendanceScreen::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    // The return value is dropped; the call is made for its effect, after the fixture exists and
    // before any test seeds a row.
    db().database();
}

void TstAttendanceScreen::cleanup()
{
    // The order matters. The pointer is cleared before the widgets behind it go, the shell is
    // destroyed while the fixture still stands, the backup service is stopped once no shell is
    // left, and the fixture is released last.
    m_screen = nullptr;
    m_app.reset();
    AutoBackupService::instance().stop();
    m_ui.reset();
}

AttendanceScreen *TstAttendanceScreen::openScreen()
{
    // Fails early with nullptr, before any screen is built, so that no test works with a widget
    // that has no window.
    if (m_ui->openWindow(QSize(1280, 800)) == nullptr)
        return nullptr;
    auto *stack = m_ui->add(new PageStack);
    // Inside its window from the start, as the shell creates it.
    m_screen = new AttendanceScreen(stack);
    stack->setRoot(m_screen);
    // Simulated clicks and the isVisible() checks need a window that is really on screen, so the
    // screen is handed out only once exposed. A timeout turns into nullptr.
    return QTest::qWaitForWindowExposed(m_screen) ? m_screen : nullptr;
}

void TstAttendanceScreen::enterRoll(const QString &text)
{
    // Qt Test types Latin-1 only; other text arrives as a paste would.
    const bool latin1 = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
    // "#0007" goes in as key presses. A character such as U+0667 is not below 0x100 and is
    // inserted in one piece. Both ways end with the same Return key below, sent to the field
    // itself whatever has the focus, so tests check the focus separately.
    if (latin1)
        QTest::keyClicks(m_screen->rollField(), text);
    else
        m_screen->rollField()->insert(text);
    QTest::keyClick(m_screen->rollField(), Qt::Key_Return);
}

// Walks one member through the whole cycle of taps: no record, in, out, removed after a question,
// in again. At each stop the database row, the tile's state and the message have to agree, since a
// tap changes all three.
void TstAttendanceScreen::tap_cyclesInOutRemovedAndInAgain()
{
    const qint64 ali = addMember(3, QStringLiteral("Ali Khan"));
    QVERIFY(openScreen());
    MemberAttendanceModel *model = m_screen->memberModel();
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->stateAt(0), State::Absent);
    // shownPage() is compared by pointer: with one active member the list itself must show, not
    // its empty state.
    QCOMPARE(m_screen->shownPage(), m_screen->memberList());

    TileClick::clickTile(m_screen->memberList(), 0);
    // Read without waiting: a tap writes its row before the click returns. The exact minute can be
    // expected because the Clock moves only when the test tells it to.
    QCOMPARE(visitOf(ali), QStringLiteral("10:00"));
    QCOMPARE(model->stateAt(0), State::In);
    QCOMPARE(model->index(0).data(TileRoles::Detail).toString(), QStringLiteral("🕐 In at 10:00"));
    // U+2068 and U+2069 are Unicode's first strong isolate and its end mark. They keep a name
    // written right to left from reordering the words around it, so the expected texts must
    // contain them too.
    QCOMPARE(barText(m_screen), QStringLiteral("✅ \u2068Ali Khan\u2069 checked in"));
    QCOMPARE(barKind(m_screen), MessageBar::Kind::Success);
    QCOMPARE(m_screen->logModel()->rowCount(), 1);
    // A tap's message is a short one.
    QTRY_VERIFY_WITH_TIMEOUT(!MessageBar::forWindow(m_screen)->isShowing(), 1600);

    // 65 minutes after 10:00 is 11:05, which gives the "1h 5m" expected in both the tile and the
    // log. The amount crosses an hour so that hours and minutes are both put to the test.
    Clock::advance(65 * 60 * 1000);
    TileClick::clickTile(m_screen->memberList(), 0);
    QCOMPARE(visitOf(ali), QStringLiteral("10:00-11:05"));
    QCOMPARE(model->stateAt(0), State::Out);
    QCOMPARE(model->index(0).data(TileRoles::Detail).toString(), QStringLiteral("✅ 10:00 → 11:05  (1h 5m)"));
    QCOMPARE(barText(m_screen), QStringLiteral("🚪 \u2068Ali Khan\u2069 checked out"));
    const QModelIndex session = m_screen->logModel()->index(0);
    // The log pads the roll number to four digits, so 3 becomes "#0003".
    QCOMPARE(session.data(TileRoles::TitleMeta).toString(), QStringLiteral("#0003"));
    QCOMPARE(session.data(TileRoles::TrailingText).toString(), QStringLiteral("1h 5m"));
    const TilePills pills = session.data(TileRoles::Pills).value<TilePills>();
    QCOMPARE(pills.size(), 2);
    QCOMPARE(pills.at(0).text, QStringLiteral("In: 10:00"));
    QCOMPARE(pills.at(1).text, QStringLiteral("Out: 11:05"));

    // The third tap would delete a finished visit, so it only opens a question. The row goes when
    // the confirm button is clicked.
    TileClick::clickTile(m_screen->memberList(), 0);
    ConfirmDialog *question = openQuestion(m_ui->window());
    QVERIFY(question);
    QCOMPARE(question->message(), QStringLiteral("Remove today's visit of \u2068Ali Khan\u2069 (10:00 → 11:05)?"));
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
    QCOMPARE(visitOf(ali), QString());
    QCOMPARE(model->stateAt(0), State::Absent);
    QCOMPARE(barText(m_screen), QStringLiteral("↩️ \u2068Ali Khan\u2069 record removed"));
    QCOMPARE(m_screen->logModel()->rowCount(), 0);

    // The removed visit leaves nothing behind, so this tap starts from nothing. The Clock still
    // stands at 11:05, which becomes the new check-in time.
    TileClick::clickTile(m_screen->memberList(), 0);
    QCOMPARE(visitOf(ali), QStringLiteral("11:05"));
    QCOMPARE(barText(m_screen), QStringLiteral("✅ \u2068Ali Khan\u2069 checked in"));
}

// The date of a record comes from the selected day, its time from the clock: a tap on 4 March made
// at 10:00 on 5 March is stored as 2025-03-04, 10:00. The second comparison shows that today got
// no row.
void TstAttendanceScreen::tap_onAPastDayRecordsThatDayAtTodaysClock()
{
    const qint64 ali = addMember(3, QStringLiteral("Ali Khan"));
    QVERIFY(openScreen());
    m_screen->setSelectedDay(QDate(2025, 3, 4));
    TileClick::clickTile(m_screen->memberList(), 0);
    QCOMPARE(visitOf(ali, QStringLiteral("2025-03-04")), QStringLiteral("10:00"));
    QCOMPARE(visitOf(ali), QString());
}

// Counts lists in, out, absent and total, in that order. Members 1 and 4 are in and member 2 is
// out, so there are three records; the total covers the three active members only. Absent is then
// 3 - 3 = 0, although member 3 has not come, because the expired member's visit uses up a place.
void TstAttendanceScreen::counts_memberExpiredAfterCheckingIn()
{
    const qint64 in = addMember(1, QStringLiteral("In"));
    const qint64 out = addMember(2, QStringLiteral("Out"));
    addMember(3, QStringLiteral("Absent"));
    const qint64 expired = addMember(4, QStringLiteral("Expired since"), QStringLiteral("expired"));
    addVisit(in, kToday, QStringLiteral("08:00"));
    addVisit(out, kToday, QStringLiteral("07:00"), QStringLiteral("08:30"));
    addVisit(expired, kToday, QStringLiteral("06:00"));
    addVisit(in, QStringLiteral("2025-03-04"), QStringLiteral("09:00")); // another day counts nowhere
    QVERIFY(openScreen());

    // Absent is Total minus every record of the day, the expired member's included.
    QCOMPARE(m_screen->counts(), (Counts{2, 1, 0, 3}));
    QCOMPARE(m_screen->memberModel()->rowCount(), 3);
    QCOMPARE(m_screen->logModel()->rowCount(), 3);
    // The expired member is missing from the member list but present in the log, which is about
    // visits. His check-in at 06:00 is the earliest of the three and stands first.
    QCOMPARE(m_screen->logModel()->index(0).data(TileRoles::Title).toString(), QStringLiteral("Expired since"));

    // More records than active members never gives a negative count.
    const qint64 inactive = addMember(5, QStringLiteral("Inactive"), QStringLiteral("inactive"));
    // A fourth record against three active members would make absent 3 - 4 = -1; the expected
    // value is 0. The visit is finished, so out rises from 1 to 2.
    addVisit(inactive, kToday, QStringLiteral("06:30"), QStringLiteral("07:00"));
    // The visit was written straight to the database, so the screen has to be told to read again.
    m_screen->reload();
    QCOMPARE(m_screen->counts(), (Counts{2, 2, 0, 3}));

    // The counts ignore the search.
    QTest::keyClicks(m_screen->searchField(), QStringLiteral("Absent"));
    // The search narrows the member model alone. The figures below must stay those of the whole
    // day, both on the screen and in the bar that displays them.
    QCOMPARE(m_screen->memberModel()->rowCount(), 1);
    QCOMPARE(m_screen->counts(), (Counts{2, 2, 0, 3}));
    QCOMPARE(m_screen->countsBar()->counts(), (Counts{2, 2, 0, 3}));
}

// The search only filters what is displayed. Mark All Present must work on all active members,
// leave existing visits with their times, and pass over the expired one.
void TstAttendanceScreen::markAll_withASearchTypedChecksInEveryActiveMember()
{
    const qint64 in = addMember(1, QStringLiteral("Already In"));
    const qint64 out = addMember(2, QStringLiteral("Already Out"));
    const qint64 ali = addMember(3, QStringLiteral("Ali"));
    const qint64 sara = addMember(4, QStringLiteral("Sara"));
    const qint64 expired = addMember(5, QStringLiteral("Expired"), QStringLiteral("expired"));
    addVisit(in, kToday, QStringLiteral("08:00"));
    addVisit(out, kToday, QStringLiteral("07:00"), QStringLiteral("08:30"));
    QVERIFY(openScreen());
    // "ali" matches Ali but neither "Already In" nor "Already Out", so one row stays visible while
    // four members are active. Were the visible rows taken as the work list, Sara would be left
    // out.
    QTest::keyClicks(m_screen->searchField(), QStringLiteral("ali"));
    QCOMPARE(m_screen->memberModel()->rowCount(), 1);

    QVERIFY(m_screen->markAllButton()->isVisible());
    QCOMPARE(m_screen->markAllButton()->toolTip(), QStringLiteral("Mark All Present"));
    QTest::mouseClick(m_screen->markAllButton(), Qt::LeftButton);
    ConfirmDialog *question = openQuestion(m_ui->window());
    QVERIFY(question);
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
    // Confirming only starts the work, which ends later through the event loop. The rows must not
    // be read before isMarkingAll() has turned false.
    QTRY_VERIFY(!m_screen->isMarkingAll());

    QCOMPARE(visitOf(in), QStringLiteral("08:00"));
    QCOMPARE(visitOf(out), QStringLiteral("07:00-08:30"));
    QCOMPARE(visitOf(ali), QStringLiteral("10:00"));
    QCOMPARE(visitOf(sara), QStringLiteral("10:00"));
    QCOMPARE(visitOf(expired), QString());
    // One member was in already and two were added, which makes 3 in; one was out; all 4 active
    // members have a record, so none is absent.
    QCOMPARE(m_screen->counts(), (Counts{3, 1, 0, 4}));
    // The reload after marking must not drop what the user typed, nor the filter that goes with
    // it.
    QCOMPARE(m_screen->searchField()->text(), QStringLiteral("ali"));
    QCOMPARE(m_screen->memberModel()->rowCount(), 1);
}

// A freeze is separate from the status: the member stays active and listed, yet neither a tap nor
// Mark All Present may check him in during the frozen days.
void TstAttendanceScreen::frozen_refusedFromTheListAndLeftOutOfMarkAll()
{
    const qint64 frozen = addMember(1, QStringLiteral("Away"));
    const qint64 ali = addMember(2, QStringLiteral("Ali"));
    // The freeze runs from 1 to 9 March, so today lies inside it. It is set by SQL because
    // addMember() has no argument for it, and before the screen opens so that the first load sees
    // it.
    db().exec(QStringLiteral("UPDATE members SET frozen_from = '2025-03-01', frozen_until = '2025-03-09', "
                             "freeze_reason = 'Travel' WHERE id = ?"),
              {frozen});
    QVERIFY(openScreen());
    QCOMPARE(m_screen->memberModel()->rowCount(), 2);

    // The tiles stand in order of roll number, so tile 0 is roll 1, the frozen member, although
    // "Ali" comes before "Away" by name.
    TileClick::clickTile(m_screen->memberList(), 0);
    QCOMPARE(visitOf(frozen), QString());
    QVERIFY(m_screen->refusalBox()->isVisible());
    QCOMPARE(m_screen->refusalLabel()->text(), QStringLiteral("Away — membership frozen until 09 Mar 2025"));

    QTest::mouseClick(m_screen->markAllButton(), Qt::LeftButton);
    ConfirmDialog *question = openQuestion(m_ui->window());
    QVERIFY(question);
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_screen->isMarkingAll());
    QCOMPARE(visitOf(frozen), QString());
    QCOMPARE(visitOf(ali), QStringLiteral("10:00"));
}

void TstAttendanceScreen::markAll_onlyForToday()
{
    addMember(1, QStringLiteral("Ali"));
    QVERIFY(openScreen());
    m_screen->setSelectedDay(QDate(2025, 3, 4));
    QVERIFY(!m_screen->markAllButton()->isVisible());
    // Called directly, since a hidden button cannot be clicked. The method has to refuse a past
    // day by itself; hiding the button alone would leave other callers free to fill that day.
    m_screen->markAllPresent();
    QCOMPARE(visitCount(), 0);
    m_screen->setSelectedDay(QDate(2025, 3, 5));
    QVERIFY(m_screen->markAllButton()->isVisible());
}

// Two semaphores fix the order between this thread and the one that plays the other window:
// "holding" says the lock is taken, "release" says it may be given up. In between, the screen must
// stay responsive, say that it waits, and write nothing.
void TstAttendanceScreen::markAll_waitsForAnotherWindowWithoutFreezing()
{
    const qint64 ali = addMember(1, QStringLiteral("Ali"));
    const qint64 sara = addMember(2, QStringLiteral("Sara"));
    QVERIFY(openScreen());

    // Another window holds the database until told to let go.
    QSemaphore holding;
    QSemaphore release;
    QString otherError;
    const QString path = DatabaseHelper::getDbPath();
    // The lambda takes its locals by reference, so they must outlive the thread. The connection is
    // created and closed inside the thread's own function.
    std::unique_ptr<QThread> other(QThread::create([&] {
        try {
            const ScopedConnection window(path, ScopedConnection::Mode::ReadWrite);
            // In SQLite, BEGIN IMMEDIATE takes the write lock at once. A plain BEGIN would wait
            // until the first write and leave a gap in which the screen could get in first.
            window.exec(QStringLiteral("BEGIN IMMEDIATE")).finish();
            // Sets the value to itself: a real write inside the transaction that changes no
            // setting.
            window.exec(QStringLiteral("UPDATE settings SET value = value WHERE key = 'gym_name'")).finish();
            // Given only after the lock is held, so the test thread cannot start marking too
            // early.
            holding.release();
            // Waits ten seconds at most, so a test that stops halfway does not leave the database
            // locked for good.
            release.tryAcquire(1, 10000);
            window.exec(QStringLiteral("COMMIT")).finish();
        } catch (const DatabaseError &error) {
            // The error text is stored before the semaphore is released, so the thread woken by it
            // sees the text. Without the release here, a failure before the lock was taken would
            // leave the test blocked in acquire() forever.
            otherError = error.message();
            holding.release();
        }
    }));
    other->start();
    holding.acquire();
    QVERIFY2(otherError.isEmpty(), qPrintable(otherError));

    // The click returns while the lock is still held: the window is free.
    m_screen->markAllPresent();
    // markAllPresent() called directly asks nothing and starts right away; the question belongs to
    // the button. The work is pending now, with progress shown and the button disabled.
    QVERIFY(m_screen->isMarkingAll());
    QVERIFY(m_screen->markAllProgress()->isVisible());
    QVERIFY(!m_screen->markAllButton()->isEnabled());
    QTRY_COMPARE(m_screen->markAllLabel()->text(),
                 QStringLiteral("Waiting for another window to finish with the database…"));
    // A second click meanwhile starts nothing more.
    m_screen->markAllPresent();
    // The read goes through because SQLite's immediate transaction shuts out other writers, not
    // readers. Zero rows shows that neither call has written anything while the lock is held.
    QCOMPARE(visitCount(), 0);

    release.release();
    QTRY_VERIFY(!m_screen->isMarkingAll());
    // The thread may still store an error from its COMMIT, so otherError is read again only once
    // the thread has ended.
    other->wait();
    QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
    QCOMPARE(visitOf(ali), QStringLiteral("10:00"));
    QCOMPARE(visitOf(sara), QStringLiteral("10:00"));
    // Two rows for two members: the call made while the first was still running has added nothing.
    QCOMPARE(visitCount(), 2);
    QVERIFY(!m_screen->markAllProgress()->isVisible());
    QVERIFY(m_screen->markAllButton()->isEnabled());
    QCOMPARE(m_screen->counts(), (Counts{2, 0, 0, 2}));
    QCOMPARE(barText(m_screen), QStringLiteral("2 members checked in"));
}

// Each text must come down to roll 7: leading zeros, the hash and blanks on either side of it
// carry no meaning.
void TstAttendanceScreen::roll_knownNumberTapsThatMember_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("the number") << QStringLiteral("7");
    QTest::newRow("leading zeros") << QStringLiteral("0007");
    QTest::newRow("the printed label") << QStringLiteral("#0007");
    QTest::newRow("blanks around") << QStringLiteral("  #7 ");
    QTest::newRow("a blank after the hash") << QStringLiteral("# 7");
}

void TstAttendanceScreen::roll_knownNumberTapsThatMember()
{
    QFETCH(QString, typed);
    // 70 and 17 contain the digit 7. A match by prefix, suffix or substring would hit one of them,
    // which the single visit expected below rules out.
    addMember(70, QStringLiteral("Seventy"));
    const qint64 fatima = addMember(7, QStringLiteral("Fatima Khan"));
    addMember(17, QStringLiteral("Seventeen"));
    QVERIFY(openScreen());
    enterRoll(typed);
    QCOMPARE(visitOf(fatima), QStringLiteral("10:00"));
    QCOMPARE(visitCount(), 1);
    QCOMPARE(barText(m_screen), QStringLiteral("✅ \u2068Fatima Khan\u2069 checked in"));
    // After each entry the field is empty and keeps the focus, so the next card can be scanned
    // without touching the mouse.
    QCOMPARE(m_screen->rollField()->text(), QString());
    QCOMPARE(QApplication::focusWidget(), m_screen->rollField());
}

// "shown" is what the message repeats. It equals the typed text except for blanks, which are
// trimmed to nothing and still reported as an unknown number.
void TstAttendanceScreen::roll_unknownTextsWriteNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no such member") << QStringLiteral("99") << QStringLiteral("99");
    QTest::newRow("letters") << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("blanks") << QStringLiteral("   ") << QString();
    QTest::newRow("digits and a letter") << QStringLiteral("7a") << QStringLiteral("7a");
    QTest::newRow("a negative number") << QStringLiteral("-7") << QStringLiteral("-7");
    QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("0");
    // Thirty digits fit no built-in integer type. The entry must be refused, not cut off or
    // wrapped round to the number of some member.
    QTest::newRow("thirty digits") << QString(30, QLatin1Char('7')) << QString(30, QLatin1Char('7'));
    QTest::newRow("the hash alone") << QStringLiteral("#") << QStringLiteral("#");
    QTest::newRow("a decimal") << QStringLiteral("7.0") << QStringLiteral("7.0");
    // This is a seven to Unicode too, yet member 7 must not be checked in by it: only the digits 0
    // to 9 count.
    QTest::newRow("digits of another script") << QStringLiteral("٧") << QStringLiteral("٧");
    QTest::newRow("SQL") << QStringLiteral("7' OR '1'='1") << QStringLiteral("7' OR '1'='1");
}

void TstAttendanceScreen::roll_unknownTextsWriteNothing()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // Member 7 exists on purpose. A lenient reading of "7a", "-7" or "7.0" would find and check in
    // this member, and the row count below would show it.
    addMember(7, QStringLiteral("Fatima Khan"));
    QVERIFY(openScreen());
    enterRoll(typed);
    QCOMPARE(visitCount(), 0);
    // The literal opens the isolate before the typed text and the last character closes it. The
    // message is put together here because its middle differs from row to row.
    QCOMPARE(barText(m_screen), QStringLiteral("No active member with roll no. \u2068") + shown + QChar(0x2069));
    QCOMPARE(barKind(m_screen), MessageBar::Kind::Error);
    QCOMPARE(m_screen->rollField()->text(), QString());
    QCOMPARE(QApplication::focusWidget(), m_screen->rollField());
}

// The number of matches decides where the answer goes. One member who may not enter is refused by
// name beside the field; a number that fits two people is reported on the bar, since the screen
// cannot choose between them. None of these entries may write a visit.
void TstAttendanceScreen::roll_inactiveExpiredOrSharedNumbersWriteNothing()
{
    addMember(8, QStringLiteral("Expired"), QStringLiteral("expired"));
    addMember(9, QStringLiteral("Inactive"), QStringLiteral("inactive"));
    addMember(5, QStringLiteral("Twin One"));
    addMember(5, QStringLiteral("Twin Two"));
    addMember(6, QStringLiteral("Gone One"), QStringLiteral("inactive"));
    addMember(6, QStringLiteral("Gone Two"), QStringLiteral("expired"));
    QVERIFY(openScreen());
    enterRoll(QStringLiteral("8"));
    QVERIFY(m_screen->refusalBox()->isVisible());
    QCOMPARE(m_screen->refusalLabel()->text(),
             QStringLiteral("Expired — membership expired on 01 Mar 2025 (Rs. 2,500 due)"));
    // The status is "inactive", but addMember() gave the member a lapsed expiry as well, and the
    // text names the expiry. An inactive member with time left gets another text, covered in
    // scan_outcomes().
    enterRoll(QStringLiteral("#0009"));
    QCOMPARE(m_screen->refusalLabel()->text(),
             QStringLiteral("Inactive — membership expired on 01 Mar 2025 (Rs. 2,500 due)"));
    // Two matches and none of them active. The refusal box of the entry before must go away, or it
    // would seem to belong to this one.
    enterRoll(QStringLiteral("6"));
    QVERIFY(!m_screen->refusalBox()->isVisible());
    QCOMPARE(barText(m_screen), QStringLiteral("Roll no. 6 belongs to 2 members, none of them active: find the right "
                                               "one in Members"));
    // Two active matches get advice of their own: the right member can be picked from the list,
    // which is not possible for the inactive pair above.
    enterRoll(QStringLiteral("5"));
    QCOMPARE(barText(m_screen),
             QStringLiteral("Roll no. 5 belongs to 2 active members: click the right one in the list"));
    QCOMPARE(barKind(m_screen), MessageBar::Kind::Error);
    QCOMPARE(visitCount(), 0);
    // Enter on an empty field is no entry at all.
    QTest::keyClick(m_screen->rollField(), Qt::Key_Return);
    QCOMPARE(barText(m_screen),
             QStringLiteral("Roll no. 5 belongs to 2 active members: click the right one in the list"));
}

// A tap on a finished visit offers to remove it; a scan never does. The scans come at 10:00,
// 10:05, 10:10 and 10:15: the first checks in, the second checks out, and the last two only repeat
// the 10:05 of the check-out.
void TstAttendanceScreen::roll_repeatedScansNeverRemoveAVisit()
{
    const qint64 ali = addMember(12, QStringLiteral("Ali"));
    QVERIFY(openScreen());
    const QStringList expected{QStringLiteral("10:00"), QStringLiteral("10:00-10:05"), QStringLiteral("10:00-10:05"),
                               QStringLiteral("10:00-10:05")};
    const QStringList messages{QStringLiteral("✅ \u2068Ali\u2069 checked in"),
                               QStringLiteral("🚪 \u2068Ali\u2069 checked out"),
                               QStringLiteral("\u2068Ali\u2069 already checked out at 10:05"),
                               QStringLiteral("\u2068Ali\u2069 already checked out at 10:05")};
    for (int scan = 0; scan < expected.size(); ++scan) {
        enterRoll(QStringLiteral("#0012"));
        QCOMPARE(visitOf(ali), expected.at(scan));
        QCOMPARE(barText(m_screen), messages.at(scan));
        // No question may open either: the person holding the card has no mouse, and a dialog
        // would swallow the next scan.
        QVERIFY(openQuestion(m_ui->window()) == nullptr);
        Clock::advance(5 * 60 * 1000);
    }
}

void TstAttendanceScreen::scan_cardCodesCheckTheMemberIn_data()
{
    QTest::addColumn<int>("roll");
    // Return and the keypad's Enter are different keys in Qt and scanners may send either, so both
    // have to submit. The key is stored as an int to pass through the data table.
    QTest::addColumn<int>("enterKey");
    QTest::newRow("roll 7, Return") << 7 << int(Qt::Key_Return);
    QTest::newRow("roll 7, the keypad's Enter") << 7 << int(Qt::Key_Enter);
    QTest::newRow("four digits") << 1234 << int(Qt::Key_Return);
    QTest::newRow("six digits") << 123456 << int(Qt::Key_Enter);
}

// Takes the payload from the same CardData that describes a member's card and types it key by key,
// so a change to the card's code that the roll field cannot read fails here.
void TstAttendanceScreen::scan_cardCodesCheckTheMemberIn()
{
    QFETCH(int, roll);
    QFETCH(int, enterKey);
    const qint64 first = addMember(roll, QStringLiteral("Fatima Khan"));
    // The neighbouring number is scanned straight after the first. Leftover text in the field
    // would run into it and find nobody.
    const qint64 second = addMember(roll + 1, QStringLiteral("Bilal Ahmed"));
    // Roll 70 and 17 are look-alikes of 7 that must not be checked in.
    addMember(roll * 10, QStringLiteral("Ten Times"));
    QVERIFY(openScreen());
    // Reads the member back from the database, so the payload is built from the stored roll
    // number. The result is dereferenced unchecked, which is fine for ids that were just added.
    const auto cardOf = [](qint64 id) {
        return CardData::from(*MemberRepository().getMemberById(id), QStringLiteral("Gym"));
    };
    // A USB scanner is a keyboard: one key press per character of what the
    // code holds ("#" with Shift), then Enter, the next card right after.
    const auto scan = [&](const QString &payload) {
        for (const QChar c : payload) {
            const bool hash = c == QLatin1Char('#');
            // digitValue() turns '7' into 7, and Key_0 + 7 is Key_7. For anything but a digit it
            // returns -1, so this helper handles payloads made of "#" and digits only.
            QTest::keyClick(m_screen->rollField(), hash ? Qt::Key_NumberSign : Qt::Key(Qt::Key_0 + c.digitValue()),
                            hash ? Qt::ShiftModifier : Qt::NoModifier);
        }
        QTest::keyClick(m_screen->rollField(), Qt::Key(enterKey),
                        enterKey == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    };
    scan(cardOf(first).payload);
    scan(cardOf(second).payload);
    QCOMPARE(visitOf(first), QStringLiteral("10:00"));
    QCOMPARE(visitOf(second), QStringLiteral("10:00"));
    QCOMPARE(visitCount(), 2);
    // Two scans follow each other at once, so the second message may still be waiting behind the
    // first. The newest one is therefore looked up among the pending texts too.
    QCOMPARE(lastBarText(m_screen), QStringLiteral("✅ \u2068Bilal Ahmed\u2069 checked in"));
    QCOMPARE(m_screen->rollField()->text(), QString());
    QCOMPARE(QApplication::focusWidget(), m_screen->rollField());
}

// One row per combination of membership and today's visit. The bar and the refusal box exclude
// each other, so each row fills one of "message" and "refusal" and leaves the other empty. "visit"
// and "after" use the format of visitOf(): "07:10" is open, "07:10-10:00" is finished.
void TstAttendanceScreen::scan_outcomes_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("expires");
    QTest::addColumn<QString>("visit"); // today's before the scan
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // on the bar
    QTest::addColumn<QString>("refusal"); // beside the roll field
    QTest::addColumn<QString>("after");

    // Stands for "nothing" in any text column. A null QString compares equal to an empty one, so
    // it fits both a missing record and a bar without text. The plain literals in the rows are
    // stored by Qt Test as QString.
    const QString none;
    QTest::newRow("active, absent") << "active"
                                    << "2025-04-01" << none << "13"
                                    << "✅ \u2068Fatima\u2069 checked in" << none << "10:00";
    QTest::newRow("active, in") << "active"
                                << "2025-04-01"
                                << "07:10"
                                << "13"
                                << "🚪 \u2068Fatima\u2069 checked out" << none << "07:10-10:00";
    QTest::newRow("active, out") << "active"
                                 << "2025-04-01"
                                 << "07:10-08:35"
                                 << "13"
                                 << "\u2068Fatima\u2069 already checked out at 08:35" << none << "07:10-08:35";
    QTest::newRow("expired") << "expired"
                             << "2025-03-01" << none << "13" << none
                             << "Fatima — membership expired on 01 Mar 2025 (Rs. 2,500 due)" << none;
    // The rule behind this row and its frozen counterpart below: whoever is inside may leave. The
    // membership is checked for coming in, not for closing a visit that is open.
    QTest::newRow("expired, in since before it lapsed: may leave")
        << "expired"
        << "2025-03-01"
        << "07:10"
        << "13"
        << "🚪 \u2068Fatima\u2069 checked out" << none << "07:10-10:00";
    // With no open visit to close, the scan counts as a wish to enter. The refusal therefore wins
    // over "already checked out", and the finished visit stays as it was.
    QTest::newRow("expired, out") << "expired"
                                  << "2025-03-01"
                                  << "07:10-08:35"
                                  << "13" << none << "Fatima — membership expired on 01 Mar 2025 (Rs. 2,500 due)"
                                  << "07:10-08:35";
    QTest::newRow("inactive, lapsed") << "inactive"
                                      << "2025-02-10" << none << "13" << none
                                      << "Fatima — membership expired on 10 Feb 2025 (Rs. 2,500 due)" << none;
    // Paid until April but switched off: the text may not speak of an expiry that has not come, so
    // it names the status instead.
    QTest::newRow("inactive, paid ahead")
        << "inactive"
        << "2025-04-01" << none << "13" << none << "Fatima — membership is inactive (Rs. 2,500 due)" << none;
    QTest::newRow("unknown") << "active"
                             << "2025-04-01" << none << "99"
                             << "No active member with roll no. \u206899\u2069" << none << none;
    // "frozen:D": active, frozen from yesterday up to and including D.
    QTest::newRow("frozen") << "frozen:2025-03-20"
                            << "2025-04-01" << none << "13" << none << "Fatima — membership frozen until 20 Mar 2025"
                            << none;
    // The end date is inclusive. Frozen until 5 March still refuses on 5 March; the last row,
    // frozen until 4 March, lets the member in on the 5th.
    QTest::newRow("frozen on its last day")
        << "frozen:2025-03-05"
        << "2025-04-01" << none << "13" << none << "Fatima — membership frozen until 05 Mar 2025" << none;
    QTest::newRow("frozen, in since before the freeze: may leave")
        << "frozen:2025-03-20"
        << "2025-04-01"
        << "07:10"
        << "13"
        << "🚪 \u2068Fatima\u2069 checked out" << none << "07:10-10:00";
    QTest::newRow("freeze ended yesterday") << "frozen:2025-03-04"
                                            << "2025-04-01" << none << "13"
                                            << "✅ \u2068Fatima\u2069 checked in" << none << "10:00";
}

// Builds the member and visit a row describes, makes one entry in the roll field, then checks
// every place where the outcome can show: bar, refusal box, fee button, database, dialogs and
// focus.
void TstAttendanceScreen::scan_outcomes()
{
    QFETCH(QString, status);
    QFETCH(QString, expires);
    QFETCH(QString, visit);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, refusal);
    QFETCH(QString, after);
    // Takes what follows the colon: "frozen:2025-03-20" gives the date, while "active" has no
    // colon and gives an empty string. A frozen member is then stored as active, with the freeze
    // set separately.
    const QString frozenUntil = status.section(QLatin1Char(':'), 1);
    if (!frozenUntil.isEmpty())
        status = QStringLiteral("active");
    const qint64 fatima =
        Seed::member().roll(13).named(QStringLiteral("Fatima")).fee(2500).expires(expires).status(status).addId();
    if (!frozenUntil.isEmpty())
        db().exec(QStringLiteral("UPDATE members SET frozen_from = '2025-03-04', frozen_until = ?, "
                                 "freeze_reason = 'Travel' WHERE id = ?"),
                  {frozenUntil, fatima});
    if (!visit.isEmpty()) {
        // "07:10" splits into one part. value(1) then returns an empty string, which addVisit()
        // takes as still open, where at(1) would run past the end of the list.
        const QStringList times = visit.split(QLatin1Char('-'));
        addVisit(fatima, kToday, times.at(0), times.value(1));
    }
    QVERIFY(openScreen());
    enterRoll(typed);
    QCOMPARE(barText(m_screen), message);
    // Both places are checked in every row, so an outcome reported twice, or in the wrong place,
    // fails. The fee button inside the box is found by its object name, which has to stay the same
    // for this lookup to work.
    QCOMPARE(m_screen->refusalBox()->isVisible(), !refusal.isEmpty());
    if (!refusal.isEmpty()) {
        QCOMPARE(m_screen->refusalLabel()->text(), refusal);
        // A frozen membership has no fee to collect.
        QCOMPARE(m_screen->findChild<QPushButton *>(QStringLiteral("scanRefusalCollectFee"))->isVisibleTo(m_screen),
                 !refusal.contains(QLatin1String("frozen")));
    }
    QCOMPARE(visitOf(fatima), after);
    QVERIFY(openQuestion(m_ui->window()) == nullptr);
    QCOMPARE(QApplication::focusWidget(), m_screen->rollField());
}

// The list on the screen may be older than the database. A scan has to go by the stored membership
// in both directions: let in a member renewed since the load, and refuse one deactivated since.
void TstAttendanceScreen::scan_memberRenewedElsewhereChecksIn()
{
    // Renewed on the fee screen after this one loaded: the scan asks the database.
    const qint64 ali = addMember(13, QStringLiteral("Ali"), QStringLiteral("expired"));
    QVERIFY(openScreen());
    // The expired member is not in the loaded list, so a lookup limited to it would report an
    // unknown number.
    QCOMPARE(m_screen->memberModel()->totalCount(), 0);
    MemberRepository().updateMemberExpiry(ali, QStringLiteral("2025-04-05"));
    enterRoll(QStringLiteral("13"));
    QCOMPARE(barText(m_screen), QStringLiteral("✅ \u2068Ali\u2069 checked in"));
    QCOMPARE(visitOf(ali), QStringLiteral("10:00"));
    // The check-in also brings the list up to date: the renewed member now appears in it.
    QCOMPARE(m_screen->memberModel()->totalCount(), 1);

    // Deactivated elsewhere: no check-in from the old list either.
    const qint64 sara = addMember(14, QStringLiteral("Sara"));
    // This reload puts Sara into the list as active. Deactivating her afterwards makes the list
    // stale, which is the state the scan is tried in.
    m_screen->reload();
    MemberRepository().deactivateMember(sara);
    enterRoll(QStringLiteral("14"));
    QVERIFY(m_screen->refusalBox()->isVisible());
    QCOMPARE(visitOf(sara), QString());
}

// Follows a refused member through the fee sheet twice: closed without paying, then paid. Only the
// payment may lead to a visit, and it does so without another scan.
void TstAttendanceScreen::scan_collectFeeThenChecksIn()
{
    const qint64 ali = addMember(13, QStringLiteral("Ali"), QStringLiteral("expired"));
    QVERIFY(openScreen());
    m_ui->env().urlOpener().openable = false;
    enterRoll(QStringLiteral("13"));
    QVERIFY(m_screen->refusalBox()->isVisible());

    // Closed without paying: nothing written, the keyboard back for the next scan.
    QTest::mouseClick(m_screen->collectFeeButton(), Qt::LeftButton);
    auto *sheet = m_ui->window()->findChild<QuickCollectSheet *>();
    QVERIFY(sheet);
    sheet->reject();
    // The sheet is not necessarily gone the moment it is rejected, so the test waits. Otherwise
    // the later lookup could find the old sheet instead of the new one.
    QTRY_VERIFY(m_ui->window()->findChild<QuickCollectSheet *>() == nullptr);
    QCOMPARE(visitOf(ali), QString());
    // The window gives the keyboard to its focus widget once active again.
    QTRY_COMPARE(m_ui->window()->focusWidget(), m_screen->rollField());

    enterRoll(QStringLiteral("13"));
    QTest::mouseClick(m_screen->collectFeeButton(), Qt::LeftButton);
    sheet = m_ui->window()->findChild<QuickCollectSheet *>();
    QVERIFY(sheet);
    // The sheet opens with the amount the refusal named already filled in, so confirming at once
    // pays the whole fee.
    QCOMPARE(sheet->form()->amountField()->text(), QStringLiteral("2500"));
    sheet->form()->confirm();
    QTRY_VERIFY(m_ui->window()->findChild<QuickCollectSheet *>() == nullptr);
    // The visit is there although the card was scanned only before the payment: collecting the fee
    // completes the entry that was refused.
    QCOMPARE(visitOf(ali), QStringLiteral("10:00"));
    QVERIFY(MemberRepository().getMemberById(ali)->isActive());
    QCOMPARE(lastBarText(m_screen), QStringLiteral("✅ \u2068Ali\u2069 checked in"));
    QVERIFY(!m_screen->refusalBox()->isVisible());
    QCOMPARE(m_screen->memberModel()->totalCount(), 1);
    QCOMPARE(m_screen->memberModel()->stateAt(0), State::In);
    QTRY_COMPARE(m_ui->window()->focusWidget(), m_screen->rollField());
}

// Coming back to the screen reloads it only if something was written in between. Needless reloads
// cost time on every switch; a missing one leaves a renewed member off the list.
void TstAttendanceScreen::shown_reloadsOnlyAfterAnotherScreenWrote()
{
    const qint64 ali = addMember(1, QStringLiteral("Ali"), QStringLiteral("expired"));
    addMember(2, QStringLiteral("Sara"));
    m_app = std::make_unique<TravikApp>(&createMainScreen);
    m_app->resize(1280, 800);
    QVERIFY(WidgetFixture::show(m_app.get()));
    // The shell starts up in steps, and the navigation is fetched only after it reports Ready.
    QVERIFY(QTest::qWaitFor([this] { return m_app->startup()->state() == AppStartup::State::Ready; }));
    MainNav *nav = m_app->startup()->mainNav();
    // Screens are counted from 0 and the shortcuts from 1, so screen 3 is the one that Ctrl+4
    // opens.
    auto *screen = qobject_cast<AttendanceScreen *>(nav->screen(3));
    QVERIFY(screen);
    QTest::keyClick(m_app.get(), Qt::Key_4, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::focusWidget(), screen->rollField());
    QCOMPARE(screen->memberModel()->totalCount(), 1);

    // Away and back with nothing written: the list stays as it was.
    QTest::keyClick(m_app.get(), Qt::Key_2, Qt::ControlModifier);
    // Read while another screen is in front, so it covers the loads made so far. Any reload on the
    // way back then shows as a difference.
    const int reloads = screen->reloadCount();
    QTest::keyClick(m_app.get(), Qt::Key_4, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::focusWidget(), screen->rollField());
    QCOMPARE(screen->reloadCount(), reloads);

    // Away, a renewal there, and back: the renewed member is listed.
    QTest::keyClick(m_app.get(), Qt::Key_2, Qt::ControlModifier);
    MemberRepository().updateMemberExpiry(ali, QStringLiteral("2025-04-05"));
    QTest::keyClick(m_app.get(), Qt::Key_4, Qt::ControlModifier);
    QTRY_COMPARE(screen->memberModel()->totalCount(), 2);
    // One more and no further: a single write elsewhere costs a single reload.
    QCOMPARE(screen->reloadCount(), reloads + 1);
}

void TstAttendanceScreen::tap_followingTheDayWithAChangedList()
{
    // The tap that moves the screen to the new day reloads the list its
    // member came from; the message must not read the old one.
    addMember(2, QStringLiteral("Sara Ahmed"));
    const qint64 ali = addMember(5, QStringLiteral("Ali Raza Khan of the long name"));
    // The clock is set before the screen opens, because the screen takes its day from it. Twenty
    // minutes later it is 00:10 on 6 March.
    Clock::pin(QDateTime(QDate(2025, 3, 5), QTime(23, 50)));
    QVERIFY(openScreen());
    // Renewed and joined overnight: the new day's list is another list.
    addMember(1, QStringLiteral("Bilal"));
    addMember(3, QStringLiteral("Zara"));
    Clock::advance(20 * 60 * 1000);
    // Row 1 is Ali in the old list (rolls 2, 5) but Sara in the new one (rolls 1, 2, 3, 5). If the
    // row number were used again after the reload, the message or the visit would go to Sara.
    TileClick::clickTile(m_screen->memberList(), 1);
    QCOMPARE(m_screen->selectedDay(), QDate(2025, 3, 6));
    QCOMPARE(barText(m_screen), QStringLiteral("✅ \u2068Ali Raza Khan of the long name\u2069 checked in"));
    QCOMPARE(visitOf(ali, QStringLiteral("2025-03-06")), QStringLiteral("00:10"));
    QCOMPARE(m_screen->memberModel()->totalCount(), 4);
}

// A finished visit is lost for good once removed, so the tap has to ask first. Both answers are
// tried: cancelling keeps the row, confirming deletes the row of the selected day and no other.
void TstAttendanceScreen::tap_finishedVisitIsRemovedOnlyWhenConfirmed()
{
    const qint64 ali = addMember(3, QStringLiteral("Ali Khan"));
    addVisit(ali, kToday, QStringLiteral("07:10"), QStringLiteral("08:35"));
    QVERIFY(openScreen());

    TileClick::clickTile(m_screen->memberList(), 0);
    ConfirmDialog *question = openQuestion(m_ui->window());
    QVERIFY(question);
    QCOMPARE(question->message(), QStringLiteral("Remove today's visit of \u2068Ali Khan\u2069 (07:10 → 08:35)?"));
    // A second click while it asks asks nothing more.
    TileClick::clickTile(m_screen->memberList(), 0);
    // Counts hidden dialogs too, so a second question stacked behind the first would be found.
    QCOMPARE(m_ui->window()->findChildren<ConfirmDialog *>().size(), 1);
    QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(openQuestion(m_ui->window()) == nullptr);
    QCOMPARE(visitOf(ali), QStringLiteral("07:10-08:35"));
    QTRY_COMPARE(QApplication::focusWidget(), m_screen->rollField());

    // On a past day the question names the day.
    addVisit(ali, QStringLiteral("2025-03-04"), QStringLiteral("18:00"), QStringLiteral("19:00"));
    m_screen->setSelectedDay(QDate(2025, 3, 4));
    TileClick::clickTile(m_screen->memberList(), 0);
    question = openQuestion(m_ui->window());
    QVERIFY(question);
    QCOMPARE(question->message(),
             QStringLiteral("Remove the visit of \u2068Ali Khan\u2069 on 04 Mar 2025 (18:00 → 19:00)?"));
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
    QCOMPARE(visitOf(ali, QStringLiteral("2025-03-04")), QString());
    // The same member has a finished visit on both days. Today's must survive, which shows that
    // the delete goes by date as well as by member.
    QCOMPARE(visitOf(ali), QStringLiteral("07:10-08:35"));
    QCOMPARE(barText(m_screen), QStringLiteral("↩️ \u2068Ali Khan\u2069 record removed"));
    QTRY_COMPARE(QApplication::focusWidget(), m_screen->rollField());
}

// A visit belongs to the day it began. Scanned in at 23:50 and again at 00:20, the member is
// checked out in the row of 5 March instead of getting a new one on 6 March, although the screen
// has moved on by then.
void TstAttendanceScreen::midnight_openVisitIsClosedByTheNextScan()
{
    const qint64 ali = addMember(1, QStringLiteral("Ali"));
    Clock::pin(QDateTime(QDate(2025, 3, 5), QTime(23, 50)));
    QVERIFY(openScreen());
    enterRoll(QStringLiteral("1"));
    QCOMPARE(visitOf(ali, QStringLiteral("2025-03-05")), QStringLiteral("23:50"));

    Clock::advance(30 * 60 * 1000);
    enterRoll(QStringLiteral("1"));
    QCOMPARE(m_screen->selectedDay(), QDate(2025, 3, 6));
    QCOMPARE(barText(m_screen), QStringLiteral("🚪 \u2068Ali\u2069 checked out — in since 23:50 yesterday (30m)"));
    QCOMPARE(visitOf(ali, QStringLiteral("2025-03-05")), QStringLiteral("23:50-00:20"));
    QCOMPARE(visitOf(ali, QStringLiteral("2025-03-06")), QString());

    // The closed visit keeps its length in yesterday's log.
    m_screen->setSelectedDay(QDate(2025, 3, 5));
    // The check-out time 00:20 is earlier than the check-in 23:50, so a plain subtraction would be
    // negative. Counted across midnight the visit lasts 10 + 20 = 30 minutes.
    QCOMPARE(m_screen->logModel()->index(0).data(TileRoles::TrailingText).toString(), QStringLiteral("30m"));
    m_screen->setSelectedDay(QDate(2025, 3, 6));

    // The next scan is a visit of the new day.
    enterRoll(QStringLiteral("1"));
    QCOMPARE(barText(m_screen), QStringLiteral("✅ \u2068Ali\u2069 checked in"));
    // With yesterday's visit closed nothing is open any more, so the same card at the same minute
    // now starts a visit on 6 March.
    QCOMPARE(visitOf(ali, QStringLiteral("2025-03-06")), QStringLiteral("00:20"));
}

// The question and the report count differently: the question names all 3 active members, the
// report only the 2 who really got a new visit.
void TstAttendanceScreen::markAll_asksAndReports()
{
    const qint64 in = addMember(1, QStringLiteral("Already In"));
    const qint64 ali = addMember(2, QStringLiteral("Ali"));
    addMember(3, QStringLiteral("Sara"));
    addMember(4, QStringLiteral("Expired"), QStringLiteral("expired"));
    addVisit(in, kToday, QStringLiteral("08:00"));
    QVERIFY(openScreen());

    QTest::mouseClick(m_screen->markAllButton(), Qt::LeftButton);
    ConfirmDialog *question = openQuestion(m_ui->window());
    QVERIFY(question);
    QCOMPARE(question->message(), QStringLiteral("Check in all 3 active members for 05 Mar 2025?"));
    QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(openQuestion(m_ui->window()) == nullptr);
    QVERIFY(!m_screen->isMarkingAll());
    // Only the seeded visit is there: cancelling has started nothing.
    QCOMPARE(visitCount(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), m_screen->rollField());

    QTest::mouseClick(m_screen->markAllButton(), Qt::LeftButton);
    question = openQuestion(m_ui->window());
    QVERIFY(question);
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_screen->isMarkingAll());
    QCOMPARE(visitOf(ali), QStringLiteral("10:00"));
    QCOMPARE(visitCount(), 3);
    // Those already in are not counted again.
    QCOMPARE(barText(m_screen), QStringLiteral("2 members checked in"));
    QCOMPARE(barKind(m_screen), MessageBar::Kind::Success);
}

// Whatever the user did elsewhere on the screen, the keyboard has to end up in the roll field,
// because a scanner types into whichever widget has the focus.
void TstAttendanceScreen::focus_escInSearchAndAfterSheets()
{
    addMember(1, QStringLiteral("Ali"));
    addMember(2, QStringLiteral("Sara"));
    QVERIFY(openScreen());
    m_screen->searchField()->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(m_screen->searchField(), QStringLiteral("sa"));
    QCOMPARE(m_screen->memberModel()->rowCount(), 1);
    // Escape does two things here: it empties the search, which brings both members back, and it
    // hands the focus to the roll field.
    QTest::keyClick(m_screen->searchField(), Qt::Key_Escape);
    QCOMPARE(m_screen->searchField()->text(), QString());
    QCOMPARE(m_screen->memberModel()->rowCount(), 2);
    QCOMPARE(QApplication::focusWidget(), m_screen->rollField());

    // Enter on a tile in the list, and the next scan goes to the roll field.
    TileListView *list = m_screen->memberList();
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(m_screen->memberModel()->index(1));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(m_screen->memberModel()->stateAt(1), State::In);
    QCOMPARE(QApplication::focusWidget(), m_screen->rollField());
}

void TstAttendanceScreen::roll_twentyMembersInARowTakeTwentyEntries()
{
    QList<qint64> ids;
    // 25 members for 20 scans: the five left over show that no scan touched a member it did not
    // name.
    for (int roll = 1; roll <= 25; ++roll)
        ids.append(addMember(roll, QStringLiteral("Member %1").arg(roll)));
    QVERIFY(openScreen());
    // A scanner: digits and Enter, one card after the other, nothing in between.
    for (int roll = 1; roll <= 20; ++roll)
        enterRoll(QString::number(roll));
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(visitOf(ids.at(i)), i < 20 ? QStringLiteral("10:00") : QString());
    // 20 in, none out, 25 - 20 = 5 absent, 25 in total.
    QCOMPARE(m_screen->counts(), (Counts{20, 0, 5, 25}));
    // The bar tells about the last scan, with nothing queued behind it.
    QCOMPARE(barText(m_screen), QStringLiteral("✅ \u2068Member 20\u2069 checked in"));
    QVERIFY(MessageBar::forWindow(m_screen)->pendingTexts().isEmpty());
    QCOMPARE(QApplication::focusWidget(), m_screen->rollField());
}

// The same focus rule as in the tests on a bare screen, here with the real navigation around it,
// where switching screens moves the focus as well.
void TstAttendanceScreen::focus_rollFieldWhenShownThroughTheShell()
{
    addMember(1, QStringLiteral("Ali"));
    m_app = std::make_unique<TravikApp>(&createMainScreen);
    m_app->resize(1280, 800);
    QVERIFY(WidgetFixture::show(m_app.get()));
    QVERIFY(QTest::qWaitFor([this] { return m_app->startup()->state() == AppStartup::State::Ready; }));
    MainNav *nav = m_app->startup()->mainNav();
    auto *screen = qobject_cast<AttendanceScreen *>(nav->screen(3));
    QVERIFY(screen);

    QTest::keyClick(m_app.get(), Qt::Key_4, Qt::ControlModifier);
    QCOMPARE(nav->selectedIndex(), 3);
    QTRY_COMPARE(QApplication::focusWidget(), screen->rollField());

    // A click on a tile checks in and leaves the keyboard in the roll field.
    TileClick::clickTile(screen->memberList(), 0);
    QCOMPARE(screen->memberModel()->stateAt(0), State::In);
    QCOMPARE(QApplication::focusWidget(), screen->rollField());

    // Away and back again.
    QTest::keyClick(m_app.get(), Qt::Key_2, Qt::ControlModifier);
    QTest::keyClick(m_app.get(), Qt::Key_4, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::focusWidget(), screen->rollField());
    QTest::keyClicks(screen->rollField(), QStringLiteral("1"));
    QTest::keyClick(screen->rollField(), Qt::Key_Return);
    // The tile click has checked Ali in, so roll 1 typed after coming back is the second entry of
    // the day and checks him out.
    QCOMPARE(screen->memberModel()->stateAt(0), State::Out);
}

void TstAttendanceScreen::keys_pageUpDownEnterAndCtrlF()
{
    const qint64 ali = addMember(1, QStringLiteral("Ali"));
    addMember(2, QStringLiteral("Sara"));
    QVERIFY(openScreen());

    QTest::keyClick(m_screen->rollField(), Qt::Key_PageDown);
    // Today is the last day that can be selected, so Page Down stays put.
    QCOMPARE(m_screen->selectedDay(), QDate(2025, 3, 5));
    QTest::keyClick(m_screen->rollField(), Qt::Key_PageUp);
    QCOMPARE(m_screen->selectedDay(), QDate(2025, 3, 4));
    QCOMPARE(m_screen->dateBar()->dayText(), QStringLiteral("04 Mar 2025"));
    QVERIFY(!m_screen->markAllButton()->isVisible());
    QTest::keyClick(m_screen->rollField(), Qt::Key_PageDown);
    QCOMPARE(m_screen->dateBar()->dayText(), QStringLiteral("Today — 05 Mar 2025"));
    QVERIFY(m_screen->markAllButton()->isVisible());

    m_screen->setSelectedDay(QDate(2024, 1, 2));
    QTest::keyClick(m_screen->rollField(), Qt::Key_PageUp);
    QCOMPARE(m_screen->selectedDay(), QDate(2024, 1, 1));
    QTest::keyClick(m_screen->rollField(), Qt::Key_PageUp);
    QCOMPARE(m_screen->selectedDay(), QDate(2024, 1, 1));
    m_screen->setSelectedDay(QDate(2023, 6, 1));
    // A day outside the range is moved to the nearest end rather than ignored: June 2023 becomes 1
    // January 2024, and 2030 becomes today.
    QCOMPARE(m_screen->selectedDay(), QDate(2024, 1, 1));
    m_screen->setSelectedDay(QDate(2030, 1, 1));
    QCOMPARE(m_screen->selectedDay(), QDate(2025, 3, 5));

    QTest::keyClick(m_screen->rollField(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), m_screen->searchField());

    // Tab reaches the list; Enter on the current tile is the click.
    TileListView *list = m_screen->memberList();
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(m_screen->memberModel()->index(0));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(visitOf(ali), QStringLiteral("10:00"));
    // The list keeps its current tile across the reload, so Enter goes on cycling.
    QCOMPARE(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_Enter);
    // The Clock has not moved between the two keys, so the visit starts and ends in the same
    // minute. Such a visit of no length is valid and counts as finished.
    QCOMPARE(visitOf(ali), QStringLiteral("10:00-10:00"));
    // In the list too, Page Up is the day before rather than a page up.
    QTest::keyClick(list, Qt::Key_PageUp);
    QCOMPARE(m_screen->selectedDay(), QDate(2025, 3, 4));
}

void TstAttendanceScreen::datePicker_offersTheRangeAndKeepsTheFocus()
{
    addMember(1, QStringLiteral("Ali"));
    QVERIFY(openScreen());
    QTest::mouseClick(m_screen->dateBar(), Qt::LeftButton);
    auto *picker = m_ui->window()->findChild<DatePickerDialog *>();
    QVERIFY(picker);
    // The picker has the same limits as setSelectedDay(), so it offers no day the screen would
    // then change.
    QCOMPARE(picker->calendar()->firstDate(), QDate(2024, 1, 1));
    QCOMPARE(picker->calendar()->lastDate(), QDate(2025, 3, 5));
    QCOMPARE(picker->selectedDate(), QDate(2025, 3, 5));
    picker->reject();
    QTRY_VERIFY(m_ui->window()->findChild<DatePickerDialog *>() == nullptr);
    QCOMPARE(m_screen->selectedDay(), QDate(2025, 3, 5));

    // The second round opens the picker by call instead of by click and picks a day, where the
    // first was rejected and had to leave the day alone.
    m_screen->pickDate();
    picker = m_ui->window()->findChild<DatePickerDialog *>();
    QVERIFY(picker);
    QVERIFY(DatePickerDriver::pick(picker, QDate(2025, 2, 14)));
    QCOMPARE(m_screen->selectedDay(), QDate(2025, 2, 14));
    QCOMPARE(m_screen->dateBar()->dayText(), QStringLiteral("14 Feb 2025"));
    QTRY_COMPARE(m_ui->window()->focusWidget(), m_screen->rollField());
}

// Two things can notice the new day first, the timer or a scan. Whichever does, the outcome has to
// be the same.
void TstAttendanceScreen::pastMidnight_followsTheNewDay_data()
{
    QTest::addColumn<bool>("scanned");
    QTest::newRow("the timer at midnight") << false;
    QTest::newRow("a scan before the timer") << true;
}

void TstAttendanceScreen::pastMidnight_followsTheNewDay()
{
    // Left open on today overnight, the morning's first scans must not land
    // on yesterday.
    QFETCH(bool, scanned);
    const qint64 ali = addMember(1, QStringLiteral("Ali"));
    Clock::pin(QDateTime(QDate(2025, 3, 5), QTime(23, 50)));
    QVERIFY(openScreen());
    QCOMPARE(m_screen->dateBar()->dayText(), QStringLiteral("Today — 05 Mar 2025"));
    auto *midnight = m_screen->findChild<QTimer *>(QStringLiteral("midnightTimer"));
    QVERIFY(midnight);
    QVERIFY(midnight->isActive());
    // At 23:50 midnight is 10 minutes away. The timer has to fire a little later than that, within
    // one more minute, because firing early would still find the old day.
    QVERIFY(midnight->interval() > 10 * 60 * 1000 && midnight->interval() <= 11 * 60 * 1000);
    Clock::advance(20 * 60 * 1000);
    if (scanned) {
        enterRoll(QStringLiteral("1"));
    } else {
        // Advancing the Clock does not hurry a QTimer, which runs on real time. Restarting it with
        // 0 makes it fire at the next turn of the event loop, when the Clock already says 00:10.
        midnight->start(0);
        QTRY_COMPARE(m_screen->dateBar()->dayText(), QStringLiteral("Today — 06 Mar 2025"));
        QVERIFY(m_screen->markAllButton()->isVisible());
        TileClick::clickTile(m_screen->memberList(), 0);
    }
    QCOMPARE(m_screen->selectedDay(), QDate(2025, 3, 6));
    QCOMPARE(visitOf(ali, QStringLiteral("2025-03-06")), QStringLiteral("00:10"));
    QCOMPARE(visitOf(ali, QStringLiteral("2025-03-05")), QString());
    QCOMPARE(m_screen->dateBar()->dayText(), QStringLiteral("Today — 06 Mar 2025"));
}

// Only a screen that stood on today follows the date. Someone working on a past day stays there
// when midnight passes.
void TstAttendanceScreen::pastMidnight_keepsAPastDay()
{
    const qint64 ali = addMember(1, QStringLiteral("Ali"));
    Clock::pin(QDateTime(QDate(2025, 3, 5), QTime(23, 50)));
    QVERIFY(openScreen());
    m_screen->setSelectedDay(QDate(2025, 3, 1));
    Clock::advance(20 * 60 * 1000);
    auto *midnight = m_screen->findChild<QTimer *>(QStringLiteral("midnightTimer"));
    QVERIFY(midnight);
    midnight->start(0);
    // Nothing is expected to change, so there is no condition to wait for. The short pause gives
    // the timer its chance to fire before the day is checked.
    QTest::qWait(20);
    QCOMPARE(m_screen->selectedDay(), QDate(2025, 3, 1));
    TileClick::clickTile(m_screen->memberList(), 0);
    // The day chosen by hand together with the clock's time after midnight: 1 March, 00:10.
    QCOMPARE(visitOf(ali, QStringLiteral("2025-03-01")), QStringLiteral("00:10"));
    QVERIFY(!m_screen->markAllButton()->isVisible());
}

void TstAttendanceScreen::emptyTexts_data()
{
    QTest::addColumn<bool>("withMember");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("title");

    QTest::newRow("nobody active") << false << QString() << int(AttendanceScreen::MembersTab)
                                   << QStringLiteral("No active members");
    QTest::newRow("nobody matches") << true << QStringLiteral("zzz") << int(AttendanceScreen::MembersTab)
                                    << QStringLiteral("No members match your search");
    // There is no active member here either, yet the search message wins: any typed text, even
    // blanks alone, counts as a search.
    QTest::newRow("blanks typed still count as a search")
        << false << QStringLiteral("  ") << int(AttendanceScreen::MembersTab)
        << QStringLiteral("No members match your search");
    QTest::newRow("no sessions") << true << QString() << int(AttendanceScreen::LogTab)
                                 << QStringLiteral("No sessions recorded today");
}

void TstAttendanceScreen::emptyTexts()
{
    QFETCH(bool, withMember);
    QFETCH(QString, search);
    QFETCH(int, tab);
    QFETCH(QString, title);
    if (withMember)
        addMember(1, QStringLiteral("Ali"));
    // An inactive member is present in every row, so "No active members" is tried on a table that
    // is not empty.
    addMember(2, QStringLiteral("Gone"), QStringLiteral("inactive"));
    QVERIFY(openScreen());
    QTest::keyClicks(m_screen->searchField(), search);
    m_screen->tabBar()->setCurrentIndex(tab);
    // Each tab has an empty state of its own. The comparison by pointer makes sure that the one
    // belonging to the chosen tab is showing.
    EmptyState *empty = tab == AttendanceScreen::LogTab ? m_screen->logEmptyState() : m_screen->memberEmptyState();
    QCOMPARE(m_screen->shownPage(), empty);
    QCOMPARE(empty->title(), title);
}

void TstAttendanceScreen::failures_keepTheListsAndShowARedBar()
{
    addMember(1, QStringLiteral("Ali"));
    addMember(2, QStringLiteral("Sara"));
    QVERIFY(openScreen());
    // Makes every query on attendance fail while members can still be read. The screen is already
    // loaded, so its lists have something to keep.
    db().exec(QStringLiteral("ALTER TABLE attendance RENAME TO attendance_away"));

    m_screen->reload();
    QVERIFY(barText(m_screen).startsWith(QStringLiteral("Error loading attendance: ")));
    QCOMPARE(barKind(m_screen), MessageBar::Kind::Error);
    QCOMPARE(m_screen->memberModel()->rowCount(), 2);
    QCOMPARE(m_screen->shownPage(), m_screen->memberList());
    // A failed load must also end the loading state, or the screen would look busy forever.
    QVERIFY(!m_screen->isLoading());

    TileClick::clickTile(m_screen->memberList(), 0);
    QVERIFY(barText(m_screen).startsWith(QStringLiteral("Could not record attendance: ")));
    enterRoll(QStringLiteral("2"));
    QVERIFY(barText(m_screen).startsWith(QStringLiteral("Could not record attendance: ")));
    m_screen->markAllPresent();
    // Marking all fails later than the call returns, and its message may queue behind the one
    // before, so the test waits for it and looks at the newest text.
    QTRY_VERIFY(lastBarText(m_screen).startsWith(QStringLiteral("Could not mark all present: ")));
    QVERIFY(!m_screen->isMarkingAll());
    QVERIFY(m_screen->markAllButton()->isEnabled());
    QCOMPARE(m_screen->memberModel()->rowCount(), 2);
}

// When the very first load fails there is no older list to keep, so a page with a retry button
// takes its place.
void TstAttendanceScreen::failedFirstLoad_offersARetry()
{
    addMember(1, QStringLiteral("Ali"));
    // Renamed before the screen opens, so that its first load already fails. The window itself
    // still comes up, so openScreen() succeeds.
    db().exec(QStringLiteral("ALTER TABLE members RENAME TO members_away"));
    QVERIFY(openScreen());
    QVERIFY(!m_screen->isLoading());
    // The cast gives nullptr if the page is a list instead of an empty state, which the next line
    // turns into a failure.
    auto *failed = qobject_cast<EmptyState *>(m_screen->shownPage());
    QVERIFY(failed);
    QCOMPARE(failed->title(), QStringLiteral("Attendance could not be loaded"));
    QVERIFY(barText(m_screen).startsWith(QStringLiteral("Error loading attendance: ")));

    db().exec(QStringLiteral("ALTER TABLE members_away RENAME TO members"));
    QTest::mouseClick(failed->actionButton(), Qt::LeftButton);
    QCOMPARE(m_screen->shownPage(), m_screen->memberList());
    QCOMPARE(m_screen->memberModel()->rowCount(), 1);
}

void TstAttendanceScreen::models_passTheModelTester()
{
    const qint64 ali = addMember(1, QStringLiteral("Ali"));
    addMember(2, QStringLiteral("Sara"));
    QVERIFY(openScreen());
    // The testers listen to the models' signals and check their consistency at each change,
    // reporting through Qt Test. The steps that follow therefore cover the kinds of change: a new
    // state, a filter, a reload under a filter, the filter cleared, and another day.
    QAbstractItemModelTester members(m_screen->memberModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester log(m_screen->logModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    TileClick::clickTile(m_screen->memberList(), 0);
    QTest::keyClicks(m_screen->searchField(), QStringLiteral("sa"));
    addMember(3, QStringLiteral("Samina"));
    m_screen->reload();
    // "sa" matches Sara and the newly added Samina but not Ali, so the row was added while the
    // filter was in force.
    QCOMPARE(m_screen->memberModel()->rowCount(), 2);
    m_screen->searchField()->clear();
    addVisit(ali, QStringLiteral("2025-03-04"), QStringLiteral("09:00"));
    m_screen->setSelectedDay(QDate(2025, 3, 4));
    QCOMPARE(m_screen->logModel()->rowCount(), 1);
}

// The class with Q_OBJECT is defined in this .cpp, so the code moc generates for it has to be
// included here, after the definition.
QTEST_MAIN(TstAttendanceScreen)
#include "tst_attendance_screen.moc"

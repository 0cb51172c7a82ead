// Every screen whose first load fails: the shared failed view with the
// reason and "Try Again" (never an empty gym), a red bar saying the same,
// and the data once the fault is mended and "Try Again" pressed. One table
// over the screens, each with the table its load cannot do without gone,
// read on the calling thread and again on the screens' worker.

#include "attendance/attendance_screen.h"
#include "attendance/member_attendance_model.h"
#include "dashboard/dashboard_screen.h"
#include "dashboard/notification_center_dialog.h"
#include "database/database_helper.h"
#include "expenses/expense_list_model.h"
#include "expenses/expense_manager_screen.h"
#include "expenses/expense_repository.h"
#include "fees/due_list_model.h"
#include "fees/fee_collection_screen.h"
#include "kit/background_reader.h"
#include "kit/empty_state.h"
#include "kit/message_bar.h"
#include "kit/tile_list_view.h"
#include "members/member_list_model.h"
#include "members/member_profile_screen.h"
#include "members/member_repository.h"
#include "members/members_screen.h"
#include "shell/page_stack.h"
#include "support/widget_fixture.h"
#include "utils/clock.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// Adds the only member of each run, which is why the probes can compare their counts with 1. The
// returned id is what the profile screen is opened with.
qint64 addDueMember()
{
    Member m;
    m.fullName = QStringLiteral("Ali Khan");
    m.phone = QStringLiteral("0300-1234567");
    m.plan = QStringLiteral("Basic Monthly");
    m.joiningFee = 1000.0;
    m.monthlyFee = 2500.0;
    m.joinDate = QStringLiteral("2024-06-01");
    // Due today: every screen lists him, the fees and the bell included.
    m.expiresOn = Clock::today().toString(Qt::ISODate);
    m.status = QStringLiteral("active");
    return *MemberRepository().addMember(m).id;
}

// Adds the single expense that the expenses probe counts.
void addExpense()
{
    Expense e;
    e.title = QStringLiteral("Rent");
    e.amount = 30000;
    e.date = Clock::today().toString(Qt::ISODate);
    e.category = QStringLiteral("rent");
    ExpenseRepository().addExpense(e);
}

// One screen as the test sees it: what its body shows and whether that is
// the data seeded for it.
struct Probe
{
    // Stays null when open() could not build the screen, and the test checks this before using the
    // two functions.
    QWidget *screen = nullptr;
    // A function and not a stored pointer, because the body changes between the failed view and
    // the data and has to be asked for anew after each load.
    std::function<QWidget *()> shown;
    std::function<bool()> showsData;
};

// Joins the message on show and those queued behind it, one per line, so a search finds the text
// wherever it stands. Without a bar the result is empty.
QString barTexts(QWidget *widget)
{
    const MessageBar *bar = MessageBar::forWindow(widget);
    if (bar == nullptr)
        return {};
    return (QStringList{bar->currentText()} + bar->pendingTexts()).join(QLatin1Char('\n'));
}

} // namespace

class TestFailedLoads final : public QObject
{
    Q_OBJECT

public:
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void failedFirstLoadShowsWhyAndTryAgainShowsTheData_data();
    void failedFirstLoadShowsWhyAndTryAgainShowsTheData();

private:
    Probe open(const QString &screen, qint64 memberId);

    std::unique_ptr<WidgetFixture> m_ui;
    // Set by open() and not owned here; cleanup() clears it before the fixture goes, so it never
    // points to a destroyed stack.
    PageStack *m_stack = nullptr;
};

void TestFailedLoads::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    db().database();
}

void TestFailedLoads::cleanup()
{
    m_stack = nullptr;
    m_ui.reset();
}

// Builds the named screen in a new 1280 x 800 window and wraps it in the common form of Probe, so
// the test body needs no knowledge of the single screens. The functions capture the bare screen
// pointer and are usable only while that screen lives. A window that does not open, or an unknown
// name, gives an empty Probe.
Probe TestFailedLoads::open(const QString &screen, qint64 memberId)
{
    if (m_ui->openWindow({1280, 800}) == nullptr)
        return {};
    m_stack = m_ui->add(new PageStack);
    if (screen == QLatin1String("attendance")) {
        auto *s = new AttendanceScreen(m_stack);
        m_stack->setRoot(s);
        return {s, [s] { return s->shownPage(); },
                [s] {
                    return s->memberModel()->rowCount() == 1;
                }};
    }
    if (screen == QLatin1String("fees")) {
        auto *s = new FeeCollectionScreen;
        m_stack->setRoot(s);
        return {s, [s] { return s->shownBody(); },
                [s] {
                    return s->dueModel()->rowCount() == 1;
                }};
    }
    if (screen == QLatin1String("members")) {
        auto *s = new MembersScreen;
        m_stack->setRoot(s);
        return {s, [s] { return s->shownPage(); },
                [s] {
                    return s->model()->rowCount() == 1;
                }};
    }
    if (screen == QLatin1String("profile")) {
        // The profile is pushed as a page on top of another, so a blank root goes in first. The
        // result it hands back on closing is of no interest here.
        m_stack->setRoot(new QWidget);
        auto *s = new MemberProfileScreen(memberId);
        m_stack->push(s, [](const QVariant &) {});
        return {s, [s] { return s->shownPage(); },
                [s] {
                    // The member is tested before it is read, because none is there after a failed
                    // load.
                    return s->member() && s->member()->fullName == QLatin1String("Ali Khan");
                }};
    }
    if (screen == QLatin1String("dashboard")) {
        auto *s = new DashboardScreen;
        m_stack->setRoot(s);
        return {s, [s] { return s->shownPage(); },
                [s] {
                    return s->data().stats.total == 1;
                }};
    }
    if (screen == QLatin1String("expenses")) {
        auto *s = new ExpenseManagerScreen;
        m_stack->setRoot(s);
        return {s, [s] { return s->shownPage(); },
                [s] {
                    return s->model()->rowCount() == 1;
                }};
    }
    if (screen == QLatin1String("notifications")) {
        // The notification center is a dialog and not a page, so it gets a blank page as its
        // parent.
        auto *root = new QWidget;
        m_stack->setRoot(root);
        auto *s = new NotificationCenterDialog(root, MemberRepository(), QStringLiteral("Gym"), [] {});
        // Closing the dialog deletes it, after which the functions returned below must not be
        // called.
        s->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns at once, where exec() would hold the test until the dialog was closed.
        s->open();
        return {s, [s] { return s->shownPage(); },
                [s] {
                    return s->dueMembers().size() == 1;
                }};
    }
    // Reached only for a name that matches no branch; the null screen then fails the test.
    return {};
}

void TestFailedLoads::failedFirstLoadShowsWhyAndTryAgainShowsTheData_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("worker");

    struct Case
    {
        const char *name;
        const char *screen;
        const char *table;
        const char *title;
    };
    // Each case takes away a single table, so a screen that reads several has a row for each one
    // listed. Its load must fail as a whole even when the other tables can still be read.
    static const Case kCases[] = {
        {"attendance, no members", "attendance", "members", "Attendance could not be loaded"},
        {"attendance, no visits", "attendance", "attendance", "Attendance could not be loaded"},
        {"fees, no members", "fees", "members", "Fees could not be loaded"},
        {"fees, no payments", "fees", "payments", "Fees could not be loaded"},
        {"members, no members", "members", "members", "Members could not be loaded"},
        {"profile, no members", "profile", "members", "The member could not be loaded"},
        {"profile, no visits", "profile", "attendance", "The member could not be loaded"},
        {"dashboard, no members", "dashboard", "members", "The dashboard could not be loaded"},
        {"dashboard, no payments", "dashboard", "payments", "The dashboard could not be loaded"},
        {"dashboard, no visits", "dashboard", "attendance", "The dashboard could not be loaded"},
        {"notifications, no members", "notifications", "members", "Notifications could not be loaded"},
        {"expenses, no expenses", "expenses", "expenses", "Expenses could not be loaded"},
        {"expenses, no payments", "expenses", "payments", "Expenses could not be loaded"},
    };
    // The 13 cases run once on the calling thread and 12 of them again on the worker, which makes
    // 25 rows.
    for (const bool worker : {false, true}) {
        for (const Case &c : kCases) {
            // The notification center reads on the calling thread only.
            if (worker && QByteArray(c.screen) == "notifications")
                continue;
            // The suffix keeps the row names distinct, as in "fees, no members" and "fees, no
            // members, on the worker".
            QTest::addRow("%s%s", c.name, worker ? ", on the worker" : "")
                << QString::fromLatin1(c.screen) << QString::fromLatin1(c.table) << QString::fromLatin1(c.title)
                << worker;
        }
    }
}

// The order is fixed: choose the thread, seed, hide the table, open the screen, retry while it is
// hidden, bring it back and retry again.
void TestFailedLoads::failedFirstLoadShowsWhyAndTryAgainShowsTheData()
{
    QFETCH(QString, screen);
    QFETCH(QString, table);
    QFETCH(QString, title);
    QFETCH(bool, worker);

    // The setting is static and outlives a row, so every row sets it, and does so before a screen
    // can start reading.
    BackgroundReader::setInline(!worker);
    // On the worker the results arrive later, so each load is waited for before its outcome is
    // checked. A false result from the wait fails the test.
    const auto settle = [] {
        return BackgroundReader::waitForIdle();
    };
    // Seeding comes before the rename, as the inserts need the tables under their usual names.
    const qint64 ali = addDueMember();
    addExpense();
    // Table names are the test's own constants, never user text.
    db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_away").arg(table));

    // Opened only now, so that the very first load fails. For "members" the table is called
    // "members_away" at this point and the load reports "no such table: members". Renaming keeps
    // the seeded rows, which dropping the table would lose.
    const Probe probe = open(screen, ali);
    QVERIFY(probe.screen != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(probe.screen->window()));
    QVERIFY(settle());

    // The cast gives null if the body is anything but the failed view, such as an empty list.
    auto *failed = qobject_cast<EmptyState *>(probe.shown());
    QVERIFY2(failed != nullptr, "the first load that failed does not show the failed view");
    QCOMPARE(failed->title(), title);
    QVERIFY2(failed->message().contains(QStringLiteral("no such table: ") + table), qPrintable(failed->message()));
    QCOMPARE(failed->actionButton()->text(), QStringLiteral("Try Again"));
    QVERIFY(failed->actionButton()->isVisible());
    // The bar is polled because its message may appear later than the failed view.
    QTRY_VERIFY2(barTexts(probe.screen).contains(QStringLiteral("no such table: ") + table),
                 qPrintable(barTexts(probe.screen)));
    QVERIFY(!probe.showsData());

    // Still broken: the failed view stays, with nothing else pretending.
    QTest::mouseClick(failed->actionButton(), Qt::LeftButton);
    QVERIFY(settle());
    // The same object must still be shown, not a new one that looks alike; the next click goes to
    // its button.
    QCOMPARE(probe.shown(), failed);

    db().exec(QStringLiteral("ALTER TABLE %1_away RENAME TO %1").arg(table));
    QTest::mouseClick(failed->actionButton(), Qt::LeftButton);
    QVERIFY(settle());
    // Only the pointers are compared, so this holds even if the failed view has been deleted by
    // now.
    QVERIFY(probe.shown() != failed);
    QVERIFY(probe.showsData());
}

QTEST_MAIN(TestFailedLoads)
#include "tst_failed_loads.moc"

/*
 * Checks that a change to the gym's data and its line in the activity log are stored together or
 * not at all, and that the log can be searched by text and by date. A table of writes drives the
 * first test: one seeded gym is changed once with the log insert made to fail and once more
 * without the fault, and text dumps of the tables tell whether anything was stored. The second
 * test appends four entries at pinned moments and filters them. The clock and the database are
 * shared state, so a fresh TestEnv is set up for each data row.
 */
#include <functional>
#include <memory>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "activity/activity_log.h"
#include "attendance/attendance_repository.h"
#include "database/database_helper.h"
#include "expenses/expense_repository.h"
#include "fees/payment_repository.h"
#include "members/fee_renewal.h"
#include "members/member_repository.h"
#include "packages/plan_repository.h"
#include "support/seed.h"
#include "support/test_env.h"
#include "utils/clock.h"
#include "utils/database_error.h"

namespace {

DatabaseHelper &db()
{
    // The repositories called below must write through this same connection, because the trigger
    // that makes the log fail is a temporary one and is seen by no other connection.
    return DatabaseHelper::instance();
}

// Every row of the tables a desk write can touch, as text: equal before and
// after means nothing was written.
QString contents()
{
    // Built as one string so that a single comparison covers seven tables. The table name and the
    // separators keep neighbouring cells and rows apart: "ab", "c" reads differently from "a",
    // "bc".
    QString text;
    for (const auto *table : {"members", "payments", "attendance", "plans", "expenses", "activity_log", "counters"}) {
        // Without a fixed order SQLite may return rows as it likes, and two equal tables could
        // then give different texts.
        QSqlQuery query = db().exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
        text += QLatin1String(table) + QLatin1Char(':');
        while (query.next()) {
            for (int i = 0; i < query.record().count(); ++i)
                text += query.value(i).toString() + QLatin1Char('|');
            text += QLatin1Char('\n');
        }
    }
    return text;
}

// Ids of the seeded rows, handed to the writes so that they have something to edit, void or
// delete.
struct Gym
{
    qint64 member = 0;
    qint64 payment = 0;
    qint64 plan = 0;
    qint64 expense = 0;
};

// Goes through the real repositories for the payment, plan and expense, so seeding may itself add
// log rows. The test therefore counts the log afterwards instead of expecting it to start empty.
Gym seedGym()
{
    Gym gym;
    gym.member = Seed::member().named(QStringLiteral("Ali Khan")).roll(7).addId();
    Payment paid;
    paid.memberId = gym.member;
    paid.amount = 2500;
    paid.paymentMethod = QStringLiteral("cash");
    paid.paymentDate = QStringLiteral("2025-03-01");
    // The id is optional and is dereferenced unchecked: seeding relies on this payment being
    // accepted and stored.
    gym.payment = *PaymentRepository().addPayment(paid).id;
    Plan plan;
    plan.name = QStringLiteral("Evening");
    plan.price = 3000;
    gym.plan = PlanRepository().addPlan(plan);
    Expense expense;
    expense.title = QStringLiteral("Electricity");
    expense.amount = 12000;
    expense.date = QStringLiteral("2025-03-02");
    expense.category = QStringLiteral("utilities");
    gym.expense = ExpenseRepository().addExpense(expense);
    return gym;
}

// One row of the table: a label for the test output, the action text expected in the log, and the
// change itself. The change runs twice on the same gym, so it must be repeatable once its first
// attempt has been rolled back.
struct Write
{
    const char *name;
    const char *action;
    std::function<void(const Gym &)> run;
    // What the write needs first (a visit to check out), before anything is compared.
    std::function<void(const Gym &)> prepare = {};
};

// Built once and then shared by the data function and the test, so an index means the same entry
// in both. A new kind of logged write is covered by adding an entry here.
const QList<Write> &writes()
{
    static const QList<Write> list{
        {"registration", "registration",
         [](const Gym &) {
             Member draft;
             draft.fullName = QStringLiteral("Sara Ahmed");
             draft.phone = QStringLiteral("03001112223");
             draft.plan = QStringLiteral("Basic Monthly");
             draft.monthlyFee = 2500;
             draft.joiningFee = 1000;
             draft.joinDate = QStringLiteral("2025-03-05");
             draft.expiresOn = QStringLiteral("2025-04-05");
             MemberRepository().registerMember(draft, PaymentMethod::EasyPaisa, 1);
         }},
        {"edit", "member_edit",
         [](const Gym &gym) {
             // Starts from the stored member so that the update differs from it in the name alone.
             Member member = *MemberRepository().getMemberById(gym.member);
             member.fullName = QStringLiteral("Ali Raza Khan");
             MemberRepository().updateMember(member);
         }},
        {"payment", "payment",
         [](const Gym &gym) {
             FeeRenewal renewal(*MemberRepository().getMemberById(gym.member));
             renewal.amountText = QStringLiteral("2500");
             renewal.collect();
         }},
        {"void", "void",
         [](const Gym &gym) {
             PaymentRepository().voidPayment(gym.payment, QStringLiteral("typo"));
         }},
        {"expiry adjustment", "expiry_adjustment",
         [](const Gym &gym) {
             MemberRepository().adjustMemberExpiry(gym.member, QStringLiteral("2025-05-01"),
                                                   QStringLiteral("2025-04-01"), QStringLiteral("injury"));
         }},
        {"deactivate", "deactivate",
         [](const Gym &gym) {
             MemberRepository().deactivateMember(gym.member);
         }},
        {"reactivate", "reactivate", [](const Gym &gym) { MemberRepository().reactivateMember(gym.member); },
         [](const Gym &gym) {
             // Set by plain SQL rather than by deactivateMember, which would log a row of its own.
             db().exec(QStringLiteral("UPDATE members SET status = 'inactive' WHERE id = ?"), {gym.member});
         }},
        {"check-in", "check_in",
         [](const Gym &gym) {
             AttendanceRepository().checkInOrOut(gym.member, QStringLiteral("2025-03-05"));
         }},
        {"check-out", "check_out",
         [](const Gym &gym) { AttendanceRepository().checkInOrOut(gym.member, QStringLiteral("2025-03-05")); },
         [](const Gym &gym) {
             // An open visit from 08:00 makes the same checkInOrOut call take its check-out
             // branch; without it the tap would be logged as check_in.
             Seed::visit(gym.member).on(QStringLiteral("2025-03-05")).in(QStringLiteral("08:00")).add();
         }},
        {"visit removed", "visit_removed",
         [](const Gym &gym) { AttendanceRepository().removeVisit(gym.member, QStringLiteral("2025-03-05")); },
         [](const Gym &gym) {
             Seed::visit(gym.member).on(QStringLiteral("2025-03-05")).in(QStringLiteral("08:00")).add();
         }},
        {"mark all present", "mark_all_present",
         [](const Gym &gym) {
             AttendanceRepository().markAllPresent({gym.member}, QStringLiteral("2025-03-05"));
         }},
        {"package added", "package_add",
         [](const Gym &) {
             Plan plan;
             plan.name = QStringLiteral("Ramadan");
             plan.price = 1500;
             PlanRepository().addPlan(plan);
         }},
        {"package edited", "package_edit",
         [](const Gym &gym) {
             Plan plan;
             plan.name = QStringLiteral("Evening Plus");
             plan.price = 3500;
             PlanRepository().updatePlan(gym.plan, plan);
         }},
        {"package turned off", "package_edit",
         [](const Gym &gym) {
             // Switching a package off is expected under the same action as an edit, so two
             // entries of this table share "package_edit".
             PlanRepository().setActive(gym.plan, false);
         }},
        {"package deleted", "package_delete",
         [](const Gym &gym) {
             PlanRepository().deletePlan(gym.plan);
         }},
        {"expense added", "expense_add",
         [](const Gym &) {
             Expense expense;
             expense.title = QStringLiteral("Rent");
             expense.amount = 40000;
             expense.date = QStringLiteral("2025-03-05");
             expense.category = QStringLiteral("rent");
             ExpenseRepository().addExpense(expense);
         }},
        {"expense deleted", "expense_delete",
         [](const Gym &gym) {
             ExpenseRepository().deleteExpense(gym.expense);
         }},
    };
    return list;
}

} // namespace

class TestActivityLog final : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void eachWriteLogsOneRowInItsOwnTransaction_data();
    void eachWriteLogsOneRowInItsOwnTransaction();
    void entries_searchAndDates_data();
    void entries_searchAndDates();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TestActivityLog::eachWriteLogsOneRowInItsOwnTransaction_data()
{
    QTest::addColumn<int>("index");
    // The index travels through the data table because a Write holds std::function members and is
    // not declared as a metatype.
    for (int i = 0; i < writes().size(); ++i)
        QTest::newRow(writes().at(i).name) << i;
}

void TestActivityLog::eachWriteLogsOneRowInItsOwnTransaction()
{
    QFETCH(int, index);
    const Write &write = writes().at(index);
    const Gym gym = seedGym();
    if (write.prepare)
        write.prepare(gym);
    // Taken after seeding and preparation, so that the later difference of one belongs to the
    // write alone.
    const qint64 logged = ActivityLog::entries({}).size();

    // The log row is the last statement of each change: when it fails, the
    // change must go with it.
    const QString before = contents();
    // RAISE(ABORT) undoes just the failing insert and leaves an open transaction open. Earlier
    // statements of the change disappear only if the write rolls its transaction back, which is
    // what the comparison of contents checks.
    db().exec(QStringLiteral("CREATE TEMP TRIGGER refuse_log BEFORE INSERT ON activity_log "
                             "BEGIN SELECT RAISE(ABORT, 'the log is full'); END"));
    bool refused = false;
    try {
        write.run(gym);
    } catch (const TravikError &) {
        refused = true;
    }
    // Dropped before the checks, since a failing check leaves the function at once, and before the
    // second run, which has to be able to log.
    db().exec(QStringLiteral("DROP TRIGGER temp.refuse_log"));
    QVERIFY2(refused, "the write reported success without its log row");
    QCOMPARE(contents(), before);

    // Without the fault: the change and exactly one row naming it.
    write.run(gym);
    QVERIFY(contents() != before);
    const QList<ActivityLog::Entry> log = ActivityLog::entries({});
    // One more than before, not merely more: a write built from several steps must still leave a
    // single entry.
    QCOMPARE(log.size(), logged + 1);
    // Entries come newest first, so the row just written is at the front.
    QCOMPARE(log.first().action, QString::fromLatin1(write.action));
    QCOMPARE(log.first().at, QStringLiteral("2025-03-05 10:00:00"));
    QVERIFY(!log.first().detail.isEmpty());
}

void TestActivityLog::entries_searchAndDates_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("details");

    // The reverse of the order in which the test appends its rows.
    const QStringList all{"Ali 100% paid", "Sara_Khan checked in", "Void of R-000001: typo", "Backup saved"};
    QTest::newRow("everything, newest first") << ""
                                              << ""
                                              << "" << all;
    QTest::newRow("search in any case") << "sara"
                                        << ""
                                        << "" << QStringList{"Sara_Khan checked in"};
    QTest::newRow("search by action label") << "backup"
                                            << ""
                                            << "" << QStringList{"Backup saved"};
    // Taken as a LIKE wildcard, the percent sign would let "0%" match the zeros of "Void of
    // R-000001: typo" as well.
    QTest::newRow("percent is no wildcard") << "0%"
                                            << ""
                                            << "" << QStringList{"Ali 100% paid"};
    // As a wildcard the underscore stands for one character, so "a_k" would also find the "ack" in
    // "Backup saved".
    QTest::newRow("underscore is no wildcard") << "a_k"
                                               << ""
                                               << "" << QStringList{"Sara_Khan checked in"};
    // The two entries lie on the very edges of the range, 3 March 00:00:00 and 4 March 23:59:59.
    // Comparing the stored time with the bare text "2025-03-04" would lose the later one.
    QTest::newRow("last day included whole")
        << ""
        << "2025-03-03"
        << "2025-03-04" << QStringList{"Sara_Khan checked in", "Void of R-000001: typo"};
    // An empty date leaves that end of the range open.
    QTest::newRow("from only") << ""
                               << "2025-03-05"
                               << "" << QStringList{"Ali 100% paid"};
    QTest::newRow("to only") << ""
                             << ""
                             << "2025-03-02" << QStringList{"Backup saved"};
    QTest::newRow("search and dates") << "void"
                                      << "2025-03-01"
                                      << "2025-03-04" << QStringList{"Void of R-000001: typo"};
}

void TestActivityLog::entries_searchAndDates()
{
    QFETCH(QString, search);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, details);

    const struct
    {
        QDateTime at;
        const char *action;
        const char *detail;
    } rows[] = {
        {QDateTime(QDate(2025, 3, 2), QTime(9, 0)), "backup", "Backup saved"},
        {QDateTime(QDate(2025, 3, 3), QTime(0, 0)), "void", "Void of R-000001: typo"},
        {QDateTime(QDate(2025, 3, 4), QTime(23, 59, 59)), "check_in", "Sara_Khan checked in"},
        {QDateTime(QDate(2025, 3, 5), QTime(10, 0)), "payment", "Ali 100% paid"},
    };
    // Appended oldest first, so an answer in insertion order would fail the first data row.
    for (const auto &row : rows) {
        TestEnv::setToday(row.at.date());
        // Pinned after setToday, so that the exact time of the row is what counts when the entry
        // is stamped.
        Clock::pin(row.at);
        ActivityLog::append(QLatin1String(row.action), std::nullopt, std::nullopt, QString::fromUtf8(row.detail));
    }

    QStringList shown;
    for (const ActivityLog::Entry &entry : ActivityLog::entries({search, from, to}))
        shown.append(entry.detail);
    QCOMPARE(shown, details);
}

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestActivityLog)
#include "tst_activity_log.moc"

/*
 * Runs the demo data generator against a real database and checks the outcome with SQL. Most rules
 * are data rows of one test, each a query that counts matching rows. Other tests cover exact
 * attendance totals, a refused request, repeatability by seed and a second run on the same
 * database. init() and cleanup() give each data row its own TestEnv, so nothing generated for one
 * reaches the next.
 */
#include <memory>

#include <QDate>
#include <QFile>
#include <QTest>

#include "database/database_helper.h"
#include "demo_data.h"
#include "support/test_env.h"
#include "utils/database_error.h"

namespace {

// TestEnv pins today to 2025-03-05 at 10:00; the sweep last ran yesterday.
constexpr auto kToday = "2025-03-05";
// Statuses are judged by this date and not by today, because the sweep has not run today yet.
constexpr auto kYesterday = "2025-03-04";
constexpr auto kGraceCutoff = "2025-02-12"; // yesterday less the 20-day grace period
// Both ends count: 25 days of October, then 30, 31, 31 and 28, and 5 of March make 150.
constexpr auto kFirstDay = "2024-10-07";    // 150 days of history end today

// Reads the first value of the first row. No row at all gives -1, so it cannot pass for a count of
// zero.
qint64 count(const QString &sql)
{
    const Rows rows = readMaps(DatabaseHelper::instance().exec(sql));
    return rows.isEmpty() ? -1 : rows.first().first().toLongLong();
}

// Writes the five tables out as text, ordered by their first column, so that two databases with
// the same content give the same bytes.
QByteArray dump()
{
    QByteArray text;
    for (const char *table : {"members", "payments", "attendance", "settings", "expenses"}) {
        for (const Row &row : readMaps(DatabaseHelper::instance().exec(
                 QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table))))) {
            for (const QVariant &value : row)
                text += value.toString().toUtf8() + '|';
            text += '\n';
        }
    }
    return text;
}

// The 150 days belong together with kFirstDay; change one and the other must follow.
DemoOptions smallGym(quint32 seed = 5)
{
    DemoOptions options;
    options.members = 300;
    options.days = 150;
    options.seed = seed;
    return options;
}

} // namespace

class TestDemoData final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row as well, not just once per test function.
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void gymFollowsTheRules_data();
    void gymFollowsTheRules();
    void exactAttendanceRows_data();
    void exactAttendanceRows();
    void tooManyAttendanceRowsWriteNothing();
    void sameSeedSameGym();
    void addsAfterExistingMembers();

private:
    std::unique_ptr<TestEnv> m_env;
};

// Each row counts the rows that break one rule; "some" rows must find at
// least one, the others none.
void TestDemoData::gymFollowsTheRules_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("some");

    // sql is taken by value because the placeholders are replaced in place. No placeholder is the
    // beginning of another, so the order of the replacements does not matter.
    const auto add = [](const char *name, QString sql, bool some = false) {
        sql.replace(QLatin1String("%today"), QLatin1String(kToday))
            .replace(QLatin1String("%yesterday"), QLatin1String(kYesterday))
            .replace(QLatin1String("%cutoff"), QLatin1String(kGraceCutoff))
            .replace(QLatin1String("%first"), QLatin1String(kFirstDay));
        QTest::newRow(name) << sql << some;
    };
    // Statuses as yesterday's sweep left them.
    add("active past yesterday", "SELECT COUNT(*) FROM members WHERE status = 'active' AND expiry_date < '%yesterday'");
    // Both limits are outside: expired members may have expiry dates from 2025-02-13 to
    // 2025-03-03. One that ended on 2025-03-04 was still active when the sweep ran that day.
    add("expired outside the grace period", "SELECT COUNT(*) FROM members WHERE status = 'expired' AND (expiry_date >= "
                                            "'%yesterday' OR expiry_date <= '%cutoff')");
    // The cutoff day itself is over: 2025-02-12 must be inactive, 2025-02-13 not yet.
    add("grace period over but not inactive",
        "SELECT COUNT(*) FROM members WHERE status != 'inactive' AND expiry_date <= '%cutoff'");
    add("some active",
        "SELECT COUNT(*) FROM members WHERE status = 'active' AND expiry_date > date('%today', '+7 days')", true);
    // With today at 2025-03-05 this is 2025-03-06 to 2025-03-12; the row before it takes later
    // dates, so no member counts in both.
    add("some expiring soon",
        "SELECT COUNT(*) FROM members WHERE status = 'active' AND expiry_date > '%today' AND expiry_date <= "
        "date('%today', "
        "'+7 days')",
        true);
    // Takes in expired members and also active ones whose last day is yesterday or today.
    add("some due", "SELECT COUNT(*) FROM members WHERE status != 'inactive' AND expiry_date <= '%today'", true);
    add("some expired", "SELECT COUNT(*) FROM members WHERE status = 'expired'", true);
    add("some inactive", "SELECT COUNT(*) FROM members WHERE status = 'inactive'", true);
    // Member fields.
    add("phone not 03XX-XXXXXXX",
        "SELECT COUNT(*) FROM members WHERE phone NOT GLOB '03[0-9][0-9]-[0-9][0-9][0-9][0-9][0-9][0-9][0-9]'");
    // The CNIC is optional, so NULL is no breach; the next row makes sure that some members have
    // one.
    add("malformed CNIC", "SELECT COUNT(*) FROM members WHERE cnic IS NOT NULL AND cnic NOT GLOB "
                          "'[0-9][0-9][0-9][0-9][0-9]-[0-9][0-9][0-9][0-9][0-9][0-9][0-9]-[0-9]'");
    add("some with CNIC", "SELECT COUNT(*) FROM members WHERE cnic IS NOT NULL", true);
    add("plan that does not exist", "SELECT COUNT(*) FROM members WHERE plan NOT IN (SELECT name FROM plans)");
    // The join drops a member whose plan is not in the table; the row before this one catches that
    // case.
    add("fees unlike the plan", "SELECT COUNT(*) FROM members m JOIN plans p ON p.name = m.plan "
                                "WHERE m.monthly_fee != p.price OR m.joining_fee != p.joining_fee");
    add("joined outside the history",
        "SELECT COUNT(*) FROM members WHERE join_date > '%today' OR join_date < '%first'");
    // Gives the number of surplus rows: rolls 1, 2 and 2 are 3 - 2 = 1.
    add("roll number twice", "SELECT COUNT(*) - COUNT(DISTINCT roll_no) FROM members");
    // Compares neighbours only, roll n with n + 1. Equal stamps pass, so several members may
    // register at the same moment.
    add("roll numbers out of joining order",
        "SELECT COUNT(*) FROM members a JOIN members b ON b.roll_no = a.roll_no + 1 WHERE b.created_at < a.created_at");
    // Payments.
    add("joining payment missing or doubled",
        "SELECT COUNT(*) FROM members m WHERE m.joining_fee > 0 AND (SELECT COUNT(*) FROM payments p "
        "WHERE p.member_id = m.id AND p.payment_type = 'joining' AND p.payment_date = m.join_date) != 1");
    add("no first monthly payment at joining",
        "SELECT COUNT(*) FROM members m WHERE NOT EXISTS (SELECT 1 FROM payments p WHERE p.member_id = m.id "
        "AND p.payment_type = 'monthly' AND p.payment_date = m.join_date)");
    add("payment after today", "SELECT COUNT(*) FROM payments WHERE payment_date > '%today'");
    add("unknown method",
        "SELECT COUNT(*) FROM payments WHERE payment_method NOT IN ('cash', 'easypaisa', 'jazzcash')");
    // The query returns 1 or 0 instead of a count, so "some" here means that exactly three methods
    // occur.
    add("some by each method", "SELECT COUNT(DISTINCT payment_method) = 3 FROM payments", true);
    // Adjustments are the one type allowed to have no receipt number.
    add("payment without a receipt number",
        "SELECT COUNT(*) FROM payments WHERE receipt_no IS NULL AND payment_type != 'adjustment'");
    add("receipt numbers out of id order",
        "SELECT COUNT(*) FROM payments a JOIN payments b ON b.receipt_no = a.receipt_no + 1 WHERE b.id < a.id");
    // Attendance.
    add("visit before joining or after today", "SELECT COUNT(*) FROM attendance a JOIN members m ON m.id = a.member_id "
                                               "WHERE a.date < m.join_date OR a.date > '%today'");
    // Comparing as text works because the hours have two digits: "09:30" sorts before "10:05". A
    // NULL check-out, someone still inside, compares as NULL and is not counted.
    add("check-out before check-in", "SELECT COUNT(*) FROM attendance WHERE checked_out_at < checked_in_at");
    add("time not HH:mm", "SELECT COUNT(*) FROM attendance WHERE checked_in_at NOT GLOB '[0-2][0-9]:[0-5][0-9]' "
                          "OR (checked_out_at IS NOT NULL AND checked_out_at NOT GLOB '[0-2][0-9]:[0-5][0-9]')");
    // The pinned clock stands at 10:00, so a check-in at exactly that minute is still allowed.
    add("visit today after now", "SELECT COUNT(*) FROM attendance WHERE date = '%today' AND checked_in_at > '10:00'");
    add("some visits today", "SELECT COUNT(*) FROM attendance WHERE date = '%today'", true);
    // What the sweep left behind.
    add("marker of today or later", "SELECT COUNT(*) FROM settings WHERE key LIKE 'notified_%' AND value >= '%today'");
    // Removing the prefix leaves the member's id: "notified_expiry_12" becomes 12, which must be
    // in members.
    add("marker for no member",
        "SELECT COUNT(*) FROM settings WHERE key LIKE 'notified_%' AND CAST(replace(replace(replace(key, "
        "'notified_expiry_', ''), 'notified_deactivate_', ''), 'notified_motivation_', '') AS INTEGER) "
        "NOT IN (SELECT id FROM members)");
    add("some expenses", "SELECT COUNT(*) FROM expenses WHERE date BETWEEN '%first' AND '%today'", true);
}

void TestDemoData::gymFollowsTheRules()
{
    QFETCH(QString, sql);
    QFETCH(bool, some);

    const DemoSummary summary = DemoData::generate(smallGym());

    // The totals come first, so a rule that wants no rows cannot pass merely because the table is
    // empty.
    QCOMPARE(summary.members, 300);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM members")), 300);
    const qint64 found = count(sql);
    if (some)
        QVERIFY2(found > 0, qPrintable(sql));
    else
        QCOMPARE(found, 0);
}

void TestDemoData::exactAttendanceRows_data()
{
    QTest::addColumn<int>("members");
    QTest::addColumn<int>("days");
    QTest::addColumn<qint64>("rows");

    QTest::newRow("none") << 40 << 60 << qint64(0);
    QTest::newRow("a few") << 40 << 60 << qint64(17);
    // 40 members over 60 days leave room for 2400 visits at one a day, so 1100 can be reached,
    // though not on paid-up days alone.
    QTest::newRow("more than paid-up days allow") << 40 << 60 << qint64(1100);
    QTest::newRow("no members") << 0 << 60 << qint64(0);
}

void TestDemoData::exactAttendanceRows()
{
    QFETCH(int, members);
    QFETCH(int, days);
    QFETCH(qint64, rows);

    DemoOptions options;
    options.members = members;
    options.days = days;
    options.attendanceRows = rows;
    const DemoSummary summary = DemoData::generate(options);

    // The summary and the table are checked apart, so a total that is reported but not written
    // fails.
    QCOMPARE(summary.attendance, rows);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM attendance")), rows);
}

void TestDemoData::tooManyAttendanceRowsWriteNothing()
{
    DemoOptions options;
    options.members = 10;
    options.days = 10;
    options.attendanceRows = 101; // ten members cannot come more than 100 times in ten days
    QVERIFY_THROWS_EXCEPTION(DatabaseError, DemoData::generate(options));
    // The refusal must leave the database as it was, without members from a run that stopped
    // halfway.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM members")), 0);
}

void TestDemoData::sameSeedSameGym()
{
    DatabaseHelper &db = DatabaseHelper::instance();
    // Closes the database before its file is removed, so the next run starts from nothing. Without
    // this the second run would add its members after the first 300, and the dumps would differ
    // even with equal seeds.
    const auto fresh = [&] {
        db.closeDatabase();
        QFile::remove(DatabaseHelper::getDbPath());
    };
    DemoData::generate(smallGym(9));
    const QByteArray first = dump();
    fresh();
    DemoData::generate(smallGym(9));
    const QByteArray again = dump();
    fresh();
    DemoData::generate(smallGym(10));
    const QByteArray other = dump();

    QCOMPARE(again, first);
    // A different seed must show in the dump; otherwise the equality above would also hold for a
    // generator that ignores its seed.
    QVERIFY(other != first);
}

void TestDemoData::addsAfterExistingMembers()
{
    DemoOptions options = smallGym();
    options.members = 20;
    DemoData::generate(options);
    // A new seed makes the second group differ from the first, while the database stays the same.
    options.seed = 6;
    DemoData::generate(options);

    // Together the three checks prove the numbering: 40 different whole numbers between 1 and 40
    // leave no gap and no repeat, so the second run went on at 21.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT roll_no) FROM members")), 40);
    QCOMPARE(count(QStringLiteral("SELECT MIN(roll_no) FROM members")), 1);
    QCOMPARE(count(QStringLiteral("SELECT MAX(roll_no) FROM members")), 40);
}

// Only a QCoreApplication is created, so these tests need no display.
QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demo_data.moc"

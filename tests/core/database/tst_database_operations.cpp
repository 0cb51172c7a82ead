/*
 * Checks the database layer end to end against a real database that is rebuilt for each test run.
 * Statements go through the shared `helper()`, with SQL text either written inline or built by
 * `Sql`, and results are read back as rows, records, counts or settings. Several tests close the
 * connection before checking, so that what they read comes from the stored database and not from
 * the open connection. Expected counts and sums rest on the three plans a new database already
 * contains and on its empty members table.
 */
#include <memory>

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QTest>

#include "database/database_helper.h"
#include "database/settings.h"
#include "database/sql.h"
#include "members/member_repository.h"
#include "support/database_test_support.h"
#include "support/test_env.h"
#include "utils/database_error.h"

using namespace DbTest;

// The generic operations, the settings store and transactions, on a new database.
class TestDatabaseOperations final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before every data row, so rows of
    // `valuesStoredVerbatim` cannot see each other's inserts.
    void init() { m_env = std::make_unique<TestEnv>(); }
    // Runs even after a failed check. Releasing here means the old environment is gone before
    // `init()` builds the next one, as `make_unique` would otherwise construct the new one while
    // the old still lived.
    void cleanup() { m_env.reset(); }

    void constraintsHold();
    void insertWithExistingIdReplaces();
    void genericOperations();
    // Qt Test links a `_data` slot to the test of the same name by the suffix alone; renaming one
    // without the other leaves `QFETCH` with no data.
    void nextRollNo_data();
    void nextRollNo();
    void settings();
    void valuesStoredVerbatim_data();
    void valuesStoredVerbatim();
    void closeDatabaseReopens();
    void transactionCommits();
    void transactionRollsBackOnThrow();
    void nestedRollbackKeepsOuter();
    void outerThrowUndoesInner();

private:
    // Held by pointer because one test object serves the whole run, while the environment must
    // last for a single test.
    std::unique_ptr<TestEnv> m_env;
};

void TestDatabaseOperations::constraintsHold()
{
    const qint64 id = helper()
                          .exec(Sql::insertOrReplace(QStringLiteral("members"), member(1, QStringLiteral("Ali"), 0)))
                          .lastInsertId()
                          .toLongLong();
    const QString insertAttendance = QStringLiteral("INSERT INTO attendance (member_id, date) VALUES (?, ?)");
    helper().exec(insertAttendance, {id, QStringLiteral("2025-03-05")});
    // The same member and date a second time must be refused, which shows that the pair is unique.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, helper().exec(insertAttendance, {id, QStringLiteral("2025-03-05")}));
    // No member has this id, so the pair is new and only the reference to the member can be at
    // fault.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, helper().exec(insertAttendance, {id + 100, QStringLiteral("2025-03-05")}));
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError, helper()
                           .exec(Sql::insertOrReplace(QStringLiteral("payments"), payment(id + 100, 1, "monthly")))
                           .lastInsertId()
                           .toLongLong());

    // Foreign keys stay on for the reopened connection too.
    helper().closeDatabase();
    // SQLite keeps foreign key enforcement per connection, so it has to be switched on at each
    // open. This statement is also the one that reopens the database after the close.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, helper().exec(insertAttendance, {id + 100, QStringLiteral("2025-03-06")}));
    // Only the very first insert may have left a row.
    QCOMPARE(count(QStringLiteral("attendance")), 1);
}

void TestDatabaseOperations::insertWithExistingIdReplaces()
{
    // Plan 1 is switched off first so that the later check for `is_active` = 1 proves a reset to
    // the default; an untouched plan could pass it without any reset.
    helper().exec(
        Sql::update(QStringLiteral("plans"), {{QStringLiteral("is_active"), 0}}, QStringLiteral("id = ?"), {1}));
    const Row student{{QStringLiteral("id"), 1},
                      {QStringLiteral("name"), QStringLiteral("Student")},
                      {QStringLiteral("duration_months"), 1},
                      {QStringLiteral("price"), 1500.0}};
    QCOMPARE(helper().exec(Sql::insertOrReplace(QStringLiteral("plans"), student)).lastInsertId().toLongLong(), 1);

    // Still three plans: the row with id 1 was replaced, not added beside the old one.
    QCOMPARE(count(QStringLiteral("plans")), 3);
    const Row plan = readMaps(helper().exec(QStringLiteral("SELECT * FROM plans WHERE id = ?"), {1})).first();
    QCOMPARE(plan.value(QStringLiteral("name")).toString(), QStringLiteral("Student"));
    QCOMPARE(plan.value(QStringLiteral("price")).toDouble(), 1500.0);
    // The whole row is replaced: columns not given take their defaults again.
    QCOMPARE(plan.value(QStringLiteral("is_active")).toInt(), 1);
    QCOMPARE(plan.value(QStringLiteral("joining_fee")).toDouble(), 0.0);

    // Without an id the same values become a new row, numbered 4 after the existing 1 to 3.
    Row fresh = student;
    fresh.remove(QStringLiteral("id"));
    QCOMPARE(helper().exec(Sql::insertOrReplace(QStringLiteral("plans"), fresh)).lastInsertId().toLongLong(), 4);
}

void TestDatabaseOperations::genericOperations()
{
    // Values bind in placeholder order: the first 1 is the duration limit, the second the row
    // limit.
    const Rows longest = readMaps(helper().exec(
        QStringLiteral("SELECT * FROM plans WHERE duration_months > ? ORDER BY price DESC LIMIT ?"), {1, 1}));
    QCOMPARE(longest.size(), 1);
    QCOMPARE(longest.first().value(QStringLiteral("name")).toString(), QStringLiteral("Yearly Premium"));

    QCOMPARE(helper()
                 .exec(Sql::update(QStringLiteral("plans"), {{QStringLiteral("price"), 7000.0}},
                                   QStringLiteral("duration_months >= ?"), {3}))
                 .numRowsAffected(),
             2);
    // Two plans now cost 7000 and the untouched one 2500, so 2 × 7000 + 2500 = 16500.
    QCOMPARE(readMaps(helper().exec(QStringLiteral("SELECT SUM(price) AS total FROM plans")))
                 .first()
                 .value("total")
                 .toDouble(),
             16500.0);
    QCOMPARE(helper().exec(QStringLiteral("DELETE FROM plans WHERE price = ?"), {7000.0}).numRowsAffected(), 2);
    // Matching no row is not an error; it just reports zero affected rows.
    QCOMPARE(helper().exec(QStringLiteral("DELETE FROM plans WHERE id = ?"), {99}).numRowsAffected(), 0);

    // Records keep the column order of the SELECT, so price must be field 0 and id field 2,
    // whatever the order in the table.
    const QList<QSqlRecord> records = readRecords(helper().exec(QStringLiteral("SELECT price, name, id FROM plans")));
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().fieldName(0), QStringLiteral("price"));
    QCOMPARE(records.first().fieldName(2), QStringLiteral("id"));

    // Caught by hand because the message is checked as well as the type: the database's own text
    // has to reach the caller.
    try {
        readMaps(helper().exec(QStringLiteral("SELECT * FROM no_such_table")));
        QFAIL("no error");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(QLatin1String("no such table")), qPrintable(error.message()));
    }
}

void TestDatabaseOperations::nextRollNo_data()
{
    QTest::addColumn<QList<qint64>>("rolls");
    QTest::addColumn<int>("next");

    QTest::newRow("no members") << QList<qint64>{} << 1;
    // The next number follows the highest one, so 7 gives 8 and the gap from 3 to 6 is not filled.
    QTest::newRow("1, 2 and 7") << QList<qint64>{1, 2, 7} << 8;
    // Insertion order must not matter: going by the last row, 3, would give 4 instead of 13.
    QTest::newRow("unordered") << QList<qint64>{12, 3} << 13;
}

void TestDatabaseOperations::nextRollNo()
{
    QFETCH(QList<qint64>, rolls);
    QFETCH(int, next);
    for (const qint64 roll : rolls)
        helper().exec(
            Sql::insertOrReplace(QStringLiteral("members"), member(roll, QStringLiteral("M%1").arg(roll), 0)));
    QCOMPARE(MemberRepository().nextRollNo(), next);
}

void TestDatabaseOperations::settings()
{
    QCOMPARE(setting(QStringLiteral("auto_backup_path")), kAbsent);

    helper().setSetting(QStringLiteral("auto_backup_path"), QStringLiteral("/first"));
    helper().setSetting(QStringLiteral("auto_backup_path"), QStringLiteral("/second"));
    QCOMPARE(setting(QStringLiteral("auto_backup_path")), QStringLiteral("/second"));
    // Setting a key twice overwrites its row; a second row would make this count 2.
    QCOMPARE(count(QStringLiteral("settings"), QStringLiteral("key = ?"), {QStringLiteral("auto_backup_path")}), 1);
    QCOMPARE(helper().getAllSettings().value(QStringLiteral("auto_backup_path")), QStringLiteral("/second"));

    // An unset text is stored as the empty text, never refused.
    helper().setSetting(QStringLiteral("gym_address"), QString());
    // Qt binds a null `QString` as SQL NULL, so this case differs from storing an ordinary empty
    // string.
    QCOMPARE(setting(QStringLiteral("gym_address")), QStringLiteral(""));
}

void TestDatabaseOperations::valuesStoredVerbatim_data()
{
    QTest::addColumn<QString>("value");

    QTest::newRow("quotes") << "O'Brien's \"Iron\" Gym";
    // Pasted into SQL text, this would end the string literal and start a second statement; bound
    // as a value it is plain text.
    QTest::newRow("statement") << "x'); DROP TABLE members; --";
    // These characters mean something to parameter binding and to LIKE, and must lose that meaning
    // inside a value.
    QTest::newRow("placeholders and wildcards") << "? ?1 :name %_ \\";
    QTest::newRow("emoji and line breaks") << "💪 Iron\r\nDen —\t✅";
    QTest::newRow("blanks kept") << "  padded  ";
}

void TestDatabaseOperations::valuesStoredVerbatim()
{
    QFETCH(QString, value);

    // The value doubles as the key, so both columns are tested with the same text.
    Settings::set(value, value);
    QCOMPARE(setting(value), value);
    const qint64 id = helper()
                          .exec(Sql::insertOrReplace(QStringLiteral("plans"), {{QStringLiteral("name"), value},
                                                                               {QStringLiteral("duration_months"), 1},
                                                                               {QStringLiteral("price"), 1.0}}))
                          .lastInsertId()
                          .toLongLong();
    const Rows found = readMaps(helper().exec(QStringLiteral("SELECT * FROM plans WHERE name = ?"), {value}));
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().value(QStringLiteral("id")).toLongLong(), id);
    QCOMPARE(found.first().value(QStringLiteral("name")).toString(), value);
    // The count also needs the members table to exist, so it would fail had the DROP statement
    // been run.
    QCOMPARE(count(QStringLiteral("members")), 0);
    // Three initial plans plus the one inserted here.
    QCOMPARE(count(QStringLiteral("plans")), 4);
}

void TestDatabaseOperations::closeDatabaseReopens()
{
    helper().closeDatabase(); // nothing open yet: no effect
    QVERIFY(!helper().isOpen());

    Settings::set(QStringLiteral("gym_name"), QStringLiteral("Reopened Gym"));
    QVERIFY(helper().isOpen());
    helper().closeDatabase();
    QVERIFY(!helper().isOpen());
    // The connection must also leave Qt's registry of named connections, not merely be closed.
    QVERIFY(!QSqlDatabase::contains(QString::fromLatin1(DatabaseHelper::kConnectionName)));
    helper().closeDatabase();

    // A read is enough to reopen the database, just as the write above was.
    QCOMPARE(setting(QStringLiteral("gym_name")), QStringLiteral("Reopened Gym"));
    QVERIFY(helper().isOpen());
    // Reopening must not add the initial plans again, which would raise the count above 3.
    QCOMPARE(count(QStringLiteral("plans")), 3);
}

void TestDatabaseOperations::transactionCommits()
{
    // `transaction()` hands back what the callable returns, here the new member's id; the call
    // below shows that a callable returning nothing works too.
    const qint64 id = helper().transaction([] {
        Settings::set(QStringLiteral("a"), QStringLiteral("1"));
        return helper()
            .exec(Sql::insertOrReplace(QStringLiteral("members"), member(1, QStringLiteral("Ali"), 0)))
            .lastInsertId()
            .toLongLong();
    });
    helper().transaction([] { Settings::set(QStringLiteral("b"), QStringLiteral("2")); });

    // Closing first makes the checks read committed data, since changes left in an open
    // transaction would be lost with the connection.
    helper().closeDatabase();
    QCOMPARE(setting(QStringLiteral("a")), QStringLiteral("1"));
    QCOMPARE(setting(QStringLiteral("b")), QStringLiteral("2"));
    QCOMPARE(count(QStringLiteral("members"), QStringLiteral("id = ?"), {id}), 1);
}

void TestDatabaseOperations::transactionRollsBackOnThrow()
{
    // The error here comes from the caller's own code and not from SQL, yet it must both undo the
    // setting and reach the caller.
    QVERIFY_THROWS_EXCEPTION(TravikError, helper().transaction([] {
        Settings::set(QStringLiteral("a"), QStringLiteral("1"));
        throw TravikError(QStringLiteral("stop"));
    }));
    QCOMPARE(setting(QStringLiteral("a")), kAbsent);

    // A failing statement undoes the statements before it and surfaces unchanged.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, helper().transaction([] {
        helper().exec(Sql::insertOrReplace(QStringLiteral("members"), member(1, QStringLiteral("Ali"), 0)));
        // Only `member_id` is given, and the test relies on the database refusing such a payment
        // after the member insert has succeeded.
        helper().exec(QStringLiteral("INSERT INTO payments (member_id) VALUES (1)"));
    }));
    QCOMPARE(count(QStringLiteral("members")), 0);

    // Afterwards the connection is usable outside any transaction.
    Settings::set(QStringLiteral("c"), QStringLiteral("3"));
    // Had a transaction been left open by the failures above, the setting would vanish with this
    // close.
    helper().closeDatabase();
    QCOMPARE(setting(QStringLiteral("c")), QStringLiteral("3"));
}

void TestDatabaseOperations::nestedRollbackKeepsOuter()
{
    helper().transaction([] {
        Settings::set(QStringLiteral("outer_before"), QStringLiteral("1"));
        try {
            helper().transaction([] {
                Settings::set(QStringLiteral("inner"), QStringLiteral("1"));
                throw TravikError(QStringLiteral("inner fails"));
            });
            // `QFAIL` returns from the enclosing lambda only, so the outer transaction would then
            // end normally and the checks below would still run.
            QFAIL("the inner failure was swallowed");
        } catch (const TravikError &error) {
            QCOMPARE(error.message(), QStringLiteral("inner fails"));
        }
        // Written after the inner rollback to show that the outer transaction is still open and
        // accepts statements.
        Settings::set(QStringLiteral("outer_after"), QStringLiteral("1"));
    });

    helper().closeDatabase();
    // Both outer settings survive and only the inner one is undone, so the inner rollback reaches
    // back no further than its own start.
    QCOMPARE(setting(QStringLiteral("outer_before")), QStringLiteral("1"));
    QCOMPARE(setting(QStringLiteral("inner")), kAbsent);
    QCOMPARE(setting(QStringLiteral("outer_after")), QStringLiteral("1"));
}

void TestDatabaseOperations::outerThrowUndoesInner()
{
    QVERIFY_THROWS_EXCEPTION(TravikError, helper().transaction([] {
        // The inner transaction ends without error, but its work becomes permanent only if the
        // outer one commits as well.
        helper().transaction([] { Settings::set(QStringLiteral("inner"), QStringLiteral("1")); });
        throw TravikError(QStringLiteral("outer fails"));
    }));
    QCOMPARE(setting(QStringLiteral("inner")), kAbsent);
}

// Creates a `QCoreApplication` without any GUI. The moc include has to follow because the
// `Q_OBJECT` class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDatabaseOperations)
#include "tst_database_operations.moc"

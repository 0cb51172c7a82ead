/*
 * Compares SqliteRows with QSqlQuery on the same connection, and checks its text sharing, bound
 * values and errors. A reader is built from a database, a statement and optional arguments; next()
 * moves to each row, column() turns a name into an index, and the typed getters take that index.
 * The expected values come from Qt itself where the two are compared, so Qt's conversions are the
 * rule and not SQLite's. The last test applies the same comparison to whole members, as the
 * repository returns them.
 */
#include <memory>

#include <QSqlQuery>
#include <QTest>

#include "database/database_helper.h"
#include "database/sqlite_rows.h"
#include "members/member.h"
#include "members/member_repository.h"
#include "support/database_test_support.h"
#include "support/test_env.h"
#include "utils/database_error.h"

using namespace DbTest;

// Rows read through SQLite's C interface must read exactly as through Qt SQL:
// the member lists switched from one to the other.
class TestSqliteRows final : public QObject
{
    Q_OBJECT

private slots:
    // A fresh database for each data row also lets boundValuesSelectRows create its table t every
    // time.
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void valuesReadAsThroughQtSql_data();
    void valuesReadAsThroughQtSql();
    void sharedTextsAreTheTexts();
    void boundValuesSelectRows_data();
    void boundValuesSelectRows();
    void failuresThrowSqliteMessage_data();
    void failuresThrowSqliteMessage();
    void membersReadAsThroughQtSql();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TestSqliteRows::valuesReadAsThroughQtSql_data()
{
    QTest::addColumn<QString>("literal");

    // What a file from elsewhere may hold in any column, whatever its type.
    QTest::newRow("integer") << "42";
    QTest::newRow("negative integer") << "-7";
    // This is 2^53 + 1, which a double cannot hold; an integer read that went through a double
    // would end in 2 instead of 3.
    QTest::newRow("large integer") << "9007199254740993";
    // QVariant rounds 2500.5 to the integer 2501, where SQLite's own conversion would cut it to
    // 2500, so the reader has to follow Qt.
    QTest::newRow("real") << "2500.5";
    // As text Qt gives "2500", while SQLite would write "2500.0".
    QTest::newRow("whole real") << "2500.0";
    QTest::newRow("small real") << "1e-7";
    QTest::newRow("text") << "'Ayesha Khan'";
    // Together with the null row this keeps empty text and NULL apart.
    QTest::newRow("empty text") << "''";
    QTest::newRow("text of digits") << "'0300 1234567'";
    QTest::newRow("numeric text") << "'12'";
    QTest::newRow("real text") << "'12.75'";
    QTest::newRow("word text") << "'lots'";
    QTest::newRow("non-latin text") << "'عائشہ 💪'";
    QTest::newRow("null") << "NULL";
    // The bytes 41 42 43 are "ABC", so a blob must read as that text.
    QTest::newRow("blob") << "x'414243'";
}

void TestSqliteRows::valuesReadAsThroughQtSql()
{
    QFETCH(QString, literal);
    const QString sql = QStringLiteral("SELECT %1 AS v").arg(literal);
    QSqlQuery query = helper().exec(sql);
    QVERIFY(query.next());
    const QVariant expected = query.value(0);

    SqliteRows rows(helper().database(), sql);
    QVERIFY(rows.next());
    const int v = rows.column("v");
    QCOMPARE(v, 0);
    QCOMPARE(rows.isNull(v), expected.isNull());
    QCOMPARE(rows.text(v), expected.toString());
    // Needed beside the comparison above, because QCOMPARE takes a null and an empty QString as
    // equal.
    QCOMPARE(rows.text(v).isNull(), expected.toString().isNull());
    QCOMPARE(rows.sharedText(v), expected.toString());
    QCOMPARE(rows.integer(v), expected.toLongLong());
    QCOMPARE(rows.real(v), expected.toDouble());
    // The statement yields one row. The checks after this use only the missing column, so they
    // need no current row.
    QVERIFY(!rows.next());

    // A column the statement does not return reads as a missing map value.
    QCOMPARE(rows.column("missing"), -1);
    // Index -1 is a valid argument to the getters, so callers can pass on the result of column()
    // without testing it first.
    QVERIFY(rows.isNull(-1));
    QVERIFY(rows.text(-1).isNull());
    QCOMPARE(rows.integer(-1), 0);
}

// The 23 values hold 19 distinct texts, and "active" comes back at positions 0, 10, 13 and 22. If
// the reader handed out a kept text for the wrong value, the lists would differ.
void TestSqliteRows::sharedTextsAreTheTexts()
{
    // More distinct values than the reader keeps, repeated out of order.
    const QStringList values{"active",  "expired", "inactive", "a", "b", "c", "d", "e", "f", "g", "active", "x",
                             "expired", "active",  "",         "h", "i", "j", "k", "l", "m", "n", "active"};
    QString sql = QStringLiteral("SELECT v FROM (");
    // Each value becomes one SELECT with its position as o; i = 1 adds " UNION ALL SELECT 1 AS o,
    // 'expired' AS v". The text goes between the quotes unescaped, so a value added to the list
    // must not contain a single quote.
    for (qsizetype i = 0; i < values.size(); ++i)
        sql += QStringLiteral("%1SELECT %2 AS o, '%3' AS v")
                   .arg(i ? QStringLiteral(" UNION ALL ") : QString())
                   .arg(i)
                   .arg(values.at(i));
    // UNION ALL promises no order, so the position column restores that of the list.
    sql += QStringLiteral(") ORDER BY o");
    SqliteRows rows(helper().database(), sql);
    QStringList read;
    while (rows.next())
        read.append(rows.sharedText(0));
    QCOMPARE(read, values);
}

void TestSqliteRows::boundValuesSelectRows_data()
{
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("expected");

    QTest::newRow("text") << QVariantList{QStringLiteral("b'; DROP TABLE t; --")} << "3";
    QTest::newRow("integer") << QVariantList{2} << "2";
    // SQLite compares numbers by value, so 2.0 finds the row that holds the integer 2.
    QTest::newRow("real") << QVariantList{2.0} << "2";
    // In SQL, k = NULL is never true, so binding a null selects no row.
    QTest::newRow("null matches nothing") << QVariantList{QVariant()} << "";
}

void TestSqliteRows::boundValuesSelectRows()
{
    QFETCH(QVariantList, arguments);
    QFETCH(QString, expected);
    // k has no type, so SQLite stores 'a' as text and 2 as an integer, without converting either.
    helper().exec(QStringLiteral("CREATE TABLE t (id INTEGER, k)"));
    helper().exec(QStringLiteral("INSERT INTO t VALUES (1, 'a'), (2, 2), (3, 'b''; DROP TABLE t; --')"));
    SqliteRows rows(helper().database(), QStringLiteral("SELECT id FROM t WHERE k = ? ORDER BY id"), arguments);
    QStringList ids;
    while (rows.next())
        ids.append(rows.text(0));
    QCOMPARE(ids.join(QLatin1Char(',')), expected);
    // All three rows are still there, so the bound text was compared as data and not run as SQL.
    QCOMPARE(count(QStringLiteral("t")), 3);
}

void TestSqliteRows::failuresThrowSqliteMessage_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("no such table") << "SELECT * FROM nowhere" << QVariantList{} << "no such table: nowhere";
    QTest::newRow("syntax") << "SELEC 1" << QVariantList{} << "near \"SELEC\": syntax error";
    // SQLite would treat an unbound parameter as NULL and carry on; here a wrong number of values
    // is an error in both directions.
    QTest::newRow("too few values") << "SELECT ?, ?" << QVariantList{1} << "Parameter count mismatch";
    QTest::newRow("too many values") << "SELECT ?" << QVariantList{1, 2} << "Parameter count mismatch";
}

void TestSqliteRows::failuresThrowSqliteMessage()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, message);
    // Both the constructor and next() are inside the try, so the test does not fix which of them
    // reports the error.
    try {
        SqliteRows rows(helper().database(), sql, arguments);
        rows.next();
        QFAIL("no error");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.message(), message);
    }
}

void TestSqliteRows::membersReadAsThroughQtSql()
{
    // Every column of the table, including odd values a file may hold.
    helper().exec(QStringLiteral(
        "INSERT INTO members (uuid, roll_no, full_name, phone, cnic, emergency_contact, photo_path, plan, "
        "joining_fee, monthly_fee, join_date, expiry_date, status, notification_dismissed, fee_reminded, notes, "
        "created_at, updated_at, frozen_from, frozen_until, freeze_reason) VALUES "
        "('u1', 1, 'Ayesha Khan', '03001234567', NULL, '0300 7654321', NULL, 'Basic Monthly', 1000, 2500.5, "
        "'2025-01-01', '2025-02-01', 'active', 0, 1, 'Morning batch', '2025-01-01 08:00:00', '2025-01-01 08:00:00', "
        "NULL, NULL, NULL), "
        "('u2', 2, 'Bilal', '03111111111', '35202-1234567-1', NULL, '/photos/b.jpg', 'Yearly Premium', 'lots', "
        "'24000', '2024-03-05', '2025-03-05', 'frozen', 1, 0, NULL, '2024-03-05 09:30:00', '2024-03-06 10:00:00', "
        "'2025-03-01', '2025-03-15', 'Travelling'), "
        "('u3', 3, 'عائشہ', '0322', '', '', '', 'Basic Monthly', 0, 0, '2025-02-28', 'soon', 'expired', 0, 0, '', "
        "'x', 'y', '', NULL, NULL)"));
    // The order matters: the repository's list is compared with this one element by element.
    QSqlQuery query = helper().exec(QStringLiteral("SELECT * FROM members ORDER BY roll_no"));
    const QList<Member> expected = Member::fromQuery(query);
    // QCOMPARE leaves the function when it fails, so the at(1) and at(2) below stay in range.
    QCOMPARE(expected.size(), 3);
    QCOMPARE(MemberRepository().getAllMembers(), expected);
    QCOMPARE(MemberRepository().getAllMembers(QStringLiteral("frozen")), QList<Member>{expected.at(1)});
    QCOMPARE(MemberRepository().getMemberById(*expected.at(2).id), expected.at(2));
}

QTEST_GUILESS_MAIN(TestSqliteRows)
#include "tst_sqlite_rows.moc"

/*
 * Checks what happens when the SQLite file behind helper() is opened: where it is looked for,
 * whether an earlier file is copied in, how tables and default rows are made, how version 1 and 2
 * files are upgraded, what is repaired, and which files are refused. The connection is shared and
 * opens on first use, so closing it and then running a query is how a test brings about another
 * opening. Files have to be put in place or altered while the helper is closed, mostly through a
 * RawConnection that is gone before the helper opens again. Rows from the data functions are run
 * one by one, with a new environment for each.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "database/database_helper.h"
#include "database/settings.h"
#include "database/sql.h"
#include "fees/payment_repository.h"
#include "members/member_repository.h"
#include "support/database_test_support.h"
#include "support/test_env.h"
#include "utils/database_error.h"

using namespace DbTest;

namespace {

// "name|type|notnull|default|pk" for each column, in table order.
QStringList columnsOf(const QString &table)
{
    QStringList columns;
    for (const QSqlRecord &c : readRecords(helper().exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))) {
        columns.append(
            QStringList{c.value(QStringLiteral("name")).toString(), c.value(QStringLiteral("type")).toString(),
                        c.value(QStringLiteral("notnull")).toString(), c.value(QStringLiteral("dflt_value")).toString(),
                        c.value(QStringLiteral("pk")).toString()}
                .join(QLatin1Char('|')));
    }
    return columns;
}

// Reduces "roll_no|INTEGER|1|0|0" to "roll_no" and sorts. Sorting makes tables comparable whose
// columns were added later and so stand in another place. Types and defaults are dropped here, so
// only names are compared.
QStringList namesOnly(const QStringList &columns)
{
    QStringList names;
    for (const QString &column : columns)
        names.append(column.section(QLatin1Char('|'), 0, 0));
    std::sort(names.begin(), names.end());
    return names;
}

// Uses the platform's separator between the parts but leaves separators inside a part alone, so
// "/l" keeps its slash on Windows too. dbPath() evens that out before comparing.
QString join(const QStringList &parts)
{
    return parts.join(QDir::separator());
}

// The order counts: newDatabaseRows() expects the settings rows to have been inserted in just this
// order. The values are compared character by character, so a changed default text has to be
// changed here too. The reminder interval is left out because it is not seeded with these but
// added afterwards by the repair.
const QList<std::pair<QString, QString>> kDefaultSettings{
    {QStringLiteral("gym_name"), QStringLiteral("My Gym")},
    {QStringLiteral("gym_address"), QStringLiteral("")},
    {QStringLiteral("gym_phone"), QStringLiteral("")},
    {QStringLiteral("owner_whatsapp"), QStringLiteral("")},
    {QStringLiteral("welcome_message_template"),
     QStringLiteral("💪 Welcome to {gym}!\n\nHi {name}, you're officially a member!\n\n🔢 Your Roll No: *{roll_no}*\n"
                    "📋 Plan: {plan}\n💰 Joining Fee Paid: Rs {joining_fee}\n📅 Monthly Fee: Rs {monthly_fee}\n"
                    "⏰ Valid Until: {expiry}\n\nFrom next month, just pay Rs {monthly_fee} to renew.\n\n"
                    "To check or renew, use Roll No: {roll_no}\nQuestions? WhatsApp us anytime! 💪")},
    {QStringLiteral("fee_reminder_template"),
     QStringLiteral(
         "⚠️ Fee Reminder — {gym}\n\nHi {name} (Roll No: {roll_no}),\n\nYour membership expires in "
         "*{days} day(s)*.\nMonthly Fee: Rs {amount}\n\nPlease renew to continue training!\nContact: {gym}")},
    {QStringLiteral("receipt_template"),
     QStringLiteral("✅ Payment Received — {gym}\n\nReceipt: {receipt_no}\nMember: {name} (Roll No: {roll_no})\n"
                    "Amount: Rs {amount}\nType: {type}\nMethod: {method}\nDate: {date}\nValid Until: {expiry}\n\n"
                    "Thank you! 💪 — {gym}")},
    {QStringLiteral("expiry_warning_template"),
     QStringLiteral("🔴 Expired — {gym}\n\nHi {name} (Roll No: {roll_no}),\nYour membership has expired today.\n"
                    "Renew now: Rs {amount}\n— {gym}")},
    {QStringLiteral("inactive_motivation_template"),
     QStringLiteral(
         "💪 We Miss You at {gym}!\n\nHi {name}, it's been a while since we saw you!\n\n"
         "🏋️ Your fitness journey doesn't end here.\nEvery champion takes breaks — but the real ones come "
         "back stronger!\n\n🔥 Your gym family is waiting for you.\nCome back and let's crush those goals "
         "together!\n\nSee you soon! 💪\n— {gym}")},
};

// The settings that an upgrade from version 1 overwrites with the defaults above. Version 2 files
// keep theirs, apart from a receipt template that still has the old default text.
const QStringList kTemplateKeys{QStringLiteral("welcome_message_template"), QStringLiteral("fee_reminder_template"),
                                QStringLiteral("receipt_template"), QStringLiteral("expiry_warning_template"),
                                QStringLiteral("inactive_motivation_template")};

// "id:receipt_no" of every payment in id order, "-" for none.
QStringList receiptNumbers()
{
    // Showing the row id beside the number makes gaps and skipped rows visible: "3:-" is payment 3
    // without a number, and "5:3" is payment 5 with receipt 3.
    QStringList numbers;
    for (const QSqlRecord &r :
         readRecords(helper().exec(QStringLiteral("SELECT id, receipt_no FROM payments ORDER BY id")))) {
        numbers.append(r.value(0).toString() + QLatin1Char(':') +
                       (r.value(1).isNull() ? QStringLiteral("-") : r.value(1).toString()));
    }
    return numbers;
}

// Goes through PaymentRepository and not plain SQL, so that the number comes from the same counter
// the program uses. Returns the receipt number, or 0 where the payment got none; 0 is free for
// this because the numbers start at 1. An adjustment carries no money, the other types a fixed
// 2500.
qint64 addPaymentFor(qint64 memberId, const QString &type)
{
    Payment payment;
    payment.memberId = memberId;
    payment.amount = type == QLatin1String("adjustment") ? 0.0 : 2500.0;
    payment.paymentType = type;
    payment.paymentMethod = QStringLiteral("cash");
    payment.paymentDate = QStringLiteral("2026-12-21");
    return PaymentRepository().addPayment(payment).receiptNo.value_or(0);
}

// An unknown key gives a null string, which compares equal to an empty one. A mistyped key would
// therefore look like a setting whose default is empty.
QString defaultSetting(const QString &key)
{
    for (const auto &[k, v] : kDefaultSettings) {
        if (k == key)
            return v;
    }
    return {};
}

} // namespace

// Where the file lives, how it is seeded, created, upgraded and repaired, and
// how an opening fails.
class TestDatabaseHelper final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row as well as before each plain test, so one row cannot
    // build on what another has left behind.
    void init() { m_env = std::make_unique<TestEnv>(); }
    // Runs after a failed row too. A failed check returns from the test function at once, so
    // clean-up that must happen belongs here or in a destructor, not at the end of a test.
    void cleanup() { m_env.reset(); }

    void dbPath_data();
    void dbPath();
    void opensInCurrentFolderWithoutAnyBase();
    void seedsFromLegacyFile_data();
    void seedsFromLegacyFile();
    void seedsOnlyOnce();
    void seedingFailureIsLogged();

    void newDatabaseRows();
    void newDatabaseSchema_data();
    void newDatabaseSchema();
    void upgradesVersion1File();
    void upgradesVersion2File();
    void receiptTemplateOnUpgrade_data();
    void receiptTemplateOnUpgrade();
    void receiptNumbersAreNeverHandedOutTwice_data();
    void receiptNumbersAreNeverHandedOutTwice();
    void upgradedMemberGetsOneJoiningPayment();
    void backfillCreatesAtMostOneJoiningPayment();
    void repairKeepsExistingSettings();
    void openingAddsMissingLookupIndexes();
    void listQueriesFindRowsByIndex_data();
    void listQueriesFindRowsByIndex();
    void newerVersionIsRefusedUntouched_data();
    void newerVersionIsRefusedUntouched();
    void unversionedTablesAreAdopted();
    void backfillSkipsFeesThatAreNotNumbers();

    void cannotOpen_data();
    void cannotOpen();

private:
    // Held by pointer because one test object serves the whole run while the environment is
    // replaced for each row.
    std::unique_ptr<TestEnv> m_env;
};

void TestDatabaseHelper::dbPath_data()
{
    // The rows spell out the order of preference. Lower-ranking variables are set as well where
    // possible, so a row fails if the order is swapped and not only if a variable is ignored.
    QTest::addColumn<QByteArray>("localAppData");
    QTest::addColumn<QByteArray>("appData");
    QTest::addColumn<QByteArray>("xdgDataHome");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("expected");

    // A default-constructed QByteArray is null, whereas QByteArray("") further down is empty but
    // not null. The two compare equal with ==, and only isNull() tells them apart.
    const QByteArray unset;
    QTest::newRow("LOCALAPPDATA first") << QByteArray("/l") << QByteArray("/a") << QByteArray("/x") << QByteArray("/h")
                                        << join({QStringLiteral("/l"), QStringLiteral("Travik"),
                                                 QStringLiteral("travik.db")});
    QTest::newRow("APPDATA next") << unset << QByteArray("/a") << QByteArray("/x") << QByteArray("/h")
                                  << join(
                                         {QStringLiteral("/a"), QStringLiteral("Travik"), QStringLiteral("travik.db")});
    // An empty value must not be used as a base folder. The search moves on to APPDATA and ends at
    // /a/Travik/travik.db.
    QTest::newRow("empty LOCALAPPDATA counts as unset")
        << QByteArray("") << QByteArray("/a") << unset << unset
        << join({QStringLiteral("/a"), QStringLiteral("Travik"), QStringLiteral("travik.db")});
#ifndef Q_OS_WIN
    // This row and the next are left out on Windows. Both Windows variables are unset in them, as
    // they rank higher and would hide the result.
    QTest::newRow("XDG_DATA_HOME") << unset << unset << QByteArray("/x") << QByteArray("/h")
                                   << join({QStringLiteral("/x"), QStringLiteral("Travik"),
                                            QStringLiteral("travik.db")});
    // HOME is only the start of the path here: ".local" and "share" are added to it, while the
    // other variables name the data folder itself.
    QTest::newRow("HOME/.local/share") << unset << unset << unset << QByteArray("/h")
                                       << join({QStringLiteral("/h"), QStringLiteral(".local"), QStringLiteral("share"),
                                                QStringLiteral("Travik"), QStringLiteral("travik.db")});
#endif
    // The result is a relative path, so the place it means depends on the current folder when the
    // file is opened. The next test covers that.
    QTest::newRow("none: current folder")
        << unset << unset << unset << unset
        << join({QStringLiteral("."), QStringLiteral("Travik"), QStringLiteral("travik.db")});
}

void TestDatabaseHelper::dbPath()
{
    QFETCH(QByteArray, localAppData);
    QFETCH(QByteArray, appData);
    QFETCH(QByteArray, xdgDataHome);
    QFETCH(QByteArray, home);
    QFETCH(QString, expected);

    const EnvGuard guard({"XDG_DATA_HOME", "HOME"});
    EnvGuard::set("LOCALAPPDATA", localAppData);
    EnvGuard::set("APPDATA", appData);
    EnvGuard::set("XDG_DATA_HOME", xdgDataHome);
    EnvGuard::set("HOME", home);
    // The expected text mixes the slashes of the literals with the separators added by join(), so
    // it is brought into native form first.
    QCOMPARE(DatabaseHelper::getDbPath(), QDir::toNativeSeparators(expected));
}

void TestDatabaseHelper::opensInCurrentFolderWithoutAnyBase()
{
    const EnvGuard guard({"XDG_DATA_HOME", "HOME"});
    // With all four gone, the path falls back to ./Travik/travik.db.
    for (const char *name : {"LOCALAPPDATA", "APPDATA", "XDG_DATA_HOME", "HOME"})
        qunsetenv(name);
    const QString work = m_env->root() + QStringLiteral("/work");
    const CurrentDirGuard cwd(work);

    // This query is what opens the database. Three plans show that the file was created and
    // filled, not just opened.
    QCOMPARE(count(QStringLiteral("plans")), 3);
    // Checked by absolute path, to prove that "." was taken as the work folder.
    QVERIFY(QFileInfo(work + QStringLiteral("/Travik/travik.db")).isFile());
    // Closed while work is still the current folder, because the database path is relative to it.
    // The cwd guard ends with this function, before cleanup() runs.
    helper().closeDatabase();
}

void TestDatabaseHelper::seedsFromLegacyFile_data()
{
    // Paths are relative to the current folder. The search goes outwards from there, at most two
    // folders up in these rows, and in each folder the .sqlite name is tried before travik.db.
    // "present" is not listed in order of preference, so the position in that list must not
    // matter.
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("travik.db here") << QStringList{"travik.db"} << "travik.db";
    QTest::newRow("brightmoor file wins")
        << QStringList{"travik.db", "travik_brightmoor_gym.sqlite", "../travik_brightmoor_gym.sqlite"}
        << "travik_brightmoor_gym.sqlite";
    // Nearness beats the name: travik.db one folder up is taken although the preferred .sqlite
    // name exists two folders up.
    QTest::newRow("one folder up before two")
        << QStringList{"../travik.db", "../../travik_brightmoor_gym.sqlite"} << "../travik.db";
    QTest::newRow("brightmoor one up before travik.db one up")
        << QStringList{"../travik.db", "../travik_brightmoor_gym.sqlite"} << "../travik_brightmoor_gym.sqlite";
    QTest::newRow("two folders up") << QStringList{"../../travik.db"} << "../../travik.db";
    // An empty "chosen" tells the test to expect a newly made database and no copying.
    QTest::newRow("nothing to seed from") << QStringList{} << "";
}

void TestDatabaseHelper::seedsFromLegacyFile()
{
    QFETCH(QStringList, present);
    QFETCH(QString, chosen);

    // Three folders deep, so that "../../" still leads to a folder inside this test's own root
    // (root/a) and finds nothing that lies outside it.
    const QString work = m_env->root() + QStringLiteral("/a/b/c");
    const CurrentDirGuard cwd(work);
    // Each candidate is a version-1 file whose gym name says where it lay.
    for (const QString &relative : present) {
        const QString path = QDir(work).filePath(relative);
        QVERIFY(installVersion1File(path));
        // Lives for one turn of the loop, so the connection is closed before the helper looks at
        // the file.
        RawConnection raw(path);
        // exec() gives back the error text, so comparing with an empty QString checks that the
        // statement worked. The relative path becomes the gym name and later identifies the file
        // that was copied.
        QCOMPARE(raw.exec(QStringLiteral("UPDATE settings SET value = '%1' WHERE key = 'gym_name'").arg(relative)),
                 QString());
    }
    const QString source = QDir(work).filePath(chosen);
    // Read after the gym name was changed and before the helper opens, so a difference at the end
    // can only come from the opening. With nothing chosen, "source" is just the folder, hence the
    // check.
    const QByteArray sourceBytes = chosen.isEmpty() ? QByteArray() : readFile(source);

    // Has to exist before database() is called, since the copying is logged during that call.
    const LogCapture log;
    helper().database();

    if (chosen.isEmpty()) {
        // The default name shows that the database was built from nothing.
        QCOMPARE(setting(QStringLiteral("gym_name")), QStringLiteral("My Gym"));
        QVERIFY(!log.anyStartsWith(QStringLiteral("Successfully copied")));
        return;
    }
    QCOMPARE(setting(QStringLiteral("gym_name")), chosen);
    // A new database has no members, so the three must have come with the copied file.
    QCOMPARE(count(QStringLiteral("members")), 3);
    // cleanPath() resolves the "..", as the logged path does: root/a/b/c/../travik.db is reported
    // as root/a/b/travik.db.
    const QString line = QStringLiteral("Successfully copied database from ") +
                         QDir::toNativeSeparators(QDir::cleanPath(source)) + QStringLiteral(" to ") + m_env->dbPath();
    QVERIFY2(log.lines().contains(line), qPrintable(log.lines().join(QLatin1Char('\n'))));
    // The earlier installation's file is read, never changed.
    QCOMPARE(readFile(source), sourceBytes);
}

void TestDatabaseHelper::seedsOnlyOnce()
{
    const QString work = m_env->root() + QStringLiteral("/work");
    const CurrentDirGuard cwd(work);
    // This file stays in place during both openings, so it would be there to copy a second time.
    QVERIFY(installVersion1File(work + QStringLiteral("/travik.db")));

    QCOMPARE(count(QStringLiteral("members")), 3);
    // Leaves a trace of work done after the copy. If the second opening copied again, the count
    // would be back at 3 and the deletion lost.
    helper().exec(QStringLiteral("DELETE FROM members WHERE full_name = ?"), {QStringLiteral("Bilal Shah")});
    helper().closeDatabase();

    // Started only after the first opening, whose copy message would otherwise be found here.
    const LogCapture log;
    QCOMPARE(count(QStringLiteral("members")), 2);
    QVERIFY(!log.anyStartsWith(QStringLiteral("Successfully copied")));
}

void TestDatabaseHelper::seedingFailureIsLogged()
{
    const QString work = m_env->root() + QStringLiteral("/work");
    const CurrentDirGuard cwd(work);
    QVERIFY(installVersion1File(work + QStringLiteral("/travik.db")));
    // The data folder cannot be made: its parent is a file.
    const QString blocker = m_env->root() + QStringLiteral("/blocker");
    QVERIFY(writeFile(blocker, "not a folder"));
    // The folder for the database would have to be made inside a regular file, which no file
    // system allows. The legacy file itself is fine, so the failure lies on the target side.
    qputenv("LOCALAPPDATA", QDir::toNativeSeparators(blocker).toUtf8());

    const LogCapture log;
    // Two things are expected of one call: the failed copy is only logged, and the opening that
    // follows then throws, because it needs the same folder.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, helper().database());
    // Only the part up to the colon is compared; the reason after it is left open.
    const QString prefix = QStringLiteral("Error seeding database from ") +
                           QDir::toNativeSeparators(work + QStringLiteral("/travik.db")) + QStringLiteral(": ");
    QVERIFY2(log.anyStartsWith(prefix), qPrintable(log.lines().join(QLatin1Char('\n'))));
    QVERIFY(!helper().isOpen());
}

void TestDatabaseHelper::newDatabaseRows()
{
    const Rows plans = readMaps(helper().exec(QStringLiteral("SELECT * FROM plans ORDER BY id")));
    QCOMPARE(plans.size(), 3);
    // Name, months, joining fee and price, in the order of the plan ids.
    const QList<std::tuple<QString, int, double, double>> expected{
        {QStringLiteral("Basic Monthly"), 1, 1000.0, 2500.0},
        {QStringLiteral("Quarterly Plan"), 3, 500.0, 6500.0},
        {QStringLiteral("Yearly Premium"), 12, 0.0, 24000.0},
    };
    // Indexing into "expected" is within bounds because the size check above returns from the test
    // unless there are exactly three plans.
    for (qsizetype i = 0; i < plans.size(); ++i) {
        const Row &plan = plans.at(i);
        const auto &[name, months, joiningFee, price] = expected.at(i);
        QCOMPARE(plan.value(QStringLiteral("name")).toString(), name);
        QCOMPARE(plan.value(QStringLiteral("duration_months")).toInt(), months);
        QCOMPARE(plan.value(QStringLiteral("joining_fee")).toDouble(), joiningFee);
        QCOMPARE(plan.value(QStringLiteral("price")).toDouble(), price);
        QVERIFY(plan.value(QStringLiteral("description")).isNull());
        QCOMPARE(plan.value(QStringLiteral("is_active")).toInt(), 1);
    }

    // Nine seeded rows in their order, then the interval added by the repair.
    QStringList keys;
    // The key is text, so rowid is a separate number that grows with each insertion and shows the
    // order of writing. A default written again with INSERT OR REPLACE would get a new rowid and
    // move to the end of this list.
    for (const QSqlRecord &r :
         readRecords(helper().exec(QStringLiteral("SELECT key, value FROM settings ORDER BY rowid"))))
        keys.append(r.value(0).toString());
    QStringList expectedKeys;
    for (const auto &[key, value] : kDefaultSettings)
        expectedKeys.append(key);
    expectedKeys.append(QStringLiteral("motivation_reminder_interval_days"));
    QCOMPARE(keys, expectedKeys);
    const QMap<QString, QString> settings = Settings::all();
    for (const auto &[key, value] : kDefaultSettings)
        QCOMPARE(settings.value(key), value);
    QCOMPARE(settings.value(QStringLiteral("motivation_reminder_interval_days")), QStringLiteral("3"));

    QCOMPARE(count(QStringLiteral("expenses")), 0);
    QCOMPARE(count(QStringLiteral("members")), 0);
    QCOMPARE(count(QStringLiteral("payments")), 0);
    // The version is stored in the file's own header field, which is 0 in a new SQLite file until
    // something sets it.
    QCOMPARE(scalar(QStringLiteral("PRAGMA user_version")).toInt(), 3);
    // SQLite keeps this switch per connection and not in the file, so the helper has to turn it on
    // at each opening. Without it, foreign keys are declared but not enforced.
    QCOMPARE(scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);

    QStringList indexes;
    // The name filter leaves out the indexes SQLite makes by itself for primary keys and unique
    // columns, which are called sqlite_autoindex_ and so on.
    for (const QSqlRecord &r : readRecords(helper().exec(
             QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx%' "
                            "ORDER BY name")))) {
        const QString name = r.value(0).toString();
        // scalar() takes the first row, which is the index's leading column. For an expression
        // SQLite reports a null name, and the entry ends after the dot: "idx_members_join_month
        // members.".
        const QString column = scalar(QStringLiteral("SELECT name FROM pragma_index_info(?)"), {name}).toString();
        indexes.append(name + QLatin1Char(' ') + r.value(1).toString() + QLatin1Char('.') + column);
    }
    // An index's first column; the month of joining is an expression.
    QCOMPARE(indexes,
             QStringList({"idx_activity_log_at activity_log.at", "idx_attendance_date attendance.date",
                          "idx_members_expiry_date members.expiry_date", "idx_members_join_month members.",
                          "idx_members_roll_no members.roll_no", "idx_members_status members.status",
                          "idx_members_status_expiry members.status", "idx_payments_joining payments.member_id",
                          "idx_payments_member_date payments.member_id", "idx_payments_member_id payments.member_id",
                          "idx_payments_payment_date payments.payment_date",
                          "idx_payments_receipt_no payments.receipt_no",
                          "idx_payments_voids_receipt_no payments.voids_receipt_no"}));
    // "unique" is an SQL keyword and has to be quoted as a column name. The unique index still
    // permits many payments without a receipt number, because SQLite treats nulls as different
    // from each other.
    QCOMPARE(scalar(QStringLiteral("SELECT \"unique\" FROM pragma_index_list('payments') WHERE name = ?"),
                    {QStringLiteral("idx_payments_receipt_no")})
                 .toInt(),
             1);
    // The counter holds the last number handed out, so 0 means that the first payment will get
    // number 1.
    QCOMPARE(scalar(QStringLiteral("SELECT value FROM counters WHERE name = 'receipt_no'")).toInt(), 0);
}

void TestDatabaseHelper::newDatabaseSchema_data()
{
    // Each entry has the form made by columnsOf(). Order matters for a new database; for upgraded
    // files only the names are compared.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");

    // The id shows notnull 0 although it is the primary key, because table_info reports only a
    // declared NOT NULL. Defaults appear as SQL text, which is why 'active' keeps its quotes.
    QTest::newRow("members") << "members"
                             << QStringList{"id|INTEGER|0||1",
                                            "uuid|TEXT|1||0",
                                            "roll_no|INTEGER|1|0|0",
                                            "full_name|TEXT|1||0",
                                            "phone|TEXT|1||0",
                                            "cnic|TEXT|0||0",
                                            "emergency_contact|TEXT|0||0",
                                            "photo_path|TEXT|0||0",
                                            "plan|TEXT|1||0",
                                            "joining_fee|REAL|1|0|0",
                                            "monthly_fee|REAL|1||0",
                                            "join_date|TEXT|1||0",
                                            "expiry_date|TEXT|1||0",
                                            "status|TEXT|1|'active'|0",
                                            "notification_dismissed|INTEGER|1|0|0",
                                            "fee_reminded|INTEGER|1|0|0",
                                            "notes|TEXT|0||0",
                                            "created_at|TEXT|1||0",
                                            "updated_at|TEXT|1||0",
                                            "frozen_from|TEXT|0||0",
                                            "frozen_until|TEXT|0||0",
                                            "freeze_reason|TEXT|0||0"};
    QTest::newRow("attendance") << "attendance"
                                << QStringList{"id|INTEGER|0||1", "member_id|INTEGER|1||0", "date|TEXT|1||0",
                                               "checked_in_at|TEXT|0||0", "checked_out_at|TEXT|0||0"};
    // receipt_no is nullable and has no default, since an adjustment gets no number. months_paid
    // defaults to 1, so a payment that covers no month has to write 0 itself.
    QTest::newRow("payments") << "payments"
                              << QStringList{"id|INTEGER|0||1",
                                             "member_id|INTEGER|1||0",
                                             "amount|REAL|1||0",
                                             "payment_type|TEXT|1|'monthly'|0",
                                             "payment_method|TEXT|1||0",
                                             "payment_date|TEXT|1||0",
                                             "months_paid|INTEGER|0|1|0",
                                             "notes|TEXT|0||0",
                                             "receipt_sent|INTEGER|0|0|0",
                                             "created_at|TEXT|1||0",
                                             "receipt_no|INTEGER|0||0",
                                             "voids_receipt_no|INTEGER|0||0",
                                             "void_reason|TEXT|0||0"};
    QTest::newRow("plans") << "plans"
                           << QStringList{"id|INTEGER|0||1",        "name|TEXT|1||0",  "duration_months|INTEGER|1||0",
                                          "joining_fee|REAL|1|0|0", "price|REAL|1||0", "description|TEXT|0||0",
                                          "is_active|INTEGER|0|1|0"};
    QTest::newRow("settings") << "settings" << QStringList{"key|TEXT|0||1", "value|TEXT|1||0"};
    QTest::newRow("expenses") << "expenses" << QStringList{"id|INTEGER|0||1", "title|TEXT|1||0",    "amount|REAL|1||0",
                                                           "date|TEXT|1||0",  "category|TEXT|1||0", "notes|TEXT|0||0"};
    QTest::newRow("activity_log") << "activity_log" << QStringList{"id|INTEGER|0||1",        "at|TEXT|1||0",
                                                                   "action|TEXT|1||0",       "member_id|INTEGER|0||0",
                                                                   "record_id|INTEGER|0||0", "detail|TEXT|1||0"};
    QTest::newRow("counters") << "counters" << QStringList{"name|TEXT|0||1", "value|INTEGER|1||0"};
}

void TestDatabaseHelper::newDatabaseSchema()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QCOMPARE(columnsOf(table), columns);

    // Version-1 and version-2 files end up with the same columns, if in another order.
    for (const auto install : {&installVersion1File, &installVersion2File}) {
        // The helper must let go of the file first: Windows refuses to delete an open file, and
        // elsewhere the old connection would go on working with the deleted one.
        helper().closeDatabase();
        QFile::remove(m_env->dbPath());
        // Installed at the database's own path, so nothing is seeded; the columnsOf() call on the
        // next line opens the file and upgrades it.
        QVERIFY(install(m_env->dbPath()));
        QCOMPARE(namesOnly(columnsOf(table)), namesOnly(columns));
    }
}

void TestDatabaseHelper::upgradesVersion1File()
{
    // Put in place before the helper is first used. The upgrade happens inside the first query
    // below.
    QVERIFY(installVersion1File(m_env->dbPath()));

    QCOMPARE(scalar(QStringLiteral("PRAGMA user_version")).toInt(), 3);

    // Members keep their data; roll numbers follow the ids, new columns take their defaults.
    const Rows members = readMaps(helper().exec(QStringLiteral("SELECT * FROM members ORDER BY id")));
    QCOMPARE(members.size(), 3);
    QList<qint64> rolls;
    for (const Row &m : members) {
        rolls.append(m.value(QStringLiteral("roll_no")).toLongLong());
        QCOMPARE(m.value(QStringLiteral("joining_fee")).toDouble(), 0.0);
        QCOMPARE(m.value(QStringLiteral("notification_dismissed")).toInt(), 0);
        QCOMPARE(m.value(QStringLiteral("fee_reminded")).toInt(), 0);
    }
    // The ids in the file are 1, 2 and 5. The gap is carried over into the roll numbers and is not
    // closed up.
    QCOMPARE(rolls, QList<qint64>({1, 2, 5}));
    QCOMPARE(members.at(1).value(QStringLiteral("full_name")).toString(), QStringLiteral("Sara Malik"));
    QCOMPARE(members.at(1).value(QStringLiteral("notes")).toString(), QStringLiteral("Morning batch"));
    // One more than the highest roll number, 5 + 1; the free numbers 3 and 4 are not filled.
    QCOMPARE(MemberRepository().nextRollNo(), 6);

    // Version 1 had no joining fee, so the back-fill finds nothing to book.
    QCOMPARE(count(QStringLiteral("payments")), 2);
    QCOMPARE(count(QStringLiteral("payments"), QStringLiteral("payment_type = 'monthly'")), 2);
    QCOMPARE(count(QStringLiteral("plans")), 3);
    QCOMPARE(count(QStringLiteral("plans"), QStringLiteral("joining_fee = 0 AND description IS NULL")), 3);
    QCOMPARE(scalar(QStringLiteral("SELECT name FROM plans WHERE id = 3")).toString(),
             QStringLiteral("Ramadan Special"));
    QVERIFY(scalar(QStringLiteral("SELECT checked_out_at FROM attendance WHERE id = 1")).isNull());
    QCOMPARE(count(QStringLiteral("expenses")), 0);
    // A new database has 13 indexes with this prefix. Without the five lookup indexes, which have
    // a test of their own, 8 must remain.
    QCOMPARE(count(QStringLiteral("sqlite_master"),
                   QStringLiteral("type = 'index' AND name LIKE 'idx%' AND name NOT IN ('idx_members_expiry_date', "
                                  "'idx_members_status_expiry', 'idx_payments_member_date', 'idx_members_join_month', "
                                  "'idx_payments_joining')")),
             8);
    // Both old payments took money, so they are numbered from 1 in the order of their ids.
    QCOMPARE(receiptNumbers(), QStringList({"1:1", "2:2"}));

    // Every template becomes the current default; other settings stay.
    const QMap<QString, QString> settings = Settings::all();
    for (const QString &key : kTemplateKeys)
        QCOMPARE(settings.value(key), defaultSetting(key));
    QCOMPARE(settings.value(QStringLiteral("gym_name")), QStringLiteral("Brightmoor Fitness"));
    QCOMPARE(settings.value(QStringLiteral("gym_phone")), QStringLiteral("042-35761234"));
    QCOMPARE(settings.value(QStringLiteral("sms_message_footer")), QStringLiteral("Sent from Brightmoor Fitness"));
    QCOMPARE(settings.value(QStringLiteral("deactivate_threshold_days")), QStringLiteral("30"));
    QCOMPARE(settings.value(QStringLiteral("motivation_reminder_interval_days")), QStringLiteral("3"));
    // The total catches settings that were lost or added without being named above.
    QCOMPARE(settings.size(), 12);
}

void TestDatabaseHelper::upgradesVersion2File()
{
    QVERIFY(installVersion2File(m_env->dbPath()));

    QCOMPARE(scalar(QStringLiteral("PRAGMA user_version")).toInt(), 3);
    // Numbered in id order over the gap the deleted payment 4 left; the
    // expiry adjustment took no money and gets no number.
    QCOMPARE(receiptNumbers(), QStringList({"1:1", "2:2", "3:-", "5:3", "6:4"}));
    // The counter has to stand at the highest number given, or the next payment would try to use a
    // number already taken.
    QCOMPARE(scalar(QStringLiteral("SELECT value FROM counters WHERE name = 'receipt_no'")).toInt(), 4);

    // The rows stay as they were; the new columns are empty.
    QCOMPARE(count(QStringLiteral("members")), 3);
    QCOMPARE(count(QStringLiteral("members"),
                   QStringLiteral("frozen_from IS NULL AND frozen_until IS NULL AND freeze_reason IS NULL")),
             3);
    QCOMPARE(scalar(QStringLiteral("SELECT full_name FROM members WHERE roll_no = 7")).toString(),
             QStringLiteral("Bilal Shah"));
    QCOMPARE(scalar(QStringLiteral("SELECT notes FROM members WHERE id = 2")).toString(),
             QStringLiteral("Morning batch"));
    QCOMPARE(count(QStringLiteral("payments")), 5);
    // Together with the count of five, the sum shows that no amount was altered and that the
    // back-fill booked nothing extra.
    QCOMPARE(scalar(QStringLiteral("SELECT SUM(amount) FROM payments")).toDouble(), 12500.0);
    QCOMPARE(count(QStringLiteral("payments"), QStringLiteral("voids_receipt_no IS NULL AND void_reason IS NULL")), 5);
    QCOMPARE(scalar(QStringLiteral("SELECT notes FROM payments WHERE id = 5")).toString(),
             QStringLiteral("Paid in advance"));
    QCOMPARE(count(QStringLiteral("attendance")), 1);
    QCOMPARE(count(QStringLiteral("expenses")), 1);
    QCOMPARE(count(QStringLiteral("plans")), 3);
    QCOMPARE(count(QStringLiteral("activity_log")), 0);
    // The gym's own texts stay: only a version-1 file gets the new templates.
    QCOMPARE(setting(QStringLiteral("receipt_template")), QStringLiteral("Got Rs {amount} from {name}, thanks! {gym}"));
    QCOMPARE(setting(QStringLiteral("gym_name")), QStringLiteral("Iron Yard"));
    // The highest roll number is 7, although there are only three members.
    QCOMPARE(MemberRepository().nextRollNo(), 8);

    // The next payment continues the numbers, and a second opening changes nothing.
    QCOMPARE(addPaymentFor(1, QStringLiteral("monthly")), 5);
    helper().closeDatabase();
    // Payment 8 carries receipt 5: row ids and receipt numbers run independently. The earlier
    // pairs must be the same as before closing, so numbering is not done over at a later opening.
    QCOMPARE(receiptNumbers(), QStringList({"1:1", "2:2", "3:-", "5:3", "6:4", "8:5"}));
}

void TestDatabaseHelper::receiptTemplateOnUpgrade_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("upgraded");
    // The same as the present default except that it lacks the line "Receipt: {receipt_no}".
    const QString previous = QStringLiteral(
        "✅ Payment Received — {gym}\n\nMember: {name} (Roll No: {roll_no})\nAmount: Rs {amount}\nType: {type}\n"
        "Method: {method}\nDate: {date}\nValid Until: {expiry}\n\nThank you! 💪 — {gym}");
    QTest::newRow("the old default becomes the new one")
        << previous << defaultSetting(QStringLiteral("receipt_template"));
    // A few words added at the end are enough to make it the gym's own text, so the stored value
    // must match the old default as a whole.
    QTest::newRow("the gym's own text stays")
        << previous + QStringLiteral(" Come again!") << previous + QStringLiteral(" Come again!");
}

void TestDatabaseHelper::receiptTemplateOnUpgrade()
{
    QFETCH(QString, stored);
    QFETCH(QString, upgraded);
    QVERIFY(installVersion2File(m_env->dbPath()));
    {
        // The block ends the raw connection before the helper opens the file. The template is
        // placed between single quotes in the statement, so a row for this test must not contain
        // an apostrophe.
        RawConnection raw(m_env->dbPath());
        QCOMPARE(
            raw.exec(QStringLiteral("UPDATE settings SET value = '%1' WHERE key = 'receipt_template'").arg(stored)),
            QString());
    }
    QCOMPARE(setting(QStringLiteral("receipt_template")), upgraded);
}

void TestDatabaseHelper::receiptNumbersAreNeverHandedOutTwice_data()
{
    // "change" is SQL run after the upgrade and one further payment, which has row id 8 and
    // receipt number 5. "next" is the number the following money payment must get.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("reopened");
    QTest::addColumn<qint64>("next");
    // Counting on from the highest stored number would give 5 again, as the row that held it is
    // gone. The counter still remembers it.
    QTest::newRow("newest deleted") << "DELETE FROM payments WHERE id = 8" << false << qint64(6);
    // The same after closing, so the counter must live in the file and must not be worked out
    // afresh at the opening.
    QTest::newRow("newest deleted, reopened") << "DELETE FROM payments WHERE id = 8" << true << qint64(6);
    // The opening books member 1's joining fee again, as number 6.
    QTest::newRow("all deleted, reopened") << "DELETE FROM payments" << true << qint64(7);
    // A number written by something else above the counter is not reused.
    QTest::newRow("renumbered by hand") << "UPDATE payments SET receipt_no = 40 WHERE id = 8" << false << qint64(41);
}

void TestDatabaseHelper::receiptNumbersAreNeverHandedOutTwice()
{
    QFETCH(QString, change);
    QFETCH(bool, reopened);
    QFETCH(qint64, next);
    QVERIFY(installVersion2File(m_env->dbPath()));
    // Sets up row id 8 and number 5, on which the statements in the data rows rely.
    QCOMPARE(addPaymentFor(1, QStringLiteral("monthly")), 5);
    helper().exec(change);
    if (reopened)
        helper().closeDatabase();
    // An adjustment takes no number and moves nothing on.
    QCOMPARE(addPaymentFor(1, QStringLiteral("adjustment")), 0);
    // Proves that the adjustment before it did not use up a number.
    QCOMPARE(addPaymentFor(1, QStringLiteral("joining")), next);
    QCOMPARE(addPaymentFor(1, QStringLiteral("monthly")), next + 1);
}

void TestDatabaseHelper::upgradedMemberGetsOneJoiningPayment()
{
    QVERIFY(installVersion1File(m_env->dbPath()));
    // The fee can only be set after the upgrade, since version 1 files have no such column. This
    // creates a member who owes a joining payment in a file that is already at the current
    // version.
    QCOMPARE(helper()
                 .exec(Sql::update(QStringLiteral("members"), {{QStringLiteral("joining_fee"), 1500.0}},
                                   QStringLiteral("id = ?"), {1}))
                 .numRowsAffected(),
             1);
    // Still none, because the back-fill runs when the file is opened and not when a member
    // changes.
    QCOMPARE(count(QStringLiteral("payments"), QStringLiteral("payment_type = 'joining'")), 0);

    // The first turn must book the payment, the second must find it and add nothing.
    for (int opening = 0; opening < 2; ++opening) {
        helper().closeDatabase();
        const Rows joining = readMaps(helper().exec(QStringLiteral("SELECT * FROM payments WHERE payment_type = ?"),
                                                    {QStringLiteral("joining")}));
        QCOMPARE(joining.size(), 1);
        const Row &p = joining.first();
        QCOMPARE(p.value(QStringLiteral("member_id")).toLongLong(), 1);
        QCOMPARE(p.value(QStringLiteral("amount")).toDouble(), 1500.0);
        QCOMPARE(p.value(QStringLiteral("payment_method")).toString(), QStringLiteral("cash"));
        // This date and created_at below are fixed values from the past, so the booking cannot
        // simply take the time of the opening.
        QCOMPARE(p.value(QStringLiteral("payment_date")).toString(), QStringLiteral("2024-11-01"));
        // The column's own default is 1, so the back-fill has to write 0 explicitly; otherwise a
        // joining fee would count as a paid month.
        QCOMPARE(p.value(QStringLiteral("months_paid")).toInt(), 0);
        QCOMPARE(p.value(QStringLiteral("receipt_sent")).toInt(), 0);
        QCOMPARE(p.value(QStringLiteral("created_at")).toString(), QStringLiteral("2024-11-01 09:15:00"));
        QVERIFY(p.value(QStringLiteral("notes")).isNull());
    }
}

void TestDatabaseHelper::backfillCreatesAtMostOneJoiningPayment()
{
    // Has a fee and no payment at all, so the back-fill must book one.
    const qint64 unpaid =
        helper()
            .exec(Sql::insertOrReplace(QStringLiteral("members"), member(1, QStringLiteral("Unpaid"), 1000.0)))
            .lastInsertId()
            .toLongLong();
    // Gets its joining payment by hand below and must not be given a second one.
    const qint64 paid =
        helper()
            .exec(Sql::insertOrReplace(QStringLiteral("members"), member(2, QStringLiteral("Paid"), 500.0)))
            .lastInsertId()
            .toLongLong();
    // A fee of 0 leaves nothing to book.
    const qint64 noFee =
        helper()
            .exec(Sql::insertOrReplace(QStringLiteral("members"), member(3, QStringLiteral("NoFee"), 0.0)))
            .lastInsertId()
            .toLongLong();
    // Will have a monthly payment only. That must not pass for a joining payment, so one has to be
    // booked here as well.
    const qint64 monthlyOnly =
        helper()
            .exec(Sql::insertOrReplace(QStringLiteral("members"), member(4, QStringLiteral("Monthly"), 200.0)))
            .lastInsertId()
            .toLongLong();
    helper().exec(Sql::insertOrReplace(QStringLiteral("payments"), payment(paid, 500.0, QStringLiteral("joining"))));
    helper().exec(
        Sql::insertOrReplace(QStringLiteral("payments"), payment(monthlyOnly, 2500.0, QStringLiteral("monthly"))));

    // Three openings, because a back-fill that failed to recognise its own rows would add more
    // each time.
    for (int opening = 0; opening < 3; ++opening) {
        helper().closeDatabase();
        const QString joining = QStringLiteral("payment_type = 'joining' AND member_id = ?");
        QCOMPARE(count(QStringLiteral("payments"), joining, {unpaid}), 1);
        QCOMPARE(count(QStringLiteral("payments"), joining, {paid}), 1);
        QCOMPARE(count(QStringLiteral("payments"), joining, {noFee}), 0);
        QCOMPARE(count(QStringLiteral("payments"), joining, {monthlyOnly}), 1);
        // Two payments entered above plus two booked, for "unpaid" and "monthlyOnly".
        QCOMPARE(count(QStringLiteral("payments")), 4);
    }
    // This member has exactly one payment, so first() is the booked one.
    const Rows booked = readMaps(helper().exec(QStringLiteral("SELECT * FROM payments WHERE member_id = ?"), {unpaid}));
    QCOMPARE(booked.first().value(QStringLiteral("amount")).toDouble(), 1000.0);
    QCOMPARE(booked.first().value(QStringLiteral("payment_date")).toString(), QStringLiteral("2025-02-01"));
    QCOMPARE(booked.first().value(QStringLiteral("created_at")).toString(), QStringLiteral("2025-02-01 08:01:00"));
}

void TestDatabaseHelper::repairKeepsExistingSettings()
{
    // Differs from the default of 3, so a repair that wrote without looking would be noticed.
    Settings::set(QStringLiteral("motivation_reminder_interval_days"), QStringLiteral("7"));
    Settings::set(QStringLiteral("inactive_motivation_template"), QStringLiteral("Come back, {name}!"));
    helper().exec(QStringLiteral("DELETE FROM settings WHERE key = ?"), {QStringLiteral("receipt_template")});
    helper().closeDatabase();

    QCOMPARE(setting(QStringLiteral("motivation_reminder_interval_days")), QStringLiteral("7"));
    QCOMPARE(setting(QStringLiteral("inactive_motivation_template")), QStringLiteral("Come back, {name}!"));
    // Only the motivation template is put back when missing; a version-2 file is not re-seeded.
    QCOMPARE(setting(QStringLiteral("receipt_template")), kAbsent);
    // The same setting that was kept above while it had a custom text is now missing altogether,
    // and only then does the default come back.
    helper().exec(QStringLiteral("DELETE FROM settings WHERE key = ?"),
                  {QStringLiteral("inactive_motivation_template")});
    helper().closeDatabase();
    QCOMPARE(setting(QStringLiteral("inactive_motivation_template")),
             defaultSetting(QStringLiteral("inactive_motivation_template")));
    // The plans are looked at as well, since repairing must not seed them a second time.
    QCOMPARE(count(QStringLiteral("plans")), 3);
}

namespace {
// The same five names are left out of the count in upgradesVersion1File() and appear in the list
// in newDatabaseRows(), so a new lookup index has to be entered in all three places.
const QStringList kLookupIndexes{QStringLiteral("idx_members_expiry_date"), QStringLiteral("idx_members_status_expiry"),
                                 QStringLiteral("idx_payments_member_date"), QStringLiteral("idx_members_join_month"),
                                 QStringLiteral("idx_payments_joining")};

// Ignores the other indexes and returns the names sorted, so the caller must sort the list it
// compares with.
QStringList lookupIndexesPresent()
{
    QStringList names;
    QSqlQuery query =
        helper().exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"));
    while (query.next()) {
        if (kLookupIndexes.contains(query.value(0).toString()))
            names.append(query.value(0).toString());
    }
    return names;
}
} // namespace

void TestDatabaseHelper::openingAddsMissingLookupIndexes()
{
    // A sorted copy, because the constant is not in alphabetical order.
    QStringList all = kLookupIndexes;
    std::sort(all.begin(), all.end());
    QCOMPARE(lookupIndexesPresent(), all);

    // A file from before these indexes (or one that lost one) gets them back
    // at its next opening, the rows untouched.
    helper().exec(QStringLiteral("DROP INDEX idx_members_status_expiry"));
    helper().exec(QStringLiteral("DROP INDEX idx_members_join_month"));
    helper().closeDatabase();
    QCOMPARE(lookupIndexesPresent(), all);

    helper().closeDatabase();
    QFile::remove(m_env->dbPath());
    QVERIFY(installVersion1File(m_env->dbPath()));
    QCOMPARE(lookupIndexesPresent(), all);
    QCOMPARE(count(QStringLiteral("members")), 3);
}

void TestDatabaseHelper::listQueriesFindRowsByIndex_data()
{
    // "index" must appear in SQLite's plan for "query". The statements are written out here, so a
    // change to the matching query in the program has to be carried over by hand.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("table"); // never read row by row

    // The lists and totals that would otherwise read every member or payment.
    QTest::newRow("due members") << "SELECT * FROM members WHERE status != 'inactive' AND expiry_date <= '2025-03-05' "
                                    "ORDER BY expiry_date ASC"
                                 << "idx_members_expiry_date"
                                 << "members";
    // Here status is compared for equality, so the index that begins with status can narrow the
    // search first.
    QTest::newRow("expiring members")
        << "SELECT * FROM members WHERE status = 'active' AND expiry_date > '2025-03-05' AND expiry_date <= "
           "'2025-03-12' AND notification_dismissed = 0 ORDER BY expiry_date ASC"
        << "idx_members_status_expiry"
        << "members";
    QTest::newRow("sweep's expired candidates")
        << "SELECT id, full_name, roll_no, expiry_date FROM members WHERE status = 'active' AND expiry_date <= "
           "'2025-03-05' ORDER BY expiry_date ASC"
        << "idx_members_status_expiry"
        << "members";
    QTest::newRow("member's latest payment")
        << "SELECT * FROM payments WHERE member_id = 7 ORDER BY payment_date DESC LIMIT 1"
        << "idx_payments_member_date"
        << "payments";
    // SQLite uses an index on an expression only if the query contains the same expression.
    // Another format string or another way of cutting out the month would fall back to reading the
    // whole table.
    QTest::newRow("new members of a month")
        << "SELECT COUNT(*) AS cnt FROM members WHERE strftime('%Y-%m', join_date) = '2025-03'"
        << "idx_members_join_month"
        << "members";
    // The table watched is payments, not members: the members may be read through, but the inner
    // list of those who have paid must come from the index.
    QTest::newRow("members lacking their joining payment")
        << "SELECT 1 FROM members WHERE joining_fee > 0 AND id NOT IN "
           "(SELECT member_id FROM payments WHERE payment_type = 'joining')"
        << "idx_payments_joining"
        << "payments";
    // LIKE ignores case by default and so cannot use an ordinary index. The two bounds can: as
    // text, '2025-03-10' lies after '2025-03' and before '2025-04'.
    QTest::newRow("month's revenue") << "SELECT SUM(amount) AS total FROM payments WHERE payment_date >= '2025-03' AND "
                                        "payment_date < '2025-04' AND payment_date LIKE '2025-03%'"
                                     << "idx_payments_payment_date"
                                     << "payments";
}

void TestDatabaseHelper::listQueriesFindRowsByIndex()
{
    QFETCH(QString, query);
    QFETCH(QString, index);
    QFETCH(QString, table);
    QStringList plan;
    // SQLite only describes how it would run the query, so no rows are needed. The description is
    // the fourth column, hence value(3).
    QSqlQuery explained = helper().exec(QStringLiteral("EXPLAIN QUERY PLAN ") + query);
    while (explained.next())
        plan.append(explained.value(3).toString());
    const QString text = plan.join(QStringLiteral(" | "));
    // The space after the name stops a longer index name with the same beginning from matching.
    // The second condition covers an index named at the very end of the plan, where no space
    // follows.
    QVERIFY2(text.contains(QStringLiteral("INDEX ") + index + QLatin1Char(' ')) || text.endsWith(index),
             qPrintable(text));
    // Only a bare "SCAN members" is a full read of the table. A step such as "SCAN members USING
    // INDEX ..." goes through an index and is accepted.
    for (const QString &step : plan)
        QVERIFY2(step != QStringLiteral("SCAN ") + table, qPrintable(text));
}

void TestDatabaseHelper::newerVersionIsRefusedUntouched_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("schemaChange");
    // An empty change alters the version number alone, so the refusal has to rest on that number
    // and not on the tables.
    QTest::newRow("version 4, same tables") << 4 << QString();
    // A future schema that no longer fits: not even the repairs may run.
    QTest::newRow("version 9, other tables") << 9 << QStringLiteral("DROP TABLE expenses");
}

void TestDatabaseHelper::newerVersionIsRefusedUntouched()
{
    QFETCH(int, version);
    QFETCH(QString, schemaChange);
    // Creates a complete current file first, which is then turned into a newer one.
    Settings::set(QStringLiteral("gym_name"), QStringLiteral("Future Gym"));
    helper().closeDatabase();
    {
        RawConnection raw(m_env->dbPath());
        if (!schemaChange.isEmpty())
            QCOMPARE(raw.exec(schemaChange), QString());
        QCOMPARE(raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)), QString());
    }
    // Taken once the raw connection is closed, so that its own writes are finished.
    const QByteArray before = readFile(m_env->dbPath());

    // The second attempt shows that a refusal leaves the helper closed and that it does not open
    // the file when asked again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            helper().database();
            QFAIL("a newer database was opened");
        } catch (const DatabaseError &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("This database was made by a newer version of Travik (version %1).").arg(version));
        }
        QVERIFY(!helper().isOpen());
    }
    QCOMPARE(readFile(m_env->dbPath()), before);
    // A journal beside the file would be the trace of a write that had been started, even with the
    // file's bytes unchanged.
    QVERIFY(!QFileInfo::exists(m_env->dbPath() + QStringLiteral("-journal")));
}

void TestDatabaseHelper::unversionedTablesAreAdopted()
{
    // Tables without a version stamp (another tool's copy of ours): the rows
    // and settings stay, the default plans are not added twice.
    Settings::set(QStringLiteral("gym_name"), QStringLiteral("Kept Gym"));
    helper().exec(Sql::insertOrReplace(QStringLiteral("members"), member(4, QStringLiteral("Ayesha"), 0)));
    helper().closeDatabase();
    {
        RawConnection raw(m_env->dbPath());
        // 0 is also the version of a brand-new, empty SQLite file, so the number alone cannot
        // decide whether to seed; the existing tables have to be taken into account.
        QCOMPARE(raw.exec(QStringLiteral("PRAGMA user_version = 0")), QString());
    }
    QCOMPARE(scalar(QStringLiteral("PRAGMA user_version")).toInt(), 3);
    QCOMPARE(setting(QStringLiteral("gym_name")), QStringLiteral("Kept Gym"));
    // Six would mean that the defaults had been inserted on top of the existing ones.
    QCOMPARE(count(QStringLiteral("plans")), 3);
    QCOMPARE(count(QStringLiteral("members")), 1);
}

void TestDatabaseHelper::backfillSkipsFeesThatAreNotNumbers()
{
    Row words = member(1, QStringLiteral("Words"), 0);
    // SQLite keeps text in a REAL column if it cannot be read as a number. Such text ranks above
    // all numbers in comparisons, so "joining_fee > 0" alone would be true for it.
    words.insert(QStringLiteral("joining_fee"), QStringLiteral("lots"));
    helper().exec(Sql::insertOrReplace(QStringLiteral("members"), words));
    // A proper fee beside the bad one, to show that the bad row is passed over without stopping
    // the back-fill for the others.
    helper().exec(Sql::insertOrReplace(QStringLiteral("members"), member(2, QStringLiteral("Number"), 1500)));
    helper().closeDatabase();
    helper().database();
    QCOMPARE(count(QStringLiteral("payments"), QStringLiteral("payment_type = 'joining'")), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT amount FROM payments WHERE payment_type = 'joining'")).toDouble(), 1500.0);
    QCOMPARE(count(QStringLiteral("payments"), QStringLiteral("typeof(amount) = 'text'")), 0);
}

void TestDatabaseHelper::cannotOpen_data()
{
    // "cause" selects the branch that spoils the file, and "reason" is a part of the message the
    // user must see. The last two reasons are SQLite's own wording.
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("reason");

    QTest::newRow("folder at the path") << "folder"
                                        << "is a folder, not a database file";
    QTest::newRow("not an SQLite file") << "garbage"
                                        << "file is not a database";
    QTest::newRow("locked by another connection") << "locked"
                                                  << "database is locked";
}

void TestDatabaseHelper::cannotOpen()
{
    QFETCH(QString, cause);
    QFETCH(QString, reason);

    const QString path = m_env->dbPath();
    // Makes a proper database first, so the locked case has contents that must survive.
    Settings::set(QStringLiteral("gym_name"), QStringLiteral("Kept Gym"));
    helper().closeDatabase();
    // Declared outside the branches because the lock lasts only as long as this connection does.
    std::unique_ptr<RawConnection> holder;
    if (cause == QLatin1String("folder")) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
    } else if (cause == QLatin1String("garbage")) {
        // At 53 bytes times 200 the file is far longer than SQLite's 100-byte header, so it cannot
        // be mistaken for an empty database, which SQLite would accept.
        QVERIFY(writeFile(path, QByteArray("These are the minutes of the last committee meeting.\n").repeated(200)));
    } else {
        holder = std::make_unique<RawConnection>(path);
        // An exclusive transaction keeps out other connections and stays open until the ROLLBACK
        // below.
        QCOMPARE(holder->exec(QStringLiteral("BEGIN EXCLUSIVE")), QString());
    }
    const QByteArray before = readFile(path);

    // Tells "nothing was thrown" apart from "thrown with an empty message". The checks come after
    // the try block and can then report each case with its own text.
    std::optional<QString> message;
    try {
        helper().database();
    } catch (const DatabaseError &error) {
        message = error.message();
    }
    QVERIFY2(message.has_value(), "opening did not fail");
    QVERIFY2(message->contains(path), qPrintable(*message));
    QVERIFY2(message->contains(reason), qPrintable(*message));
    QVERIFY(!helper().isOpen());
    // A failed opening must not replace or repair what it found. A folder has no bytes to compare,
    // so the next check makes sure that nothing was put inside it.
    QCOMPARE(readFile(path), before);
    if (cause == QLatin1String("folder"))
        QVERIFY(QDir(path).isEmpty());
    // A second attempt fails the same way while the cause lasts.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, helper().database());

    // The cause is taken away within the same run, because the helper must be able to recover
    // without a restart. rmdir() works only on an empty folder.
    if (cause == QLatin1String("folder")) {
        QVERIFY(QDir().rmdir(path));
    } else if (cause == QLatin1String("garbage")) {
        QVERIFY(QFile::remove(path));
    } else {
        // Ends the transaction and then the connection, which releases the lock.
        QCOMPARE(holder->exec(QStringLiteral("ROLLBACK")), QString());
        holder.reset();
    }
    // In the folder and garbage cases nothing is left at the path, so a new database is created
    // with its three plans; in the locked case the old one is opened.
    QCOMPARE(count(QStringLiteral("plans")), 3);
    QVERIFY(helper().isOpen());
    // Only here does the original file still exist; in the other cases it was removed or
    // overwritten along with the name.
    if (cause == QLatin1String("locked"))
        QCOMPARE(setting(QStringLiteral("gym_name")), QStringLiteral("Kept Gym"));
}

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_GUILESS_MAIN(TestDatabaseHelper)
#include "tst_database_helper.moc"

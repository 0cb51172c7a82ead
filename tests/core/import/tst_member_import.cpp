/*
 * Tests the import of members from a table: recognising headers, parsing dates and phones,
 * checking rows, and writing the result to a gym's database. CSV text becomes an ImportTable,
 * suggestMapping() gives its columns their fields, and then check() yields a preview or run()
 * writes the members. The database tests share the DatabaseHelper singleton and the TestEnv held
 * in m_env, whose dbPath() is what run() is given. Expected dates rest on the test day being
 * 2025-03-05.
 */
#include "import/member_import.h"

#include <QDir>
#include <QSqlQuery>
#include <QTest>

#include "database/database_helper.h"
#include "export/export_job.h"
#include "import/csv_table_reader.h"
#include "support/export_test_data.h"
#include "support/seed.h"
#include "support/test_env.h"

// Lets a QTest data column carry the enum, since columns are stored by meta type.
Q_DECLARE_METATYPE(ImportField)

namespace {

ImportTable csv(const QByteArray &text)
{
    return CsvTableReader::read(text);
}

// A query that yields no row gives -1, so a failed count cannot pass for an empty table. The
// default condition "1" is true for every row in SQLite.
qint64 count(const QString &table, const QString &where = QStringLiteral("1"))
{
    QSqlQuery query = DatabaseHelper::instance().exec(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                                                      QStringLiteral(" WHERE ") + where);
    return query.next() ? query.value(0).toLongLong() : -1;
}

ImportCell number(double value)
{
    return ImportCell::ofNumber(value);
}

// The members as the comparison needs them, by roll number.
QStringList membersAsText()
{
    QStringList rows;
    // IFNULL turns a missing CNIC or note into "-", which keeps NULL apart from a stored empty
    // text. The order by roll number makes the result independent of the order of insertion, and
    // the row id is left out because an imported member may get another one.
    QSqlQuery query = DatabaseHelper::instance().exec(
        QStringLiteral("SELECT roll_no, full_name, phone, IFNULL(cnic, '-'), plan, joining_fee, monthly_fee, "
                       "join_date, expiry_date, status, IFNULL(notes, '-') FROM members ORDER BY roll_no"));
    while (query.next()) {
        QStringList cells;
        // The bound is the number of columns in the SELECT above; a column added there needs a
        // higher bound here or it is silently not compared.
        for (int i = 0; i < 11; ++i)
            cells.append(query.value(i).toString());
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

} // namespace

class TestMemberImport final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each data row too, so a test such as rowChecks()
    // can add roll 5 again for every row.
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup()
    {
        // The connection goes first, while the environment that supplied the database path still
        // exists.
        DatabaseHelper::instance().closeDatabase();
        m_env.reset();
    }

    void headersMatch_data();
    void headersMatch();
    void aFieldGoesToItsFirstColumn();
    void datesParse_data();
    void datesParse();
    void phonesKeepTheirZero_data();
    void phonesKeepTheirZero();

    void rowChecks_data();
    void rowChecks();
    void rollNumbersKeptOrAssigned();

    void importWritesEverythingInOneGo();
    void cancelLeavesTheGymAsItWas();
    void paidTodayBooksAPayment();

    void roundTripOfTheMembersExport_data();
    void roundTripOfTheMembersExport();

private:
    std::unique_ptr<TestEnv> m_env;
};

// Headers match despite case, outer blanks, punctuation and underscores, in English or Urdu words
// such as "naam". A header that fits no field gives Skip rather than an error.
void TestMemberImport::headersMatch_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<ImportField>("field");
    using F = ImportField;
    QTest::newRow("Full Name") << "Full Name" << F::Name;
    QTest::newRow("naam") << "  NAAM " << F::Name;
    QTest::newRow("Mobile No.") << "Mobile No." << F::Phone;
    QTest::newRow("whatsapp") << "WhatsApp" << F::Phone;
    QTest::newRow("CNIC") << "CNIC #" << F::Cnic;
    QTest::newRow("Roll #") << "Roll #" << F::Roll;
    QTest::newRow("roll_no") << "roll_no" << F::Roll;
    QTest::newRow("package") << "Package" << F::Plan;
    QTest::newRow("fee") << "Fee" << F::MonthlyFee;
    QTest::newRow("Monthly Fee (PKR)") << "Monthly Fee (PKR)" << F::MonthlyFee;
    // "Joining Fee" contains "Fee", which alone means the monthly fee, so the longer name has to
    // win.
    QTest::newRow("joining fee is not the monthly fee") << "Joining Fee" << F::JoiningFee;
    QTest::newRow("join date") << "Joining Date" << F::JoinDate;
    QTest::newRow("valid till") << "Valid till" << F::Expiry;
    QTest::newRow("Expiry Date") << "Expiry Date" << F::Expiry;
    QTest::newRow("remarks") << "Remarks" << F::Notes;
    QTest::newRow("paid today") << "Paid today?" << F::PaidToday;
    QTest::newRow("unknown") << "Blood group" << F::Skip;
    QTest::newRow("empty") << "" << F::Skip;
    QTest::newRow("Registered On") << "Registered On" << F::Skip;
}

void TestMemberImport::headersMatch()
{
    QFETCH(QString, header);
    QFETCH(ImportField, field);
    QCOMPARE(ImportFields::match(header), field);
}

// Mobile and Phone both mean the phone, and Name and Naam both mean the name. The leftmost column
// gets the field; the later ones and the one with an empty header become Skip, so no field is
// filled from two columns.
void TestMemberImport::aFieldGoesToItsFirstColumn()
{
    const ImportTable table = csv("Name,Mobile,Phone,,Naam\n");
    QCOMPARE(MemberImport::suggestMapping(table),
             (QList<ImportField>{ImportField::Name, ImportField::Phone, ImportField::Skip, ImportField::Skip,
                                 ImportField::Skip}));
}

// Numeric dates are read day first. An invalid QDate() stands for text that has to be refused.
void TestMemberImport::datesParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("dd/MM/yyyy") << "05/03/2025" << QDate(2025, 3, 5);
    QTest::newRow("d/M/yyyy") << "5/3/2025" << QDate(2025, 3, 5);
    QTest::newRow("dd-MM-yyyy") << "05-03-2025" << QDate(2025, 3, 5);
    QTest::newRow("yyyy-MM-dd") << "2025-03-05" << QDate(2025, 3, 5);
    QTest::newRow("d MMM yyyy") << "5 Mar 2025" << QDate(2025, 3, 5);
    QTest::newRow("dd MMM yyyy") << "05 Mar 2025" << QDate(2025, 3, 5);
    // The time of day is dropped and the date kept.
    QTest::newRow("Travik time stamp") << "2025-03-05 10:15:00" << QDate(2025, 3, 5);
    // A spreadsheet serial counts days from 1899-12-30, and 45721 days later is 5 March 2025. Here
    // it arrives as text, as it would from a CSV file.
    QTest::newRow("serial as text") << "45721" << QDate(2025, 3, 5);
    QTest::newRow("31 February") << "31/02/2025" << QDate();
    // Read day first, this would be month 25, and the parser must not swap the parts to make it
    // fit.
    QTest::newRow("month first") << "03/25/2025" << QDate();
    QTest::newRow("words") << "next month" << QDate();
}

void TestMemberImport::datesParse()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    // value_or() maps a refused date to the invalid QDate(), so good and bad rows share one
    // comparison.
    QCOMPARE(ImportFields::parseDate(ImportCell::ofText(text)).value_or(QDate()), date);
}

void TestMemberImport::phonesKeepTheirZero_data()
{
    QTest::addColumn<ImportCell>("cell");
    QTest::addColumn<QString>("phone");
    // A spreadsheet that stores a phone as a number loses its leading zero. Ten digits beginning
    // with 3 get it back: 3001234567 becomes 03001234567.
    QTest::newRow("number cell lost the zero") << number(3001234567) << "03001234567";
    QTest::newRow("text lost the zero") << ImportCell::ofText("3001234567") << "03001234567";
    QTest::newRow("kept zero") << ImportCell::ofText("0300-1234567") << "03001234567";
    // The plus sign survives while the blanks go, and no zero is put in front.
    QTest::newRow("international") << ImportCell::ofText("+92 300 1234567") << "+923001234567";
    // This one also has ten digits, but it already begins with 0, so just the blank is removed.
    QTest::newRow("landline untouched") << ImportCell::ofText("042 1234567") << "0421234567";
    QTest::newRow("no digits") << ImportCell::ofText("n/a") << "";
}

void TestMemberImport::phonesKeepTheirZero()
{
    QFETCH(ImportCell, cell);
    QFETCH(QString, phone);
    QCOMPARE(ImportFields::parsePhone(cell), phone);
}

void TestMemberImport::rowChecks_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("problem");
    // The gym holds roll 5 with phone 03009999999; the file's row 2 is
    // "Asad,03001111111,2,Basic Monthly,01/01/2025".
    QTest::newRow("good") << QByteArray("Bilal,03002222222,,Basic Monthly,02/01/2025") << "";
    // The blank roll, plan and date in these rows are no problems of their own; a blank name or
    // phone is.
    QTest::newRow("no name") << QByteArray(",03002222222,,,") << "no name";
    QTest::newRow("no phone") << QByteArray("Bilal,,,,") << "no phone";
    QTest::newRow("unknown plan") << QByteArray("Bilal,03002222222,,Gold,") << "unknown plan \"Gold\"";
    QTest::newRow("unreadable date") << QByteArray("Bilal,03002222222,,,32/01/2025")
                                     << "unreadable join date \"32/01/2025\"";
    QTest::newRow("roll taken in the gym") << QByteArray("Bilal,03002222222,5,,") << "roll number 5 is already taken";
    QTest::newRow("roll taken by an earlier row")
        << QByteArray("Bilal,03002222222,2,,") << "roll number 2 is also on row 2";
    // The zero is restored before phones are compared, so 3001111111 equals the 03001111111 of row
    // 2.
    QTest::newRow("same phone twice in the file") << QByteArray("Bilal,3001111111,,,") << "same phone as row 2";
    QTest::newRow("phone of a member") << QByteArray("Bilal,03009999999,,,")
                                       << "phone 03009999999 already belongs to a member";
    QTest::newRow("unreadable roll") << QByteArray("Bilal,03002222222,A-7,,") << "unreadable roll number \"A-7\"";
    QTest::newRow("blank plan takes the first plan") << QByteArray("Bilal,03002222222,,,") << "";
}

void TestMemberImport::rowChecks()
{
    QFETCH(QByteArray, row);
    QFETCH(QString, problem);
    // The member must be stored before ImportGym::read() below looks at the gym, or the two
    // conflicts with it would go unnoticed.
    Seed::member().roll(5).phone(QStringLiteral("03009999999")).add();
    const ImportTable table =
        csv("Name,Phone,Roll,Plan,Join date\nAsad,03001111111,2,Basic Monthly,01/01/2025\n" + row + "\n");
    const ImportPreview preview = MemberImport::check(table, MemberImport::suggestMapping(table),
                                                      ImportGym::read(DatabaseHelper::instance().database()));
    QCOMPARE(preview.rows.size(), 2);
    QVERIFY(preview.rows.at(0).ok());
    const ImportRow &checked = preview.rows.at(1);
    QCOMPARE(checked.line, 3);
    // All problems of the row are joined, so an unexpected second one fails the comparison as
    // well.
    QCOMPARE(checked.problems.join(QStringLiteral("; ")), problem);
    if (problem.isEmpty())
        QCOMPARE(checked.member.plan, QStringLiteral("Basic Monthly"));
}

void TestMemberImport::rollNumbersKeptOrAssigned()
{
    // "#0009" is read as 9. A gets 10 although the 9 comes after it in the file, so the rolls that
    // rows bring along have to be known before free ones are handed out. C's clash with the stored
    // 5 makes it a problem row, and D continues with 11.
    Seed::member().roll(5).phone(QStringLiteral("03009999999")).add();
    // Row 2 has no roll; rows 3 and 4 keep theirs (9 free, 5 taken), so the
    // next free number for row 2 and row 5 comes above 9.
    const ImportTable table = csv("Name,Phone,Roll\nA,03000000001,\nB,03000000002,#0009\n"
                                  "C,03000000003,5\nD,03000000004,\n");
    const ImportPreview preview = MemberImport::check(table, MemberImport::suggestMapping(table),
                                                      ImportGym::read(DatabaseHelper::instance().database()));
    QCOMPARE(preview.rows.at(0).member.rollNo, 10);
    QCOMPARE(preview.rows.at(1).member.rollNo, 9);
    QVERIFY(!preview.rows.at(2).ok());
    QCOMPARE(preview.rows.at(3).member.rollNo, 11);
    QCOMPARE(preview.readyCount(), 3);
    QCOMPARE(preview.problemCount(), 1);
}

void TestMemberImport::importWritesEverythingInOneGo()
{
    DatabaseHelper::instance().database(); // a fresh gym with its plans
    const ImportTable table = csv("Naam,Mobile,Package,Valid till,CNIC\n"
                                  "Asad,3001111111,Quarterly Plan,30/06/2025,35202-1234567-1\n"
                                  ",03002222222,,,\n"
                                  "Bilal,03003333333,,01/01/2025,\n");
    // The callback hears 0 before any member is done and then the running count. The total it also
    // receives is ignored here.
    QList<qint64> reported;
    const ImportOutcome outcome =
        MemberImport::run(m_env->dbPath(), table, MemberImport::suggestMapping(table), [&](qint64 done, qint64) {
            reported.append(done);
            return true;
        });
    QCOMPARE(outcome.imported, 2);
    QCOMPARE(outcome.skipped.size(), 1);
    QCOMPARE(outcome.skipped.at(0).line, 3);
    QCOMPARE(outcome.paymentsBooked, 0);
    QCOMPARE(reported, (QList<qint64>{0, 1, 2}));
    // A copy of the database is made before importing, and its name carries the date and time. The
    // test compares the name up to the "T", leaving the time open.
    QVERIFY(QFileInfo(outcome.backupPath).isFile());
    QVERIFY(QFileInfo(outcome.backupPath).fileName().startsWith(QLatin1String("travik_before_import_2025-03-05T")));
    // Shows what blank or absent columns become: the join date is today, the plan is Basic
    // Monthly, the monthly fee is the plan's (6500 or 2500) and the joining fee is 0. Bilal's
    // expiry of 2025-01-01 lies before today, so he is stored as expired.
    QCOMPARE(membersAsText(),
             (QStringList{"1|Asad|03001111111|35202-1234567-1|Quarterly Plan|0|6500|2025-03-05|2025-06-30|active|-",
                          "2|Bilal|03003333333|-|Basic Monthly|0|2500|2025-03-05|2025-01-01|expired|-"}));
    QCOMPARE(count(QStringLiteral("payments")), 0);
}

void TestMemberImport::cancelLeavesTheGymAsItWas()
{
    Seed::member().roll(1).phone(QStringLiteral("03009999999")).add();
    const QStringList before = membersAsText();
    const ImportTable table = csv("Name,Phone\nA,03000000001\nB,03000000002\nC,03000000003\n");
    // The callback returns true for 0 and 1 and false at 2, so the import is stopped midway. The
    // members reported done by then must be undone too, hence imported is 0 and the table reads as
    // before.
    const ImportOutcome outcome = MemberImport::run(m_env->dbPath(), table, MemberImport::suggestMapping(table),
                                                    [](qint64 done, qint64) { return done < 2; });
    QVERIFY(outcome.cancelled);
    QCOMPARE(outcome.imported, 0);
    QCOMPARE(membersAsText(), before);
}

void TestMemberImport::paidTodayBooksAPayment()
{
    DatabaseHelper::instance().database();
    // The fee is quoted because its comma would otherwise split the cell. "haan" counts as yes and
    // "no" as no, so A alone gets a payment.
    const ImportTable table = csv("Name,Phone,Fee,Paid today\nA,03000000001,\"Rs. 3,000\",haan\nB,03000000002,,no\n");
    const ImportOutcome outcome = MemberImport::run(m_env->dbPath(), table, MemberImport::suggestMapping(table));
    QCOMPARE(outcome.imported, 2);
    QCOMPARE(outcome.paymentsBooked, 1);
    // The payment takes its amount from the Fee column, 3000, and is booked for today as one month
    // in cash.
    QCOMPARE(count(QStringLiteral("payments"),
                   QStringLiteral("amount = 3000 AND payment_date = '2025-03-05' AND payment_type = 'monthly' "
                                  "AND payment_method = 'cash' AND months_paid = 1")),
             1);
}

void TestMemberImport::roundTripOfTheMembersExport_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::newRow("csv") << ExportFormat::Csv;
    QTest::newRow("xlsx") << ExportFormat::Xlsx;
}

void TestMemberImport::roundTripOfTheMembersExport()
{
    QFETCH(ExportFormat, format);
    Seed::member()
        .named(QStringLiteral("Ali Raza"))
        .roll(7)
        .phone(QStringLiteral("03001234567"))
        .cnic(QStringLiteral("35202-1234567-1"))
        .plan(QStringLiteral("Quarterly Plan"))
        .fee(6500)
        .joiningFee(500)
        .joined(QStringLiteral("2024-12-01"))
        .expires(QStringLiteral("2025-03-01"))
        .status(QStringLiteral("expired"))
        .notes(QStringLiteral("knee injury, \"careful\"\nsecond line"))
        .add();
    Seed::member()
        .named(QStringLiteral("Zoë Khan"))
        .roll(12)
        .phone(QStringLiteral("03451112233"))
        .fee(2500)
        .joined(QStringLiteral("2025-01-15"))
        .expires(QStringLiteral("2025-04-15"))
        .add();
    // Added last but with the lowest roll. Its inactive status has to come back from the file
    // instead of being worked out from the expiry.
    Seed::member()
        .named(QStringLiteral("Old Member"))
        .roll(3)
        .phone(QStringLiteral("03110000000"))
        .status(QStringLiteral("inactive"))
        .add();
    // The text is taken before the database is deleted, since it is what the imported gym is
    // compared with.
    const QStringList exported = membersAsText();
    ExportJob job;
    QString error;
    const QString file = ExportTestData::runJob(job, ExportKind::Members, format, &error);
    QVERIFY2(!file.isEmpty(), qPrintable(error));

    // Into an empty gym: a fresh database in another data folder.
    DatabaseHelper::instance().closeDatabase();
    // Removing the file takes the old members with it, so any that appear later came from the
    // export. The connection is closed first because an open file cannot be removed on every
    // platform.
    QVERIFY(QFile::remove(m_env->dbPath()));
    // Opening creates the database again, and it is closed once more before run() works on the
    // same path.
    DatabaseHelper::instance().database();
    DatabaseHelper::instance().closeDatabase();

    const ImportTable table = ImportSource::read(file);
    const ImportOutcome outcome = MemberImport::run(m_env->dbPath(), table, MemberImport::suggestMapping(table));
    // A skipped member would mean the export writes something the import refuses, so this is
    // checked before the texts.
    QCOMPARE(outcome.skipped.size(), 0);
    QCOMPARE(outcome.imported, 3);
    QCOMPARE(membersAsText(), exported);
}

// Runs under QCoreApplication, as no test here needs a window.
QTEST_GUILESS_MAIN(TestMemberImport)
#include "tst_member_import.moc"

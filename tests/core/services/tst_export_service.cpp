/*
 * Checks CSV exports, the bundled text backup, the raw database copy and the restore, largely by
 * comparing whole files byte for byte. Helper functions write rows straight into the database; an
 * export then leaves a file in the environment's temporary folder and passes it to a share
 * facility that records requests. A restore takes its file from a scripted file dialog and works
 * in the data folder with a staging file and a safety copy of the current database. The restore
 * tests check that the chosen file is either fully swapped in or the old data stays usable, with
 * no working files left over.
 */
#include "core/services/export_service.h"

#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include "core/database/database_error.h"
#include "core/database/database_helper.h"
#include "core/utils/formatters.h"
#include "support/test_env.h"

namespace {

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// Returns the new row's id, which payments and visits need as their member id. The uuid is built
// from the roll number, so give each member of a test a roll number of its own.
qint64 addMember(int rollNo, const QString &name, const QVariantMap &overrides = {})
{
    QVariantMap row{
        {QStringLiteral("uuid"), QStringLiteral("uuid-%1").arg(rollNo)},
        {QStringLiteral("roll_no"), rollNo},
        {QStringLiteral("full_name"), name},
        {QStringLiteral("phone"), QStringLiteral("03001234567")},
        {QStringLiteral("plan"), QStringLiteral("Basic Monthly")},
        {QStringLiteral("joining_fee"), 0.0},
        {QStringLiteral("monthly_fee"), 1500.0},
        {QStringLiteral("join_date"), QStringLiteral("2025-01-10")},
        {QStringLiteral("expiry_date"), QStringLiteral("2025-02-10")},
        {QStringLiteral("status"), QStringLiteral("active")},
        {QStringLiteral("created_at"), QStringLiteral("2025-01-10 09:15:00")},
        {QStringLiteral("updated_at"), QStringLiteral("2025-01-10 09:15:00")},
    };
    // An override replaces the default of the same name or adds a column the defaults leave out,
    // such as cnic. Columns named in neither are left to the database.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        row.insert(it.key(), it.value());
    return db().insert(QStringLiteral("members"), row);
}

// An empty QVariant for the months or notes is stored as NULL. The creation time is noon on the
// payment date, so payments of one day do not differ by it.
void addPayment(qint64 memberId, const QString &date, const QString &type, double amount, const QString &method,
                const QVariant &monthsPaid, const QVariant &notes)
{
    db().rawExecute(QStringLiteral("INSERT INTO payments (member_id, amount, payment_type, payment_method, "
                                   "payment_date, months_paid, notes, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {memberId, amount, type, method, date, monthsPaid, notes, date + QStringLiteral(" 12:00:00")});
}

// Either time may be an empty QVariant, for a visit without a check-in or one with no check-out
// yet.
void addVisit(qint64 memberId, const QString &date, const QVariant &in, const QVariant &out)
{
    db().rawExecute(
        QStringLiteral("INSERT INTO attendance (member_id, date, checked_in_at, checked_out_at) VALUES (?, ?, ?, ?)"),
        {memberId, date, in, out});
}

// Builds a SQLite file of its own, outside the application's connection.
void makeDatabaseFile(const QString &path, const QStringList &statements)
{
    // A named connection leaves the application's default one alone.
    const QString name = QStringLiteral("tst_make_file");
    {
        // The inner block ends the life of the connection object and its queries before
        // removeDatabase is called; Qt warns about a connection still in use otherwise.
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        file.setDatabaseName(path);
        QVERIFY(file.open());
        for (const QString &statement : statements) {
            QSqlQuery query(file);
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text() + QStringLiteral(": ") + statement));
        }
        file.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Truncating matters when the file already exists: shorter content would otherwise keep the tail
// of the old.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Catches only the application's own error type, so any other exception still fails the test. The
// marker text keeps a run without error apart from an error with an empty message.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const TravikError &error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

// Ordered by roll number, so that whole lists can be compared whatever the order of insertion.
QStringList memberNames()
{
    QStringList names;
    for (const Row &row : db().rawQuery(QStringLiteral("SELECT full_name FROM members ORDER BY roll_no")))
        names.append(row.value(QStringLiteral("full_name")).toString());
    return names;
}

// Files a restore uses in the data folder and must clear away by its end. The names are exact, so
// a safety copy kept under a dated name does not match.
const QStringList kWorkingFiles{QStringLiteral("travik_import_staging.db"),
                                QStringLiteral("travik_original_backup.db.bak")};

} // namespace

class TestExportService final : public QObject
{
    Q_OBJECT

private slots:
    // Does not open the database. Its file appears with the first use of db(), and the test of a
    // raw backup without a source relies on that.
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void filesAndShareTexts_data();
    void filesAndShareTexts();
    void membersCsvGolden();
    void membersCsvOfEmptyTable();
    void feesCsvGolden();
    void attendanceCsvGolden_data();
    void attendanceCsvGolden();
    void bundleGolden();
    void bundleKeepsOnlyLatestThousandVisits();
    void sameExportTwiceReplacesFile();
    void failedShareReportsErrorAfterWriting();
    void rawBackupIsByteCopyWhileOpen();
    void rawBackupWithoutDatabaseFileSharesNothing();

    void restoreCancelled();
    void restoreRefusesBadFiles_data();
    void restoreRefusesBadFiles();
    void restoreSwapsInChosenFile();
    void restoreUpgradesVersion1File();
    void restorePutsOriginalBackWhenRestoredFileDoesNotOpen();
    void restoreKeepsDatabaseWhenItCannotBeMovedAside();

private:
    // Joined with the native separator because the result is compared as text with the path the
    // service returns.
    QString tempFile(const QString &name) const { return m_env->tempFolder() + QDir::separator() + name; }
    QString dataFile(const QString &name) const { return m_env->dataFolder() + QDir::separator() + name; }
    // Asks for folders and hidden entries too, so that a leftover of another kind does not slip
    // through.
    QStringList workingFilesLeft() const
    {
        return QDir(m_env->dataFolder()).entryList(kWorkingFiles, QDir::Files | QDir::Dirs | QDir::Hidden);
    }
    // A temporary table lives only as long as the connection: it tells
    // whether the connection was closed in between.
    static void markConnection() { db().rawExecute(QStringLiteral("CREATE TEMP TABLE connection_marker (x)")); }
    // The count is of no interest: the query fails once the temporary table has gone with its
    // connection. The temp prefix keeps it from finding a table in the database file.
    static bool sameConnection()
    {
        try {
            db().rawQuery(QStringLiteral("SELECT COUNT(*) FROM temp.connection_marker"));
            return true;
        } catch (const DatabaseError &) {
            return false;
        }
    }

    std::unique_ptr<TestEnv> m_env;
};

// The number in the first column selects the export call in the test. The CSV exports are shared
// with their file name as text, the two backups with the date and time.
void TestExportService::filesAndShareTexts_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("shareText");

    QTest::newRow("members") << 0 << "members_2025-03-05.csv"
                             << "Travik Export: members_2025-03-05.csv";
    QTest::newRow("fees") << 1 << "fees_all_2025-03-05.csv"
                          << "Travik Export: fees_all_2025-03-05.csv";
    QTest::newRow("attendance") << 2 << "attendance_2025-03-05.csv"
                                << "Travik Export: attendance_2025-03-05.csv";
    QTest::newRow("bundle") << 3 << "travik_backup_2025-03-05.csv"
                            << "Travik Backup \u2014 2025-03-05 10:00:00";
    QTest::newRow("raw database") << 4 << "travik_db_backup_2025-03-05.sqlite"
                                  << "Travik SQLite Database Backup \u2014 2025-03-05 10:00:00\n"
                                     "Keep this file safe. To restore, use the Import option in the app.";
}

void TestExportService::filesAndShareTexts()
{
    QFETCH(int, which);
    QFETCH(QString, fileName);
    QFETCH(QString, shareText);

    // Creates the database file, which the raw backup needs as its source.
    db().database();
    ExportService &service = ExportService::instance();
    const QString path = which == 0   ? service.exportMembersCSV()
                         : which == 1 ? service.exportFeesCSV()
                         : which == 2 ? service.exportAttendanceCSV()
                         : which == 3 ? service.createBackup()
                                      : service.backupDatabase();

    QCOMPARE(path, tempFile(fileName));
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(m_env->shareFacility().requests.size(), 1);
    // The path returned to the caller and the path shared must be the same single file.
    QCOMPARE(m_env->shareFacility().requests.first().paths, QStringList{path});
    QCOMPARE(m_env->shareFacility().requests.first().text, shareText);
    // The files start without a UTF-8 byte order mark.
    QVERIFY(!readFile(path).startsWith("\xEF\xBB\xBF"));
}

// Members are added as 7, 0, 12345 and 123 but come out by roll number. Numbers are padded to four
// digits, so 7 becomes #0007, while 12345 is longer and stays whole.
void TestExportService::membersCsvGolden()
{
    addMember(7, QStringLiteral("Ali Raza"),
              {{QStringLiteral("cnic"), QStringLiteral("35202-1234567-1")},
               {QStringLiteral("joining_fee"), 1000},
               {QStringLiteral("notes"), QStringLiteral("Paid, in cash")}});
    // The name checks the encoding: ë has to come out as the two bytes C3 AB. The fee of 2500.5
    // keeps its fraction, where a whole amount such as 1000 is written as 1000.0.
    addMember(0, QStringLiteral("Zoë Zero"),
              {{QStringLiteral("monthly_fee"), 2500.5}, {QStringLiteral("status"), QStringLiteral("inactive")}});
    addMember(12345, QStringLiteral("Sara \"Sparky\" Khan"),
              {{QStringLiteral("notes"), QStringLiteral("line one\nline two")},
               {QStringLiteral("status"), QStringLiteral("expired")}});
    // A field with a comma, a quote or a line break is put in quotes, and quotes inside it are
    // doubled: said "hi" becomes "said ""hi""".
    addMember(123, QStringLiteral("Bilal"), {{QStringLiteral("notes"), QStringLiteral("said \"hi\"")}});

    const QString path = ExportService::instance().exportMembersCSV();

    // Rows are separated by CR LF with none after the last. A line break inside a note stays a
    // plain LF within its quotes.
    QCOMPARE(readFile(path),
             QByteArray("Roll No,Full Name,Phone,CNIC,Plan,Joining Fee,Monthly Fee,Join Date,Expiry Date,Status,"
                        "Notes,Registered On\r\n"
                        "#0000,Zo\xC3\xAB Zero,03001234567,,Basic Monthly,0.0,2500.5,2025-01-10,2025-02-10,inactive,,"
                        "2025-01-10 09:15:00\r\n"
                        "#0007,Ali Raza,03001234567,35202-1234567-1,Basic Monthly,1000.0,1500.0,2025-01-10,"
                        "2025-02-10,active,\"Paid, in cash\",2025-01-10 09:15:00\r\n"
                        "#0123,Bilal,03001234567,,Basic Monthly,0.0,1500.0,2025-01-10,2025-02-10,active,"
                        "\"said \"\"hi\"\"\",2025-01-10 09:15:00\r\n"
                        "#12345,\"Sara \"\"Sparky\"\" Khan\",03001234567,,Basic Monthly,0.0,1500.0,2025-01-10,"
                        "2025-02-10,expired,\"line one\nline two\",2025-01-10 09:15:00"));
}

// The header appears even without members, and since line breaks only separate rows, none follows
// it.
void TestExportService::membersCsvOfEmptyTable()
{
    const QString path = ExportService::instance().exportMembersCSV();
    QCOMPARE(readFile(path), QByteArray("Roll No,Full Name,Phone,CNIC,Plan,Joining Fee,Monthly Fee,Join Date,"
                                        "Expiry Date,Status,Notes,Registered On"));
}

// Payments come out newest date first. Of the two on 1 March, the one entered later comes first
// here.
void TestExportService::feesCsvGolden()
{
    const qint64 ali = addMember(7, QStringLiteral("Ali Raza"));
    const qint64 bilal = addMember(3, QStringLiteral("Bilal"), {{QStringLiteral("phone"), QStringLiteral("0311")}});
    addPayment(ali, QStringLiteral("2025-03-01"), QStringLiteral("joining"), 1000, QStringLiteral("cash"), 0, {});
    addPayment(bilal, QStringLiteral("2025-03-01"), QStringLiteral("monthly"), 2500, QStringLiteral("easypaisa"), 1,
               QStringLiteral("First, \"advance\""));
    // Only the exact type "joining" is labelled Joining Fee. This adjustment and the capitalised
    // "Joining" below both come out as Monthly Fee.
    addPayment(ali, QStringLiteral("2025-03-04"), QStringLiteral("adjustment"), 0, QStringLiteral("cash"), 0,
               QStringLiteral("Expiry moved"));
    // Months paid is NULL here and gives an empty field, while the stored 0 of the rows above is
    // printed as 0.
    addPayment(bilal, QStringLiteral("2025-02-01"), QStringLiteral("Joining"), 500.25, QStringLiteral("jazzcash"),
               QVariant(), {});
    // A payment whose member is gone is left out.
    db().rawExecute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    addPayment(999, QStringLiteral("2025-03-05"), QStringLiteral("monthly"), 100, QStringLiteral("cash"), 1, {});
    db().rawExecute(QStringLiteral("PRAGMA foreign_keys = ON"));

    const QString path = ExportService::instance().exportFeesCSV();

    QCOMPARE(readFile(path), QByteArray("Roll No,Member Name,Phone,Date,Type,Amount (PKR),Method,Months Paid,Notes\r\n"
                                        "#0007,Ali Raza,03001234567,2025-03-04,Monthly Fee,0.0,cash,0,Expiry moved\r\n"
                                        "#0003,Bilal,0311,2025-03-01,Monthly Fee,2500.0,easypaisa,1,"
                                        "\"First, \"\"advance\"\"\"\r\n"
                                        "#0007,Ali Raza,03001234567,2025-03-01,Joining Fee,1000.0,cash,0,\r\n"
                                        "#0003,Bilal,0311,2025-02-01,Monthly Fee,500.25,jazzcash,,"));
}

void TestExportService::attendanceCsvGolden_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QByteArray>("csv");

    const QByteArray header = "Roll No,Member Name,Phone,Plan,Date,Check In,Check Out\r\n";
    // Holds the rows expected on both days. The visit of 2024-12-31 has neither time and so ends
    // in two empty fields.
    const QByteArray older = "#0007,Ali Raza,03001234567,Basic Monthly,2025-03-05,09:00,\r\n"
                             "#0012,\"Bilal, Jr.\",03001234567,Quarterly Plan,2025-03-05,08:30,10:00\r\n"
                             "#0007,Ali Raza,03001234567,Basic Monthly,2024-12-31,,\r\n"
                             "#0012,\"Bilal, Jr.\",03001234567,Quarterly Plan,2020-01-01,07:00,08:00";
    QTest::newRow("up to today") << QDate(2025, 3, 5) << header + older;
    // The visit of 6 March is in the database in both cases but is exported only once the clock
    // has reached that day.
    QTest::newRow("the bound follows the clock")
        << QDate(2025, 3, 6) << header + "#0007,Ali Raza,03001234567,Basic Monthly,2025-03-06,18:00,19:30\r\n" + older;
}

void TestExportService::attendanceCsvGolden()
{
    QFETCH(QDate, today);
    QFETCH(QByteArray, csv);

    const qint64 ali = addMember(7, QStringLiteral("Ali Raza"));
    const qint64 bilal = addMember(12, QStringLiteral("Bilal, Jr."), {{QStringLiteral("plan"), "Quarterly Plan"}});
    addVisit(ali, QStringLiteral("2025-03-05"), QStringLiteral("09:00"), {});
    addVisit(bilal, QStringLiteral("2025-03-05"), QStringLiteral("08:30"), QStringLiteral("10:00"));
    addVisit(ali, QStringLiteral("2025-03-06"), QStringLiteral("18:00"), QStringLiteral("19:30"));
    // The earliest day that is exported. The visit of 2019-12-31 below lies one day before it and
    // appears in neither expected text.
    addVisit(bilal, QStringLiteral("2020-01-01"), QStringLiteral("07:00"), QStringLiteral("08:00"));
    addVisit(ali, QStringLiteral("2019-12-31"), QStringLiteral("07:00"), {});
    addVisit(ali, QStringLiteral("2024-12-31"), {}, {});
    // Set before the export because both the upper date bound and the date in the file name follow
    // the clock.
    TestEnv::setToday(today);

    const QString path = ExportService::instance().exportAttendanceCSV();

    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("attendance_%1.csv").arg(today.toString(Qt::ISODate)));
    QCOMPARE(readFile(path), csv);
}

void TestExportService::bundleGolden()
{
    // Clears the settings and plans a new database may hold, so that the expected text contains
    // only the rows added here.
    db().rawExecute(QStringLiteral("DELETE FROM settings"));
    db().rawExecute(QStringLiteral("DELETE FROM plans"));
    db().setSetting(QStringLiteral("gym_name"), QStringLiteral("Iron, Gym"));
    // A value that is empty but present ends its line right after the comma. A missing value in
    // the tables is printed as the word null instead.
    db().setSetting(QStringLiteral("gym_phone"), QString(""));
    db().rawExecute(QStringLiteral("INSERT INTO plans (id, name, duration_months, joining_fee, price, is_active) "
                                   "VALUES (1, 'Basic, Monthly', 1, 1000, 2500, 1)"));
    const qint64 ali = addMember(7, QStringLiteral("Ali Raza"), {{QStringLiteral("notes"), "note\nx"}});
    addVisit(ali, QStringLiteral("2025-03-05"), QStringLiteral("09:00"), {});

    const QString path = ExportService::instance().createBackup();

    // Unlike the single exports, the bundle uses the raw column names and prints the roll number
    // as a bare 7. A table without rows, here the payments, gets its title but no line of column
    // names.
    QCOMPARE(readFile(path),
             QByteArray("=== TRAVIK BACKUP ===,2025-03-05 10:00:00\r\n"
                        "\r\n"
                        "--- MEMBERS ---\r\n"
                        "id,uuid,roll_no,full_name,phone,cnic,emergency_contact,photo_path,plan,joining_fee,"
                        "monthly_fee,join_date,expiry_date,status,notification_dismissed,fee_reminded,notes,"
                        "created_at,updated_at\r\n"
                        "1,uuid-7,7,Ali Raza,03001234567,null,null,null,Basic Monthly,0.0,1500.0,2025-01-10,"
                        "2025-02-10,active,0,0,\"note\nx\",2025-01-10 09:15:00,2025-01-10 09:15:00\r\n"
                        "\r\n"
                        "--- PAYMENTS ---\r\n"
                        "\r\n"
                        "--- PLANS ---\r\n"
                        "id,name,duration_months,joining_fee,price,description,is_active\r\n"
                        "1,\"Basic, Monthly\",1,1000.0,2500.0,null,1\r\n"
                        "\r\n"
                        "--- ATTENDANCE (last 1000 records) ---\r\n"
                        "id,member_id,date,checked_in_at,checked_out_at\r\n"
                        "1,1,2025-03-05,09:00,null\r\n"
                        "\r\n"
                        "--- SETTINGS ---\r\n"
                        "gym_name,\"Iron, Gym\"\r\n"
                        "gym_phone,"));
}

// Writes 1001 visits on consecutive days, one more than the bundle takes, so exactly the oldest,
// 2022-01-01, has to drop out.
void TestExportService::bundleKeepsOnlyLatestThousandVisits()
{
    const qint64 ali = addMember(7, QStringLiteral("Ali Raza"));
    const QDate first(2022, 1, 1);
    // One transaction for all the inserts, since committing each row by itself would be much
    // slower.
    db().transaction([&] {
        for (int day = 0; day < 1001; ++day)
            addVisit(ali, DateHelper::toIso(first.addDays(day)), QStringLiteral("09:00"), {});
    });

    const QByteArray bundle = readFile(ExportService::instance().createBackup());

    // Cuts out the attendance section. The end lies before the blank line that closes it, so the
    // split yields no empty piece at the end.
    const qsizetype start = bundle.indexOf("--- ATTENDANCE (last 1000 records) ---\r\n");
    const qsizetype end = bundle.indexOf("\r\n\r\n--- SETTINGS ---");
    QVERIFY(start > 0 && end > start);
    const QList<QByteArray> lines = bundle.mid(start, end - start).split('\n');
    // The title and the column names come before the 1000 rows. The newest visit, 2024-09-27, is
    // therefore at index 2 and the oldest one kept, 2022-01-02, is last.
    QCOMPARE(lines.size(), 2 + 1000);
    QVERIFY(lines.at(2).contains(DateHelper::toIso(first.addDays(1000)).toLatin1()));
    QVERIFY(lines.last().contains(DateHelper::toIso(first.addDays(1)).toLatin1()));
}

void TestExportService::sameExportTwiceReplacesFile()
{
    const QString path = tempFile(QStringLiteral("members_2025-03-05.csv"));
    // Far longer than the export, so any X left in the result would mean that the old file was
    // written over without being cut.
    writeBytes(path, QByteArray(10000, 'X'));
    addMember(1, QStringLiteral("First"));

    QCOMPARE(ExportService::instance().exportMembersCSV(), path);
    const QByteArray once = readFile(path);
    QVERIFY(once.endsWith("2025-01-10 09:15:00"));
    QVERIFY(!once.contains('X'));

    addMember(2, QStringLiteral("Second"));
    QCOMPARE(ExportService::instance().exportMembersCSV(), path);
    const QByteArray twice = readFile(path);
    QCOMPARE(twice.count("#000"), 2);
    // The second file must be the first text plus one row; text appended to the old file would
    // repeat the header.
    QVERIFY(twice.startsWith(once + "\r\n#0002,Second,"));
    QCOMPARE(m_env->shareFacility().requests.size(), 2);
}

// The file is written before sharing is tried, so it is still there when the share error reaches
// the caller.
void TestExportService::failedShareReportsErrorAfterWriting()
{
    const QString message = QStringLiteral("File sharing needs a newer Windows version.");
    m_env->shareFacility().failWith = message;
    addMember(7, QStringLiteral("Ali Raza"));

    QCOMPARE(errorOf([] { ExportService::instance().exportMembersCSV(); }), message);
    QVERIFY(readFile(tempFile(QStringLiteral("members_2025-03-05.csv"))).contains("#0007,Ali Raza"));
    QCOMPARE(errorOf([] { ExportService::instance().backupDatabase(); }), message);
    QVERIFY(QFileInfo::exists(tempFile(QStringLiteral("travik_db_backup_2025-03-05.sqlite"))));
}

void TestExportService::rawBackupIsByteCopyWhileOpen()
{
    addMember(7, QStringLiteral("Ali Raza"));
    // With the marker set, the last check can tell that the connection was not closed for the
    // copy.
    markConnection();

    const QString path = ExportService::instance().backupDatabase();

    // Holds only if making the backup changes nothing in the database file itself.
    QCOMPARE(readFile(path), readFile(m_env->dbPath()));
    QVERIFY(readFile(path).contains("Ali Raza"));
    QVERIFY(sameConnection());
}

// With no source the call returns an empty path instead of an error. It must not create a file or
// ask for a share.
void TestExportService::rawBackupWithoutDatabaseFileSharesNothing()
{
    QVERIFY(!QFileInfo::exists(m_env->dbPath()));

    QCOMPARE(ExportService::instance().backupDatabase(), QString());

    QVERIFY(m_env->shareFacility().requests.isEmpty());
    QVERIFY(QDir(m_env->tempFolder()).isEmpty());
}

void TestExportService::restoreCancelled()
{
    addMember(7, QStringLiteral("Ali Raza"));
    markConnection();
    // Stands for a dialog closed without a choice. The import then returns false and leaves the
    // open connection alone.
    m_env->fileDialogs().nextFile = std::nullopt;

    QCOMPARE(ExportService::instance().importDatabase(), false);

    QCOMPARE(m_env->fileDialogs().titles, QStringList{QStringLiteral("Select Travik SQLite Backup File")});
    QVERIFY(sameConnection());
    QVERIFY(m_env->shareFacility().requests.isEmpty());
    QVERIFY(workingFilesLeft().isEmpty());
}

void TestExportService::restoreRefusesBadFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    // Shared by the kinds that exist but cannot be used; only a path with no file behind it gets a
    // message of its own.
    const QString invalid = QStringLiteral("The selected file is not a valid SQLite database backup.");
    QTest::newRow("missing file") << "missing"
                                  << "Backup file does not exist.";
    QTest::newRow("csv bundle") << "bundle" << invalid;
    QTest::newRow("empty file") << "empty" << invalid;
    QTest::newRow("shorter than the header") << "short" << invalid;
    QTest::newRow("header and nothing else") << "header only" << invalid;
    QTest::newRow("garbage after the first 100 bytes") << "garbage" << invalid;
    QTest::newRow("truncated database") << "truncated" << invalid;
}

void TestExportService::restoreRefusesBadFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    // Enough rows for a file of many pages.
    db().transaction([] {
        // The notes alone take 300 times 200 characters, 60,000 in all, which clears the minimum
        // size checked below.
        for (int roll = 1; roll <= 300; ++roll)
            addMember(roll, QStringLiteral("Member %1").arg(roll), {{QStringLiteral("notes"), QString(200, 'n')}});
    });
    // Taken before the attempt, so that the later comparison shows a refusal writes nothing to the
    // live file.
    const QByteArray live = readFile(m_env->dbPath());
    QVERIFY(live.size() > 40000);
    const QString chosen = m_env->root() + QDir::separator() + QStringLiteral("chosen.db");
    // "missing" has no branch, so its file is never made. "garbage" keeps the first 100 bytes,
    // which hold the SQLite file header, and "truncated" keeps the first half; a check of the
    // opening bytes alone would let both through.
    if (kind == QLatin1String("bundle"))
        QVERIFY(QFile::copy(ExportService::instance().createBackup(), chosen));
    else if (kind == QLatin1String("empty"))
        writeBytes(chosen, {});
    else if (kind == QLatin1String("short"))
        writeBytes(chosen, "SQLite format");
    else if (kind == QLatin1String("header only"))
        writeBytes(chosen, QByteArray("SQLite format 3\0", 16));
    else if (kind == QLatin1String("garbage"))
        writeBytes(chosen, live.left(100) + QByteArray(live.size() - 100, char(0xA5)));
    else if (kind == QLatin1String("truncated"))
        writeBytes(chosen, live.left(live.size() / 2));
    // Making the bundle shares a file too. That request is dropped so that the final check speaks
    // of the import alone.
    m_env->shareFacility().requests.clear();
    markConnection();
    m_env->fileDialogs().nextFile = chosen;

    QCOMPARE(errorOf([] { ExportService::instance().importDatabase(); }), message);

    // A bad file has to be turned away before the running connection is closed.
    QVERIFY(sameConnection());
    QCOMPARE(memberNames().size(), 300);
    QCOMPARE(readFile(m_env->dbPath()), live);
    QVERIFY(workingFilesLeft().isEmpty());
    QVERIFY(m_env->shareFacility().requests.isEmpty());
}

// The copy is taken while only the first member exists, and the live database is then changed, so
// the names tell which of the two files is in use afterwards.
void TestExportService::restoreSwapsInChosenFile()
{
    addMember(1, QStringLiteral("Restored Member"));
    const QString chosen = m_env->root() + QDir::separator() + QStringLiteral("chosen.db");
    QVERIFY(QFile::copy(m_env->dbPath(), chosen));
    // The copy is made read-only, and that must not carry over to the restored database, which the
    // application has to write to.
    QVERIFY(QFile::setPermissions(chosen, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    db().rawExecute(QStringLiteral("DELETE FROM members"));
    addMember(2, QStringLiteral("Current Member"));
    // Left over from an earlier restore that was cut short.
    writeBytes(dataFile(QStringLiteral("travik_import_staging.db")), "stale");
    writeBytes(dataFile(QStringLiteral("travik_original_backup.db.bak")), "stale");
    m_env->fileDialogs().nextFile = chosen;

    QCOMPARE(ExportService::instance().importDatabase(), true);
    // The leftover safety copy may be the only copy of an older database: kept aside, not deleted.
    QCOMPARE(readFile(dataFile(QStringLiteral("travik_original_backup_2025-03-05T10-00-00.db.bak"))),
             QByteArray("stale"));

    QVERIFY(db().isOpen());
    QCOMPARE(memberNames(), QStringList{QStringLiteral("Restored Member")});
    QVERIFY(workingFilesLeft().isEmpty());
    // The chosen file is copied, not moved, so the user's backup is still there.
    QVERIFY(QFileInfo::exists(chosen));
    QVERIFY(QFile::permissions(m_env->dbPath()) & QFileDevice::WriteOwner);
    // Roll number 3 joins the restored member, which shows that the database accepts writes as
    // well as having the permission.
    addMember(3, QStringLiteral("Added After Restore"));
    QCOMPARE(memberNames().size(), 2);
}

// The file is built by hand in the older layout, with no roll numbers, joining fees, payment types
// or check-out times. Opening it after the swap has to upgrade it to version 2 and keep its rows.
void TestExportService::restoreUpgradesVersion1File()
{
    addMember(9, QStringLiteral("Current Member"));
    const QString chosen = m_env->root() + QDir::separator() + QStringLiteral("version1.db");
    makeDatabaseFile(
        chosen,
        {QStringLiteral("CREATE TABLE members (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT NOT NULL UNIQUE, "
                        "full_name TEXT NOT NULL, phone TEXT NOT NULL, cnic TEXT, emergency_contact TEXT, "
                        "photo_path TEXT, plan TEXT NOT NULL, monthly_fee REAL NOT NULL, join_date TEXT NOT NULL, "
                        "expiry_date TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'active', notes TEXT, "
                        "created_at TEXT NOT NULL, updated_at TEXT NOT NULL)"),
         QStringLiteral("CREATE TABLE attendance (id INTEGER PRIMARY KEY AUTOINCREMENT, member_id INTEGER NOT NULL, "
                        "date TEXT NOT NULL, checked_in_at TEXT, UNIQUE(member_id, date))"),
         QStringLiteral("CREATE TABLE payments (id INTEGER PRIMARY KEY AUTOINCREMENT, member_id INTEGER NOT NULL, "
                        "amount REAL NOT NULL, payment_method TEXT NOT NULL, payment_date TEXT NOT NULL, "
                        "months_paid INTEGER DEFAULT 1, notes TEXT, receipt_sent INTEGER DEFAULT 0, "
                        "created_at TEXT NOT NULL)"),
         QStringLiteral("CREATE TABLE plans (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                        "duration_months INTEGER NOT NULL, price REAL NOT NULL, is_active INTEGER DEFAULT 1)"),
         QStringLiteral("CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)"),
         QStringLiteral("INSERT INTO members (uuid, full_name, phone, plan, monthly_fee, join_date, expiry_date, "
                        "created_at, updated_at) VALUES ('u1', 'Old Timer', '0300', 'Basic Monthly', 2000, "
                        "'2024-01-01', '2024-02-01', '2024-01-01 08:00:00', '2024-01-01 08:00:00')"),
         QStringLiteral("INSERT INTO payments (member_id, amount, payment_method, payment_date, created_at) "
                        "VALUES (1, 2000, 'cash', '2024-01-01', '2024-01-01 08:00:00')"),
         QStringLiteral("INSERT INTO attendance (member_id, date, checked_in_at) VALUES (1, '2025-03-04', '07:45')"),
         QStringLiteral("INSERT INTO plans (name, duration_months, price) VALUES ('Basic Monthly', 1, 2000)"),
         QStringLiteral("INSERT INTO settings (key, value) VALUES ('gym_name', 'Old Gym')"),
         QStringLiteral("INSERT INTO settings (key, value) VALUES ('receipt_template', 'old receipt')"),
         QStringLiteral("PRAGMA user_version = 1")});
    m_env->fileDialogs().nextFile = chosen;

    QCOMPARE(ExportService::instance().importDatabase(), true);

    QCOMPARE(db().rawQuery(QStringLiteral("PRAGMA user_version")).first().first().toInt(), 2);
    // The gym name survives the upgrade, while the old receipt template is replaced by a new text.
    QCOMPARE(db().getSetting(QStringLiteral("gym_name")), std::optional<QString>(QStringLiteral("Old Gym")));
    QVERIFY(db().getSetting(QStringLiteral("receipt_template"))->startsWith(QStringLiteral("✅ Payment Received")));
    // With no line break at the end of the file, the last piece is the only member's row. The
    // upgrade gave that member roll number 1 and a joining fee of 0.0.
    QCOMPARE(readFile(ExportService::instance().exportMembersCSV()).split('\n').last(),
             QByteArray("#0001,Old Timer,0300,,Basic Monthly,0.0,2000.0,2024-01-01,2024-02-01,active,,"
                        "2024-01-01 08:00:00"));
    // The old payment had no type and comes out as a monthly fee. Its months paid is 1, the
    // default in the old table.
    QCOMPARE(readFile(ExportService::instance().exportFeesCSV()).split('\n').last(),
             QByteArray("#0001,Old Timer,0300,2024-01-01,Monthly Fee,2000.0,cash,1,"));
    // The visit had no check-out column at all and so ends in an empty field.
    QCOMPARE(readFile(ExportService::instance().exportAttendanceCSV()).split('\n').last(),
             QByteArray("#0001,Old Timer,0300,Basic Monthly,2025-03-04,07:45,"));
    const QByteArray bundle = readFile(ExportService::instance().createBackup());
    // SQLite adds new columns at the end of a table, so an upgraded database lists them after the
    // old ones, in another order than a new database does.
    QVERIFY(bundle.contains("created_at,updated_at,roll_no,joining_fee,notification_dismissed,fee_reminded\r\n"));
    QVERIFY(bundle.contains("id,name,duration_months,price,is_active,joining_fee,description\r\n"));
    QVERIFY(workingFilesLeft().isEmpty());
}

// This file passes as valid SQLite and fails only when the upgrade finds no tables to work on. By
// then the swap has been made, so the restore has to undo it.
void TestExportService::restorePutsOriginalBackWhenRestoredFileDoesNotOpen()
{
    addMember(7, QStringLiteral("Current Member"));
    const QByteArray live = readFile(m_env->dbPath());
    // A sound SQLite file that claims version 1 but has none of the tables.
    const QString chosen = m_env->root() + QDir::separator() + QStringLiteral("hollow.db");
    makeDatabaseFile(chosen, {QStringLiteral("CREATE TABLE unrelated (x)"), QStringLiteral("PRAGMA user_version = 1")});
    m_env->fileDialogs().nextFile = chosen;

    const QString message = errorOf([] { ExportService::instance().importDatabase(); });

    // Only the start and the end are compared, since the database's own reason may stand between
    // them.
    QVERIFY2(message.startsWith(QStringLiteral("The restored database could not be opened")), qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral("The previous database has been put back.")), qPrintable(message));
    QVERIFY(db().isOpen());
    QCOMPARE(memberNames(), QStringList{QStringLiteral("Current Member")});
    // Equal bytes show that the previous file itself is back, not one created anew that happens to
    // hold the same member.
    QCOMPARE(readFile(m_env->dbPath()), live);
    QVERIFY(workingFilesLeft().isEmpty());
    QVERIFY(QFileInfo::exists(chosen));
}

void TestExportService::restoreKeepsDatabaseWhenItCannotBeMovedAside()
{
    addMember(7, QStringLiteral("Current Member"));
    const QString chosen = m_env->root() + QDir::separator() + QStringLiteral("chosen.db");
    QVERIFY(QFile::copy(m_env->dbPath(), chosen));
    // A folder in the way of the safety copy cannot be removed or replaced.
    const QString blocker = dataFile(QStringLiteral("travik_original_backup.db.bak"));
    // The inner folder keeps the blocker from being empty, and a folder that is not empty cannot
    // be removed by a plain delete.
    QVERIFY(QDir().mkpath(blocker + QDir::separator() + QStringLiteral("inside")));
    m_env->fileDialogs().nextFile = chosen;

    QCOMPARE(errorOf([] { ExportService::instance().importDatabase(); }),
             QStringLiteral("Could not move the current database aside."));

    // After the failed move the database must be open and hold its old data, so the user can
    // simply carry on.
    QVERIFY(db().isOpen());
    QCOMPARE(memberNames(), QStringList{QStringLiteral("Current Member")});
    // Checked by name because workingFilesLeft would also list the blocking folder, which has to
    // stay.
    QVERIFY(!QFileInfo::exists(dataFile(QStringLiteral("travik_import_staging.db"))));
    QVERIFY(QFileInfo(blocker).isDir());
}

// Runs without a GUI application; choosing and sharing files go through the environment's own
// objects.
QTEST_GUILESS_MAIN(TestExportService)
#include "tst_export_service.moc"

/*
 * Qt Test cases that drive a restore in one of two ways: through ExportService::importDatabase()
 * with a scripted file dialog, or step by step through DatabaseRestore's prepare(), swap() and
 * finish(). Before each case a fresh TestEnv is set up with one live member, "Current Member";
 * most cases then build a backup holding someone else, so the names read afterwards tell which
 * data won. Live data, backup building and checks share the one DatabaseHelper connection, so the
 * order of closing, copying and reopening matters in nearly every case. Files are compared byte
 * for byte where nothing may have changed, and by their rows where data was replaced.
 */
#include "activity/activity_log.h"
#include "backup/database_restore.h"

#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include "database/database_helper.h"
#include "database/scoped_connection.h"
#include "database/settings.h"
#include "database/sql.h"
#include "database/sqlite_snapshot.h"
#include "export/export_service.h"
#include "fees/payment_repository.h"
#include "support/seed.h"
#include "support/test_env.h"
#include "utils/database_error.h"

// Restoring a backup over the live data: what is refused leaves the live
// database open and untouched; what is accepted replaces all of it, and the
// replaced data is kept beside it.
namespace {

// Tests call closeDatabase() on this before they copy or compare the file's bytes; the next exec()
// opens it again, so no test has to reopen it by hand.
DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// The uuid is made from the roll number, so roll 5 becomes uuid-5, and rows present together need
// different roll numbers. Fee and dates are fixed, which leaves name and roll as the only
// differences between members.
void addMember(int rollNo, const QString &name)
{
    Seed::member()
        .uuid(QStringLiteral("uuid-%1").arg(rollNo))
        .roll(rollNo)
        .named(name)
        .fee(1500.0)
        .joined(QStringLiteral("2025-01-10"))
        .expires(QStringLiteral("2025-02-10"))
        .created(QStringLiteral("2025-01-10 09:15:00"))
        .add();
}

// Ordered by roll number so that tests can compare the whole list. It asks the application's own
// connection, so it shows what the program sees after a restore, not what some file on disk holds.
QStringList memberNames()
{
    QStringList names;
    for (const Row &row : readMaps(db().exec(QStringLiteral("SELECT full_name FROM members ORDER BY roll_no"))))
        names.append(row.value(QStringLiteral("full_name")).toString());
    return names;
}

// Builds a SQLite file of its own, outside the application's connection.
void makeDatabaseFile(const QString &path, const QStringList &statements)
{
    const ScopedConnection file(path, ScopedConnection::Mode::ReadWrite);
    for (const QString &statement : statements)
        file.exec(statement);
}

QStringList membersIn(const QString &path)
{
    // Opened read-only so that looking into a safety copy cannot change it.
    const ScopedConnection file(path, ScopedConnection::Mode::ReadOnly);
    // Declared after the connection, so it is destroyed first; Qt complains when a connection is
    // removed while a query still uses it.
    QSqlQuery query = file.exec(QStringLiteral("SELECT full_name FROM members ORDER BY roll_no"));
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

const QString kVersion1Schema[] = {
    QStringLiteral("CREATE TABLE members (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT NOT NULL UNIQUE, "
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
};

} // namespace

// Qt Test calls the private slots itself. A slot ending in _data fills the table for the slot of
// the same name, and init() and cleanup() run around every row of it, so no row sees the data of
// the one before.
class TestDatabaseRestore final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cancelledDialogChangesNothing();
    void refusedFilesLeaveTheLiveDataUntouched_data();
    void refusedFilesLeaveTheLiveDataUntouched();
    void goodFileReplacesEverythingAndKeepsTheOld();
    void version1FileIsUpgraded();
    void version2FileIsUpgraded_data();
    void version2FileIsUpgraded();
    void walBackupRestoresWhatItsProgramSaw();
    void chosenFileWithTheWorkingNameIsKept();
    void writerInAnotherProcessMakesItWaitThenRefuse();
    void newestThreeSafetyCopiesAreKept();
    void restoreSaysWhichStepItIsAt();
    void failedSwapKeepsTheLiveDataAndTheNewestThreeCopies();
    void killedRunsLeftoversGoAtStart_data();
    void killedRunsLeftoversGoAtStart();
    void restoreAndBackupClearLeftoversFirst();
    void thisComputersAutomaticBackupSettingsStay_data();
    void thisComputersAutomaticBackupSettingsStay();
    void vanishedCheckedCopyRestoresNothing();
    void restoredLogGoesOnWithTheRestoreItself();

private:
    // For files the user would pick. They lie outside the data folder's own listing, so a backup
    // made here does not upset the exact comparisons with dataFolderFiles().
    QString path(const QString &name) const { return QDir(m_env->root()).filePath(name); }
    QString dataFile(const QString &name) const { return QDir(m_env->dataFolder()).filePath(name); }
    // Hidden files and folders are listed too, so a forgotten journal, part file or working copy
    // makes an exact comparison fail.
    QStringList dataFolderFiles() const
    {
        return QDir(m_env->dataFolder()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // Goes by the prefix alone, so it also returns a user's file that merely begins like a safety
    // copy. The stamp in the name runs from year to second, so name order is also age order,
    // oldest first.
    QStringList safetyCopies() const
    {
        return QDir(m_env->dataFolder())
            .entryList({QStringLiteral("travik_before_restore_*")}, QDir::Files, QDir::Name);
    }
    // A backup holding one member, made by this program.
    QString makeBackup(const QString &name, const QString &member);
    bool restore(const QString &chosen);
    // A temporary table lives only as long as the connection.
    static void markConnection() { db().exec(QStringLiteral("CREATE TEMP TABLE connection_marker (x)")); }
    // Must be asked before the test closes the database itself, since closing drops the marker as
    // well. The temp. prefix makes sure that only the temporary table counts, not a table of that
    // name in the database file.
    static bool sameConnection()
    {
        try {
            readMaps(db().exec(QStringLiteral("SELECT COUNT(*) FROM temp.connection_marker")));
            return true;
        } catch (const DatabaseError &) {
            return false;
        }
    }

    // Rebuilt for each test run, so paths taken from it are valid only until cleanup().
    std::unique_ptr<TestEnv> m_env;
};

// The environment has to exist before the first member is added, because the member goes into the
// database the environment provides.
void TestDatabaseRestore::init()
{
    m_env = std::make_unique<TestEnv>();
    addMember(1, QStringLiteral("Current Member"));
}

void TestDatabaseRestore::cleanup()
{
    // The free-space override is static and outlives the environment. Left in place after the
    // "full disk" row, it would make later restores fail for lack of space.
    DatabaseRestore::setFreeSpace({});
    m_env.reset();
}

// Builds the backup by way of the live database: its members are swapped for the one asked for,
// the file is copied, and the old names are put back. Only members are exchanged. Settings, log
// entries and other tables go into the backup as they stand at the call, so a test that wants them
// to differ must change them before or after it.
QString TestDatabaseRestore::makeBackup(const QString &name, const QString &member)
{
    const QString file = path(name);
    const QStringList before = memberNames();
    db().exec(QStringLiteral("DELETE FROM members"));
    addMember(5, member);
    // Closed first so that the copy is taken from a file no connection of this process is using.
    // The DELETE after the copy opens the database again.
    db().closeDatabase();
    QFile::copy(m_env->dbPath(), file);
    // Only the names come back, numbered afresh from 1: members with rolls 1 and 3 would return as
    // 1 and 2. With the single member from init() the result is roll 1 again.
    db().exec(QStringLiteral("DELETE FROM members"));
    for (int i = 0; i < before.size(); ++i)
        addMember(i + 1, before.at(i));
    return file;
}

// Returns true when the data was replaced. A refusal arrives as an exception instead, which is why
// tests of refused files wrap this call in errorOf().
bool TestDatabaseRestore::restore(const QString &chosen)
{
    m_env->fileDialogs().nextFile = chosen;
    return ExportService::instance().importDatabase();
}

void TestDatabaseRestore::cancelledDialogChangesNothing()
{
    // The marker shows more than unchanged rows would: the live connection was not even closed and
    // reopened.
    markConnection();
    // No file name stands for a dialog the user cancelled. It has to give a plain false, not an
    // error, after exactly one dialog with the title checked below.
    m_env->fileDialogs().nextFile = std::nullopt;
    QCOMPARE(ExportService::instance().importDatabase(), false);
    QCOMPARE(m_env->fileDialogs().titles, QStringList{QStringLiteral("Select Travik SQLite Backup File")});
    QVERIFY(sameConnection());
    QCOMPARE(dataFolderFiles(), QStringList{QStringLiteral("travik.db")});
}

void TestDatabaseRestore::refusedFilesLeaveTheLiveDataUntouched_data()
{
    // "kind" picks the branch that builds the chosen file; "message" is compared in full, so a
    // file refused for the wrong reason fails as well.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    const QString invalid = QStringLiteral("The selected file is not a valid SQLite database backup.");
    const QString noTables = QStringLiteral("The selected file is not a Travik database: it has no members, "
                                            "payments, attendance, plans, settings tables.");
    // No branch of the test builds a file for "missing", so the chosen path simply does not exist.
    QTest::newRow("missing file") << "missing" << QStringLiteral("Backup file does not exist.");
    QTest::newRow("csv bundle") << "bundle" << invalid;
    QTest::newRow("empty file") << "empty" << invalid;
    QTest::newRow("shorter than the header") << "short" << invalid;
    QTest::newRow("header and nothing else") << "header only" << invalid;
    QTest::newRow("garbage after the header") << "garbage" << invalid;
    QTest::newRow("truncated database") << "truncated" << invalid;
    QTest::newRow("opens and reads, fails its check") << "freelist" << invalid;
    QTest::newRow("sqlite file with no tables") << "no tables" << noTables;
    QTest::newRow("another program's tables") << "other program" << noTables;
    QTest::newRow("version 1 without the tables") << "hollow version 1" << noTables;
    QTest::newRow("some tables missing") << "partial"
                                         << QStringLiteral("The selected file is not a Travik database: it has no "
                                                           "attendance table.");
    // The copy keeps the current tables and only its version number is raised, so the number alone
    // has to be enough for a refusal.
    QTest::newRow("made by a newer version")
        << "version 9" << QStringLiteral("This database was made by a newer version of Travik (version 9).");
    // quick_check passes it; only the full check compares rows with indexes.
    QTest::newRow("an index that disagrees with its table") << "index mismatch" << invalid;
    const QString incomplete = QStringLiteral("The selected file is not a complete Travik database: %1. Nothing "
                                              "was restored.");
    // The placeholder takes the list of gaps. A file with several gaps has to name them all at
    // once, grouped by table, as the next row shows.
    QTest::newRow("members without phone") << "no phone" << incomplete.arg("the members table has no phone column");
    QTest::newRow("several columns missing")
        << "several missing"
        << incomplete.arg("the members table has no full_name, expiry_date, created_at columns; the payments table "
                          "has no amount column");
    // Nothing adds it to a file of this version.
    QTest::newRow("version 3 payments without receipt numbers")
        << "no receipt_no" << incomplete.arg("the payments table has no receipt_no column");
    // A version 1 file also lacks roll_no and other later columns, yet only created_at is named: a
    // file is measured against what its own version should have.
    QTest::newRow("version 1 members without created_at")
        << "version 1 no created_at" << incomplete.arg("the members table has no created_at column");
    const QString foreign = QStringLiteral("This backup contains tables Travik does not use (%1), so nothing was "
                                           "restored. Choose a backup made by Travik.");
    // Both virtual table modules create further tables behind the one declared, such as ftsx_data
    // or places_node. The message is expected to name only the table somebody created.
    QTest::newRow("full-text search table") << "fts5" << foreign.arg("ftsx");
    QTest::newRow("r-tree table") << "rtree" << foreign.arg("places");
    QTest::newRow("generated column") << "generated" << foreign.arg("members with the computed column name_upper");
    QTest::newRow("drive too full for the restore")
        << "full disk"
        << QStringLiteral("There is not enough free space on the drive to restore; 1 MB are needed. Free some space "
                          "and try again; nothing was changed.");
}

void TestDatabaseRestore::refusedFilesLeaveTheLiveDataUntouched()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    // Rolls 2 to 300 join the member from init(), which gives the 300 checked at the end. They
    // make the file large enough for cutting and overwriting to damage real content, and one
    // transaction spares a commit for each row.
    db().transaction([] {
        for (int roll = 2; roll <= 300; ++roll)
            addMember(roll, QStringLiteral("Member %1").arg(roll));
    });
    // From here to the marker the live file is copied and read as plain bytes, so no connection
    // may be in the middle of using it.
    db().closeDatabase();
    const QByteArray live = readFile(m_env->dbPath());
    QVERIFY(live.size() > 20000);
    const QString chosen = path(QStringLiteral("chosen.db"));
    // The damage goes deeper step by step. "short" is 13 bytes of SQLite's 16-byte signature.
    // "header only" is all 16, with the length passed because the last byte is a zero that would
    // otherwise end the string. "garbage" keeps the 100-byte header and overwrites everything
    // behind it. "truncated" keeps the first half, so the header describes more pages than there
    // are.
    if (kind == QLatin1String("bundle"))
        QVERIFY(QFile::copy(ExportService::instance().createBackup(), chosen));
    else if (kind == QLatin1String("empty"))
        QVERIFY(writeFile(chosen, {}));
    else if (kind == QLatin1String("short"))
        QVERIFY(writeFile(chosen, "SQLite format"));
    else if (kind == QLatin1String("header only"))
        QVERIFY(writeFile(chosen, QByteArray("SQLite format 3\0", 16)));
    else if (kind == QLatin1String("garbage"))
        QVERIFY(writeFile(chosen, live.left(100) + QByteArray(live.size() - 100, char(0xA5))));
    else if (kind == QLatin1String("truncated"))
        QVERIFY(writeFile(chosen, live.left(live.size() / 2)));
    else if (kind == QLatin1String("freelist")) {
        // The header's free-page count (offset 36, big-endian) raised by 3.
        QByteArray bytes = live;
        // Each byte goes through quint8 first because char may be signed: a byte of 0xC8 would
        // otherwise widen to -56 instead of 200 and spoil the higher bits.
        const auto count = (quint32(quint8(bytes[36])) << 24) | (quint32(quint8(bytes[37])) << 16) |
                           (quint32(quint8(bytes[38])) << 8) | quint32(quint8(bytes[39]));
        // A count of 0 becomes 3, so the header claims free pages that the free list does not
        // have. Ordinary reads never look at this, so only an integrity check notices.
        const quint32 raised = count + 3;
        // Writes the number back in the same byte order: the shifts are 24, 16, 8 and 0, so 3 is
        // stored as 00 00 00 03.
        for (int i = 0; i < 4; ++i)
            bytes[36 + i] = char((raised >> (24 - 8 * i)) & 0xFF);
        QVERIFY(writeFile(chosen, bytes));
    } else if (kind == QLatin1String("no tables"))
        makeDatabaseFile(chosen, {QStringLiteral("PRAGMA user_version = 0"), QStringLiteral("VACUUM")});
    else if (kind == QLatin1String("other program"))
        makeDatabaseFile(chosen, {QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, total REAL)"),
                                  QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)"),
                                  QStringLiteral("INSERT INTO customers (name) VALUES ('Someone else')")});
    else if (kind == QLatin1String("hollow version 1"))
        makeDatabaseFile(chosen,
                         {QStringLiteral("CREATE TABLE unrelated (x)"), QStringLiteral("PRAGMA user_version = 1")});
    else if (kind == QLatin1String("partial")) {
        // Changes are made to a copy, as in the branches below, so the live bytes read above stay
        // the reference.
        QVERIFY(QFile::copy(m_env->dbPath(), chosen));
        makeDatabaseFile(chosen, {QStringLiteral("DROP TABLE attendance")});
    } else if (kind == QLatin1String("version 9")) {
        QVERIFY(QFile::copy(m_env->dbPath(), chosen));
        makeDatabaseFile(chosen, {QStringLiteral("PRAGMA user_version = 9")});
    } else if (kind == QLatin1String("index mismatch")) {
        // The index's entries stay those of status; its definition now says phone.
        QVERIFY(QFile::copy(m_env->dbPath(), chosen));
        // Editing the schema text does not rebuild the index. The next connection to open the file
        // reads the new definition and finds entries that do not fit it.
        makeDatabaseFile(chosen, {QStringLiteral("PRAGMA writable_schema = ON"),
                                  QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX idx_members_status ON "
                                                 "members(phone)' WHERE name = 'idx_members_status'")});
        // Confirms the premise of this row: if the quick check already rejected the file, the
        // refusal would say nothing about the full check.
        QVERIFY(SqliteSnapshot::passesQuickCheck(chosen));
    } else if (kind == QLatin1String("no phone")) {
        QVERIFY(QFile::copy(m_env->dbPath(), chosen));
        makeDatabaseFile(chosen, {QStringLiteral("ALTER TABLE members DROP COLUMN phone")});
    } else if (kind == QLatin1String("no receipt_no")) {
        QVERIFY(QFile::copy(m_env->dbPath(), chosen));
        // SQLite refuses to drop a column that an index still uses, so the index has to go first.
        makeDatabaseFile(chosen, {QStringLiteral("DROP INDEX idx_payments_receipt_no"),
                                  QStringLiteral("ALTER TABLE payments DROP COLUMN receipt_no")});
    } else if (kind == QLatin1String("several missing")) {
        QVERIFY(QFile::copy(m_env->dbPath(), chosen));
        // An indexed column goes with its indexes.
        makeDatabaseFile(chosen, {QStringLiteral("DROP INDEX idx_members_expiry_date"),
                                  QStringLiteral("DROP INDEX idx_members_status_expiry"),
                                  QStringLiteral("ALTER TABLE members DROP COLUMN full_name"),
                                  QStringLiteral("ALTER TABLE members DROP COLUMN expiry_date"),
                                  QStringLiteral("ALTER TABLE members DROP COLUMN created_at"),
                                  QStringLiteral("ALTER TABLE payments DROP COLUMN amount")});
    } else if (kind == QLatin1String("version 1 no created_at")) {
        QStringList statements(std::begin(kVersion1Schema), std::end(kVersion1Schema));
        // Works only while this text stands in the members statement exactly as written, trailing
        // comma and space included; otherwise the column would stay and the file would be a good
        // version 1 backup.
        statements.first().replace(QStringLiteral("created_at TEXT NOT NULL, "), QString());
        // The row leaves out created_at to match the shortened table. Setting the version last
        // makes the file claim to be version 1, so it is judged by that version's columns.
        statements << QStringLiteral("INSERT INTO members (uuid, full_name, phone, plan, monthly_fee, join_date, "
                                     "expiry_date, updated_at) VALUES ('u1', 'Old Timer', '0300', 'Basic', 2000, "
                                     "'2024-01-01', '2024-02-01', '2024-01-01 08:00:00')")
                   << QStringLiteral("PRAGMA user_version = 1");
        makeDatabaseFile(chosen, statements);
    } else if (kind == QLatin1String("fts5")) {
        QVERIFY(QFile::copy(m_env->dbPath(), chosen));
        makeDatabaseFile(chosen, {QStringLiteral("CREATE VIRTUAL TABLE ftsx USING fts5(body)"),
                                  QStringLiteral("INSERT INTO ftsx (body) VALUES ('searchable note')")});
    } else if (kind == QLatin1String("rtree")) {
        QVERIFY(QFile::copy(m_env->dbPath(), chosen));
        makeDatabaseFile(chosen, {QStringLiteral("CREATE VIRTUAL TABLE places USING rtree(id, minx, maxx)"),
                                  QStringLiteral("INSERT INTO places VALUES (1, 0, 10)")});
    } else if (kind == QLatin1String("generated")) {
        QVERIFY(QFile::copy(m_env->dbPath(), chosen));
        // VIRTUAL is needed here: SQLite can add a computed column to an existing table only if
        // its value is not stored.
        makeDatabaseFile(chosen, {QStringLiteral("ALTER TABLE members ADD COLUMN name_upper TEXT GENERATED ALWAYS "
                                                 "AS (upper(full_name)) VIRTUAL")});
    } else if (kind == QLatin1String("full disk")) {
        QVERIFY(QFile::copy(m_env->dbPath(), chosen));
        // Reports 65,536 bytes free for whatever folder is asked about, well under the 1 MB in the
        // expected message. The file itself is a good backup, so space is the only ground for
        // refusing it.
        DatabaseRestore::setFreeSpace([](const QString &) { return qint64(64 * 1024); });
    }
    // Set only now because closeDatabase() above ended the earlier connection, and a marker made
    // before it would be gone.
    markConnection();
    // The "missing" row has no file to read, so it gets empty bytes, and the comparison at the end
    // is skipped for it.
    const QByteArray chosenBefore = QFileInfo::exists(chosen) ? readFile(chosen) : QByteArray();

    QCOMPARE(errorOf([this, &chosen] { restore(chosen); }), message);

    // This and the member count come before closeDatabase(), which ends the marked connection. The
    // bytes are compared after it, when the file is at rest.
    QVERIFY(sameConnection());
    QCOMPARE(memberNames().size(), 300);
    db().closeDatabase();
    // Equal bytes are a stricter demand than equal rows: even a changed header counter or a
    // rewritten page would show.
    QCOMPARE(readFile(m_env->dbPath()), live);
    // A refusal must also clear up after itself: no working copy, journal or safety copy may
    // remain beside the database.
    QCOMPARE(dataFolderFiles(), QStringList{QStringLiteral("travik.db")});
    if (QFileInfo::exists(chosen))
        QCOMPARE(readFile(chosen), chosenBefore); // the backup is only read
}

void TestDatabaseRestore::goodFileReplacesEverythingAndKeepsTheOld()
{
    const QString chosen = makeBackup(QStringLiteral("good.db"), QStringLiteral("Restored Member"));
    // A read-only backup, as on a protected folder or medium, must restore all the same, so
    // nothing may depend on writing to the chosen file.
    QVERIFY(QFile::setPermissions(chosen, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    // Set after the backup was made, so only the live data has this name. Reading "My Gym" after
    // the restore proves that the settings were replaced too.
    Settings::set(QStringLiteral("gym_name"), QStringLiteral("Current Gym"));
    // A table only the live database has. It must be gone afterwards, which a restore that merely
    // replaced rows table by table would not achieve.
    db().exec(QStringLiteral("CREATE TABLE stray (x)"));
    // A working file of an earlier, older version of the restore.
    QVERIFY(writeFile(dataFile(QStringLiteral("travik_original_backup.db.bak")), "keep me"));

    QVERIFY(restore(chosen));

    QCOMPARE(memberNames(), QStringList{QStringLiteral("Restored Member")});
    QCOMPARE(Settings::get(QStringLiteral("gym_name")), std::optional<QString>(QStringLiteral("My Gym")));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, readMaps(db().exec(QStringLiteral("SELECT * FROM stray"))));
    // SQLite keeps this switch per connection, not in the file, so the connection used after a
    // restore has to have it turned on again.
    QCOMPARE(readMaps(db().exec(QStringLiteral("PRAGMA foreign_keys"))).first().first().toInt(), 1);
    QCOMPARE(readMaps(db().exec(QStringLiteral("PRAGMA user_version"))).first().first().toInt(), 3);
    QCOMPARE(readMaps(db().exec(QStringLiteral("PRAGMA journal_mode"))).first().first().toString(),
             QStringLiteral("delete"));
    QCOMPARE(readMaps(db().exec(QStringLiteral("PRAGMA integrity_check"))).first().first().toString(),
             QStringLiteral("ok"));
    // New rows continue after the restored ids, as in the backup.
    addMember(9, QStringLiteral("Added After Restore"));
    // One restored member plus the one just added. The insert also shows that the restored
    // database accepts writes.
    QCOMPARE(memberNames().size(), 2);

    const QStringList copies = safetyCopies();
    // The clock is pinned, so the copy's name can be predicted exactly instead of matched by
    // pattern.
    QCOMPARE(copies, QStringList{DatabaseRestore::safetyCopyName(TestEnv::defaultNow())});
    // Opens the copy as a database of its own, which proves that it is usable and holds the
    // replaced data rather than the restored.
    QCOMPARE(membersIn(dataFile(copies.first())), QStringList{QStringLiteral("Current Member")});
    QCOMPARE(readFile(dataFile(QStringLiteral("travik_original_backup.db.bak"))), QByteArray("keep me"));
    QVERIFY(QFileInfo::exists(chosen));
    QStringList expected{QStringLiteral("travik.db"), QStringLiteral("travik_original_backup.db.bak"), copies.first()};
    expected.sort();
    QCOMPARE(dataFolderFiles(), expected);
}

void TestDatabaseRestore::version1FileIsUpgraded()
{
    const QString chosen = path(QStringLiteral("version1.db"));
    QStringList statements(std::begin(kVersion1Schema), std::end(kVersion1Schema));
    // Each version 1 table gets a row, so an upgrade that loses or garbles one of them shows up in
    // the checks below.
    statements << QStringLiteral("INSERT INTO members (uuid, full_name, phone, plan, monthly_fee, join_date, "
                                 "expiry_date, created_at, updated_at) VALUES ('u1', 'Old Timer', '0300', "
                                 "'Basic Monthly', 2000, '2024-01-01', '2024-02-01', '2024-01-01 08:00:00', "
                                 "'2024-01-01 08:00:00')")
               << QStringLiteral("INSERT INTO payments (member_id, amount, payment_method, payment_date, created_at) "
                                 "VALUES (1, 2000, 'cash', '2024-01-01', '2024-01-01 08:00:00')")
               << QStringLiteral("INSERT INTO attendance (member_id, date, checked_in_at) VALUES (1, '2025-03-04', "
                                 "'07:45')")
               << QStringLiteral("INSERT INTO plans (name, duration_months, price) VALUES ('Basic Monthly', 1, 2000)")
               << QStringLiteral("INSERT INTO settings (key, value) VALUES ('gym_name', 'Old Gym')")
               << QStringLiteral("INSERT INTO settings (key, value) VALUES ('receipt_template', 'old receipt')")
               << QStringLiteral("PRAGMA user_version = 1");
    makeDatabaseFile(chosen, statements);
    // The upgrade has to happen on a working copy; the bytes are compared at the end to show that
    // the chosen file was left at version 1.
    const QByteArray chosenBefore = readFile(chosen);

    QVERIFY(restore(chosen));

    QCOMPARE(readMaps(db().exec(QStringLiteral("PRAGMA user_version"))).first().first().toInt(), 3);
    // The two settings fare differently: the gym's name is carried over, while the version 1
    // receipt text gives way to the newer standard text.
    QCOMPARE(Settings::get(QStringLiteral("gym_name")), std::optional<QString>(QStringLiteral("Old Gym")));
    QVERIFY(Settings::get(QStringLiteral("receipt_template"))->startsWith(QStringLiteral("✅ Payment Received")));
    // The exports show the columns version 1 never had. The member has been given roll number 1,
    // printed as #0001, and a joining fee of 0.0. Taking the last piece of the split works because
    // the CSV does not end with a line break; otherwise that piece would be empty.
    QCOMPARE(readFile(ExportService::instance().exportMembersCSV()).split('\n').last(),
             QByteArray("#0001,Old Timer,0300,,Basic Monthly,0.0,2000.0,2024-01-01,2024-02-01,active,,"
                        "2024-01-01 08:00:00"));
    // "Monthly Fee" comes from the upgrade, as version 1 stored no such text. The 1 after "cash"
    // is the months_paid default of the old table.
    QCOMPARE(readFile(ExportService::instance().exportFeesCSV()).split('\n').last(),
             QByteArray("#0001,Old Timer,0300,2024-01-01,Monthly Fee,2000.0,cash,1,"));
    QCOMPARE(readFile(ExportService::instance().exportAttendanceCSV()).split('\n').last(),
             QByteArray("#0001,Old Timer,0300,Basic Monthly,2025-03-04,07:45,"));
    // The columns added since version 1 come after updated_at, which was the last column of the
    // old members table.
    const QByteArray bundle = readFile(ExportService::instance().createBackup());
    QVERIFY(bundle.contains("created_at,updated_at,roll_no,joining_fee,frozen_from,frozen_until,freeze_reason,"
                            "notification_dismissed,fee_reminded\r\n"));
    QCOMPARE(readFile(chosen), chosenBefore);
}

void TestDatabaseRestore::version2FileIsUpgraded_data()
{
    // "next" is one more than the higher of the two counts: with 4 numbers in the backup, 2
    // payments here give 5 and 9 give 10. Going by the backup alone would hand out 5 to 9 a second
    // time.
    QTest::addColumn<int>("paidHere");
    QTest::addColumn<qint64>("next");
    // The backup's payments hold numbers 1 to 4.
    QTest::newRow("fewer receipts here than in the backup") << 2 << qint64(5);
    // Receipts handed out here since the backup keep their numbers to themselves.
    QTest::newRow("more receipts here than in the backup") << 9 << qint64(10);
}

void TestDatabaseRestore::version2FileIsUpgraded()
{
    QFETCH(int, paidHere);
    QFETCH(qint64, next);
    // Payments refer to the row id, which need not equal the roll number, so it is looked up.
    const qint64 member = readMaps(db().exec(QStringLiteral("SELECT id FROM members"))).first().first().toLongLong();
    Payment payment;
    payment.memberId = member;
    payment.amount = 1500.0;
    payment.paymentMethod = QStringLiteral("cash");
    payment.paymentDate = QStringLiteral("2026-12-20");
    // These payments use up receipt numbers in the live database. The restore replaces the rows,
    // but the numbering has to remember how far it had got.
    for (int i = 0; i < paidHere; ++i)
        PaymentRepository().addPayment(payment);
    const QString chosen = path(QStringLiteral("version2.db"));
    QVERIFY(QFile::copy(QStringLiteral(TRAVIK_FIXTURES_DIR "/v2_gym.sqlite"), chosen));
    // QFile::copy() takes the source's permissions along, so a fixture stored read-only would
    // otherwise give a read-only copy.
    QVERIFY(QFile::setPermissions(chosen, QFile::permissions(chosen) | QFileDevice::WriteOwner));
    const QByteArray chosenBefore = readFile(chosen);

    QVERIFY(restore(chosen));

    QCOMPARE(readMaps(db().exec(QStringLiteral("PRAGMA user_version"))).first().first().toInt(), 3);
    QCOMPARE(memberNames(), QStringList({"Ahmed Raza", "Sara Malik", "Bilal Shah"}));
    // Pairs each payment id with its receipt number, and a payment without one ends in a bare
    // colon. Payment 3 has none and id 4 does not occur, yet the numbers run on without a gap: ids
    // 5 and 6 hold 3 and 4.
    QStringList numbers;
    for (const Row &row : readMaps(db().exec(QStringLiteral("SELECT id, receipt_no FROM payments ORDER BY id"))))
        numbers.append(row.value(QStringLiteral("id")).toString() + QLatin1Char(':') +
                       row.value(QStringLiteral("receipt_no")).toString());
    QCOMPARE(numbers, QStringList({"1:1", "2:2", "3:", "5:3", "6:4"}));
    // Unlike the version 1 text, a template the gym wrote itself in version 2 survives the
    // upgrade.
    QCOMPARE(Settings::get(QStringLiteral("receipt_template")),
             std::optional<QString>(QStringLiteral("Got Rs {amount} from {name}, thanks! {gym}")));
    // The id read before the restore belonged to data that is now replaced, so the new payment has
    // to name a member of the restored file.
    payment.memberId = 2;
    QCOMPARE(PaymentRepository().addPayment(payment).receiptNo, std::optional<qint64>(next));
    QCOMPARE(readFile(chosen), chosenBefore);
}

void TestDatabaseRestore::walBackupRestoresWhatItsProgramSaw()
{
    // The backup's program still has it open in WAL mode: its last rows are
    // only in the -wal file beside it.
    const QString chosen = makeBackup(QStringLiteral("wal.db"), QStringLiteral("In The Main File"));
    // Stays open for the whole test. When the last connection to a WAL database closes, SQLite
    // moves the log into the main file and deletes it, and the case would vanish.
    const ScopedConnection program(chosen, ScopedConnection::Mode::ReadWrite);
    QCOMPARE(program.exec(QStringLiteral("PRAGMA journal_mode = WAL")).next(), true);
    // Stops SQLite from moving the log into the main file on its own, so the UPDATE below stays in
    // the -wal file.
    program.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    program.exec(QStringLiteral("UPDATE members SET roll_no = 6, full_name = 'Only In The WAL'"));
    // Makes sure that the log really holds something; without it the test would pass for a restore
    // that copies only the main file.
    QVERIFY(QFileInfo(chosen + QStringLiteral("-wal")).size() > 0);

    QVERIFY(restore(chosen));

    QCOMPARE(memberNames(), QStringList{QStringLiteral("Only In The WAL")});
    // WAL mode is recorded in the database file and would come along with the backup, so the
    // restore has to switch back and leave no -wal file beside the live data.
    QCOMPARE(readMaps(db().exec(QStringLiteral("PRAGMA journal_mode"))).first().first().toString(),
             QStringLiteral("delete"));
    QVERIFY(!QFileInfo::exists(m_env->dbPath() + QStringLiteral("-wal")));
}

void TestDatabaseRestore::chosenFileWithTheWorkingNameIsKept()
{
    const QString backup = makeBackup(QStringLiteral("named.db"), QStringLiteral("Restored Member"));
    // Resembles the restore's own working copies, which carry 32 hexadecimal digits before ".db".
    // The user's file lies in the same folder, so it must be neither overwritten as a working file
    // nor deleted as a leftover.
    const QString chosen = dataFile(QStringLiteral("travik_import_staging.db"));
    QVERIFY(QFile::rename(backup, chosen));
    const QByteArray before = readFile(chosen);

    QVERIFY(restore(chosen));

    QCOMPARE(memberNames(), QStringList{QStringLiteral("Restored Member")});
    QCOMPARE(readFile(chosen), before);
}

void TestDatabaseRestore::writerInAnotherProcessMakesItWaitThenRefuse()
{
    const QString chosen = makeBackup(QStringLiteral("good.db"), QStringLiteral("Restored Member"));
    // Releases this process's hold on the file, so the other program can get its write lock.
    db().closeDatabase();
    // The scheduled task, say, half-way through a write.
    QProcess other;
    // A separate process is used so that the lock is a real one between programs, not one between
    // two connections of the same process.
    other.start(QStringLiteral("sqlite3"), {m_env->dbPath()});
    QVERIFY2(other.waitForStarted(), "the sqlite3 command is needed for this test");
    // BEGIN IMMEDIATE takes the write lock at once, and without a COMMIT it stays held. The SELECT
    // comes last so that its output tells the test that the lock is taken and the row written.
    other.write("BEGIN IMMEDIATE;\nINSERT INTO settings (key, value) VALUES ('half', 'written');\n"
                "SELECT 'held';\n");
    // Going on earlier would be a race: the restore could run before the other program holds the
    // lock.
    QVERIFY(other.waitForReadyRead(10'000));
    QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("held"));

    const QString message = errorOf([this, &chosen] { restore(chosen); });
    QCOMPARE(message, QStringLiteral("The database is in use by another program (perhaps a scheduled backup), so "
                                     "nothing was restored. Try again in a moment."));
    // Refused for a busy database, the restore must not leave behind a safety copy of data it
    // never replaced.
    QVERIFY(safetyCopies().isEmpty());

    // The other program's transaction finishes as it meant to.
    other.write("COMMIT;\n.quit\n");
    // A clean COMMIT shows that the restore neither broke the other program's lock nor exchanged
    // the file under it.
    QVERIFY(other.waitForFinished(10'000));
    QCOMPARE(other.exitCode(), 0);
    QCOMPARE(memberNames(), QStringList{QStringLiteral("Current Member")});
    // The row written by the other program is there, so its change reached the same database the
    // application goes on using.
    QCOMPARE(Settings::get(QStringLiteral("half")), std::optional<QString>(QStringLiteral("written")));
    QCOMPARE(dataFolderFiles(), QStringList{QStringLiteral("travik.db")});
}

void TestDatabaseRestore::newestThreeSafetyCopiesAreKept()
{
    const QString chosen = makeBackup(QStringLiteral("good.db"), QStringLiteral("Restored Member"));
    // Older copies, and a file that only looks like one.
    QVERIFY(writeFile(dataFile(QStringLiteral("travik_before_restore_2025-01-01T08-00-00.db")), "old"));
    // The space after the prefix is not a time stamp, so the clean-up must spare this file,
    // although safetyCopies() lists it. That is why four names are expected below and not three.
    QVERIFY(writeFile(dataFile(QStringLiteral("travik_before_restore_ keep.db")), "user"));
    QStringList names;
    // The runs share one stamp, so they are named stamp.db, then _2, _3 and _4. The fourth pushes
    // out stamp.db, and the copy dated 2025-01-01 is dropped before it.
    for (int restoreRun = 0; restoreRun < 4; ++restoreRun) {
        QVERIFY(restore(chosen));
        names = safetyCopies();
    }
    // Four restores in one second of the pinned clock: the newest three kept.
    const QString stamp = DatabaseRestore::safetyCopyName(TestEnv::defaultNow()).chopped(3);
    QStringList expected{stamp + QStringLiteral("_2.db"), stamp + QStringLiteral("_3.db"),
                         stamp + QStringLiteral("_4.db"), QStringLiteral("travik_before_restore_ keep.db")};
    // The name with the space sorts before those with a digit there, so the list has to be put in
    // the order safetyCopies() uses.
    expected.sort();
    QCOMPARE(names, expected);
}

void TestDatabaseRestore::restoreSaysWhichStepItIsAt()
{
    const QString chosen = makeBackup(QStringLiteral("good.db"), QStringLiteral("Restored Member"));
    QStringList stages;
    // Starts below zero so that a first report of 0 counts as moving forward. It is not reset
    // between stages, so the amount done must grow over the whole restore.
    qint64 last = -1;
    qint64 whole = 0;
    bool forward = true;
    const DatabaseRestore::Progress progress = [&](const QString &stage, qint64 done, qint64 total) {
        // Repeated reports of a stage are kept once. A stage that came back after another one
        // would be added again and fail the comparison.
        if (stages.isEmpty() || stages.last() != stage)
            stages.append(stage);
        // Once false it stays false, so a single step back, or more done than the total, is still
        // known at the end.
        forward = forward && done >= last && done <= total;
        last = done;
        whole = total;
    };

    const auto prepared = DatabaseRestore::prepare(chosen, m_env->dbPath(), progress);
    // swap() runs first as the argument, and its result goes to finish(). One callback serves
    // prepare() and swap(), so their reports have to form a single run.
    DatabaseRestore::finish(*prepared, DatabaseRestore::swap(*prepared, progress));

    QCOMPARE(stages, (QStringList{"Copying the backup…", "Checking the backup for damage…",
                                  "Bringing the backup up to date…", "Keeping a copy of the current data…",
                                  "Restoring the data…", "Checking the restored data…"}));
    QVERIFY(forward);
    // The last report must reach the total, otherwise a progress bar would stop short of the end.
    QCOMPARE(last, whole);
    QCOMPARE(memberNames(), QStringList{QStringLiteral("Restored Member")});
}

void TestDatabaseRestore::failedSwapKeepsTheLiveDataAndTheNewestThreeCopies()
{
    const QString chosen = makeBackup(QStringLiteral("good.db"), QStringLiteral("Restored Member"));
    // Three copies are already the full number kept, so the one made by this restore forces the
    // oldest out.
    for (const char *name :
         {"travik_before_restore_2025-01-01T08-00-00.db", "travik_before_restore_2025-01-02T08-00-00.db",
          "travik_before_restore_2025-01-03T08-00-00.db"})
        QVERIFY(writeFile(dataFile(QString::fromLatin1(name)), "old"));
    // The working copy is altered after prepare() has passed it, so its checks cannot catch the
    // change and the failure falls into swap(). The edited schema declares a NOT NULL column in
    // the middle of members, which the stored rows were not written for.
    const auto prepared = DatabaseRestore::prepare(chosen, m_env->dbPath());
    // Rows that break the checked copy's own rules once it is swapped in.
    makeDatabaseFile(prepared->stagedPath(),
                     {QStringLiteral("PRAGMA writable_schema = ON"),
                      QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'notes TEXT,', 'notes TEXT, "
                                     "extra TEXT NOT NULL,') WHERE name = 'members'")});
    db().closeDatabase();
    const QByteArray live = readFile(m_env->dbPath());

    QCOMPARE(errorOf([&prepared] { DatabaseRestore::swap(*prepared); }),
             QStringLiteral("The selected backup is damaged (its rows break its own rules), so nothing was "
                            "restored."));

    // The failure comes when the swap is under way, so equal bytes mean that it was undone
    // completely.
    QCOMPARE(readFile(m_env->dbPath()), live);
    QCOMPARE(memberNames(), QStringList{QStringLiteral("Current Member")});
    // The copy is made before the data is exchanged, so it exists although the swap failed. Four
    // copies are cut to three by removing the one of 2025-01-01.
    const QString newest = DatabaseRestore::safetyCopyName(TestEnv::defaultNow());
    QCOMPARE(safetyCopies(), (QStringList{QStringLiteral("travik_before_restore_2025-01-02T08-00-00.db"),
                                          QStringLiteral("travik_before_restore_2025-01-03T08-00-00.db"), newest}));
    QCOMPARE(membersIn(dataFile(newest)), QStringList{QStringLiteral("Current Member")});
}

void TestDatabaseRestore::killedRunsLeftoversGoAtStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("old");
    QTest::addColumn<bool>("removed");

    // Names of the restore's own files: a working copy has 32 hexadecimal digits, a half-written
    // safety copy 12 and the ending ".part". A file is removed only if its name fits and it is old
    // enough, and the rows below vary one or the other.
    const QString staging = QStringLiteral("travik_import_staging_0123456789abcdef0123456789abcdef.db");
    const QString part = QStringLiteral("travik_before_restore_2025-03-05T09-00-00.db.0123456789ab.part");
    QTest::newRow("working copy") << staging << true << true;
    QTest::newRow("working copy's journal") << staging + "-journal" << true << true;
    QTest::newRow("working copy's WAL") << staging + "-wal" << true << true;
    // The same name as in the first row, but just written: it may belong to a restore that is
    // still running, so its age decides.
    QTest::newRow("working copy of a restore running now") << staging << false << false;
    QTest::newRow("half-written safety copy") << part << true << true;
    QTest::newRow("its journal") << part + "-journal" << true << true;
    QTest::newRow("safety copy being written now") << part + "-journal" << false << false;
    QTest::newRow("the user's file of a like name") << QStringLiteral("travik_import_staging.db") << true << false;
    QTest::newRow("another program's part") << QStringLiteral("notes.db.0123456789ab.part") << true << false;
    // A hot journal of the live file holds what a crash must roll back.
    QTest::newRow("the database's own journal") << QStringLiteral("travik.db-journal") << true << false;
}

void TestDatabaseRestore::killedRunsLeftoversGoAtStart()
{
    QFETCH(QString, name);
    QFETCH(bool, old);
    QFETCH(bool, removed);

    // One row puts a journal beside travik.db, which must not happen under an open database.
    db().closeDatabase();
    QFile file(dataFile(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("left by a killed run");
    file.close();
    // The file is opened again because the time can be set only on an open file, and data still
    // waiting to be written would move it back to now. Eleven minutes counts as old, while a file
    // just written does not.
    if (old) {
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-11 * 60), QFileDevice::FileModificationTime));
        file.close();
    }

    // What the window's start runs.
    DatabaseRestore::removeStaleLeftovers(m_env->dataFolder());

    QCOMPARE(QFileInfo::exists(dataFile(name)), !removed);
    QVERIFY(QFileInfo::exists(m_env->dbPath()));
}

void TestDatabaseRestore::restoreAndBackupClearLeftoversFirst()
{
    const QString chosen = makeBackup(QStringLiteral("good.db"), QStringLiteral("Restored Member"));
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    // Leaves a file dated an hour ago, old enough to be taken for the remains of a run that is no
    // longer going.
    const auto leave = [&old](const QString &path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("left by a killed run");
        QVERIFY(file.flush()); // else the write lands after the time is set
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    };
    const QString staging = dataFile(QStringLiteral("travik_import_staging_fedcba9876543210fedcba9876543210.db"));
    leave(staging);
    // With the copy made by the restore itself there are five, of which three remain: the new one
    // and those of 3 and 4 January.
    for (int day = 1; day <= 4; ++day)
        leave(dataFile(QStringLiteral("travik_before_restore_2025-01-0%1T08-00-00.db").arg(day)));

    QVERIFY(restore(chosen));
    QVERIFY(!QFileInfo::exists(staging));
    QCOMPARE(safetyCopies().size(), DatabaseRestore::kKeptSafetyCopies);
    QVERIFY(safetyCopies().contains(DatabaseRestore::safetyCopyName(TestEnv::defaultNow())));

    // A killed raw backup leaves its part's journal in the temporary folder.
    leave(staging);
    const QString journal =
        QDir(m_env->tempFolder())
            .filePath(QStringLiteral("travik_db_backup_2025-03-04.sqlite.0123456789ab.part-journal"));
    leave(journal);
    // Making a backup clears both folders: the temporary one of its own remains and the data
    // folder of the working copy, planted a second time because the restore had removed the first.
    QVERIFY(!ExportService::writeDatabaseBackup().isEmpty());
    QVERIFY(!QFileInfo::exists(journal));
    QVERIFY(!QFileInfo::exists(staging));
}

using SettingValues = QMap<QString, QString>;

void TestDatabaseRestore::thisComputersAutomaticBackupSettingsStay_data()
{
    QTest::addColumn<SettingValues>("inBackup");
    QTest::addColumn<SettingValues>("here");

    // The two maps differ in every value, so a setting taken from the wrong side cannot go
    // unnoticed.
    const SettingValues otherComputer{{"auto_backup_enabled", "0"},
                                      {"auto_backup_path", "D:/Old PC/Backups"},
                                      {"auto_backup_interval_hours", "24"},
                                      {"auto_backup_last_run", "2024-03-01T08:00:00.000"},
                                      {"auto_backup_last_good_copy", "D:/Old PC/Backups/travik_autobackup_1.sqlite"},
                                      {"auto_backup_damaged_at", "2024-02-28T08:00:00.000"}};
    const SettingValues thisComputer{
        {"auto_backup_enabled", "1"},
        {"auto_backup_path", "/home/desk/Travik Backups"},
        {"auto_backup_interval_hours", "6"},
        {"auto_backup_last_run", "2025-03-04T20:00:00.000"},
        {"auto_backup_last_good_copy", "/home/desk/Travik Backups/travik_autobackup_9.sqlite"},
        {"auto_backup_damaged_at", ""}};
    QTest::newRow("a backup of last year with automatic backups off") << otherComputer << thisComputer;
    // An empty map means that the keys are absent here. The restore must then drop those the
    // backup brings, or this computer would start backing up by another one's settings.
    QTest::newRow("this computer never set them up") << otherComputer << SettingValues();
    // The opposite case: the backup has no such rows to overwrite, so this computer's values have
    // to be added.
    QTest::newRow("the backup never had them") << SettingValues() << thisComputer;
}

// The automatic backup belongs to this computer: a restored file brings its
// data, never a switch, folder or frequency of the computer it came from.
void TestDatabaseRestore::thisComputersAutomaticBackupSettingsStay()
{
    QFETCH(SettingValues, inBackup);
    QFETCH(SettingValues, here);
    // Deletes each key the map lacks, since values left from an earlier call would otherwise blur
    // the difference between "not set" and "set".
    const auto storeExactly = [](const SettingValues &values) {
        for (const char *key : {"auto_backup_enabled", "auto_backup_path", "auto_backup_interval_hours",
                                "auto_backup_last_run", "auto_backup_last_good_copy", "auto_backup_damaged_at"}) {
            if (values.contains(QLatin1String(key)))
                Settings::set(QLatin1String(key), values.value(QLatin1String(key)));
            else
                db().exec(QStringLiteral("DELETE FROM settings WHERE key = ?"), {QLatin1String(key)});
        }
    };
    // The order counts: makeBackup() copies the settings as they stand, so the other computer's
    // values are written before it and this computer's after it.
    storeExactly(inBackup);
    Settings::gymName.write(QStringLiteral("Gym In The Backup"));
    const QString chosen = makeBackup(QStringLiteral("old-pc.db"), QStringLiteral("Restored Member"));
    storeExactly(here);
    Settings::gymName.write(QStringLiteral("Gym Here"));

    QVERIFY(restore(chosen));

    QCOMPARE(memberNames(), QStringList{QStringLiteral("Restored Member")});
    // An ordinary setting as a cross-check: it must come from the backup, so keeping all the live
    // settings would fail here.
    QCOMPARE(Settings::gymName.read(), QStringLiteral("Gym In The Backup"));
    SettingValues after;
    // An underscore in LIKE matches any single character, so it is escaped to mean itself.
    for (const Row &row : readMaps(db().exec(QStringLiteral("SELECT key, value FROM settings WHERE key LIKE "
                                                            "'auto\\_backup\\_%' ESCAPE '\\'"))))
        after.insert(row.value(QStringLiteral("key")).toString(), row.value(QStringLiteral("value")).toString());
    // The whole map is compared, so a key too many fails just like a wrong value.
    QCOMPARE(after, here);
}

// A checked copy removed while the question stood open (another restore's
// clean-up) must not turn into an empty database restored over the data.
void TestDatabaseRestore::vanishedCheckedCopyRestoresNothing()
{
    const QString chosen = makeBackup(QStringLiteral("good.db"), QStringLiteral("Restored Member"));
    const std::unique_ptr<DatabaseRestore::PreparedRestore> prepared =
        DatabaseRestore::prepare(chosen, m_env->dbPath());
    // Stands in for the other restore's clean-up, at the point where the check has passed and the
    // swap has not begun.
    QVERIFY(QFile::remove(prepared->stagedPath()));

    // SQLite creates a missing file when it opens one for writing, and such an empty database
    // could then be swapped in without complaint. An error is expected instead, and the last check
    // makes sure that no file was created at that path.
    QVERIFY_THROWS_EXCEPTION(TravikError, DatabaseRestore::swap(*prepared));

    QCOMPARE(memberNames(), QStringList{QStringLiteral("Current Member")});
    QVERIFY(!QFileInfo::exists(prepared->stagedPath()));
}

void TestDatabaseRestore::restoredLogGoesOnWithTheRestoreItself()
{
    // Written before the backup, so it is in both databases; the entry after makeBackup() is only
    // in the live one.
    ActivityLog::append(QStringLiteral("payment"), std::nullopt, std::nullopt, QStringLiteral("before the backup"));
    const QString backup = makeBackup(QStringLiteral("with_log.db"), QStringLiteral("Backed Up"));
    ActivityLog::append(QStringLiteral("payment"), std::nullopt, std::nullopt, QStringLiteral("after the backup"));

    QVERIFY(restore(backup));
    QStringList details;
    // Entries come newest first, so index 0 is the restore and index 1 the payment from before the
    // backup.
    for (const ActivityLog::Entry &entry : ActivityLog::entries({}))
        details.append(entry.action + QLatin1Char(' ') + entry.detail);
    // The log is data like the rest: the backup's rows come back, the later
    // one stays in the safety copy, and the restore names that copy.
    QCOMPARE(details.size(), 2);
    QVERIFY2(details.at(0).startsWith(
                 QStringLiteral("restore Restored a backup; the data before it is kept as travik_before_restore_")),
             qPrintable(details.at(0)));
    QCOMPARE(details.at(1), QStringLiteral("payment before the backup"));
    QCOMPARE(safetyCopies().size(), 1);
    // The log must end in the exact file name, so that a user can find the replaced data from the
    // entry alone.
    QVERIFY(details.at(0).endsWith(safetyCopies().first()));
}

// Runs the tests without a graphical session, which is enough because the file dialog is scripted.
// The moc include below is needed because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestDatabaseRestore)
#include "tst_database_restore.moc"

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

#include "utils/database_error.h"
#include "database/database_helper.h"
#include "database/scoped_connection.h"
#include "export/export_service.h"
#include "support/seed.h"
#include "support/test_env.h"

// Restoring a backup over the live data: what is refused leaves the live
// database open and untouched; what is accepted replaces all of it, and the
// replaced data is kept beside it.
namespace {

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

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

QStringList memberNames()
{
    QStringList names;
    for (const Row &row : db().rawQuery(QStringLiteral("SELECT full_name FROM members ORDER BY roll_no")))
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
    const ScopedConnection file(path, ScopedConnection::Mode::ReadOnly);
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
    void walBackupRestoresWhatItsProgramSaw();
    void chosenFileWithTheWorkingNameIsKept();
    void writerInAnotherProcessMakesItWaitThenRefuse();
    void newestThreeSafetyCopiesAreKept();

private:
    QString path(const QString &name) const { return QDir(m_env->root()).filePath(name); }
    QString dataFile(const QString &name) const { return QDir(m_env->dataFolder()).filePath(name); }
    QStringList dataFolderFiles() const
    {
        return QDir(m_env->dataFolder()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    }
    QStringList safetyCopies() const
    {
        return QDir(m_env->dataFolder())
            .entryList({QStringLiteral("travik_before_restore_*")}, QDir::Files, QDir::Name);
    }
    // A backup holding one member, made by this program.
    QString makeBackup(const QString &name, const QString &member);
    bool restore(const QString &chosen);
    // A temporary table lives only as long as the connection.
    static void markConnection() { db().rawExecute(QStringLiteral("CREATE TEMP TABLE connection_marker (x)")); }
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

void TestDatabaseRestore::init()
{
    m_env = std::make_unique<TestEnv>();
    addMember(1, QStringLiteral("Current Member"));
}

void TestDatabaseRestore::cleanup()
{
    m_env.reset();
}

QString TestDatabaseRestore::makeBackup(const QString &name, const QString &member)
{
    const QString file = path(name);
    const QStringList before = memberNames();
    db().rawExecute(QStringLiteral("DELETE FROM members"));
    addMember(5, member);
    db().closeDatabase();
    QFile::copy(m_env->dbPath(), file);
    db().rawExecute(QStringLiteral("DELETE FROM members"));
    for (int i = 0; i < before.size(); ++i)
        addMember(i + 1, before.at(i));
    return file;
}

bool TestDatabaseRestore::restore(const QString &chosen)
{
    m_env->fileDialogs().nextFile = chosen;
    return ExportService::instance().importDatabase();
}

void TestDatabaseRestore::cancelledDialogChangesNothing()
{
    markConnection();
    m_env->fileDialogs().nextFile = std::nullopt;
    QCOMPARE(ExportService::instance().importDatabase(), false);
    QCOMPARE(m_env->fileDialogs().titles, QStringList{QStringLiteral("Select Travik SQLite Backup File")});
    QVERIFY(sameConnection());
    QCOMPARE(dataFolderFiles(), QStringList{QStringLiteral("travik.db")});
}

void TestDatabaseRestore::refusedFilesLeaveTheLiveDataUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    const QString invalid = QStringLiteral("The selected file is not a valid SQLite database backup.");
    const QString noTables = QStringLiteral("The selected file is not a Travik database: it has no members, "
                                            "payments, attendance, plans, settings tables.");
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
    QTest::newRow("made by a newer version")
        << "version 9" << QStringLiteral("This database was made by a newer version of Travik (version 9).");
}

void TestDatabaseRestore::refusedFilesLeaveTheLiveDataUntouched()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    db().transaction([] {
        for (int roll = 2; roll <= 300; ++roll)
            addMember(roll, QStringLiteral("Member %1").arg(roll));
    });
    db().closeDatabase();
    const QByteArray live = readFile(m_env->dbPath());
    QVERIFY(live.size() > 20000);
    const QString chosen = path(QStringLiteral("chosen.db"));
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
        const auto count = (quint32(quint8(bytes[36])) << 24) | (quint32(quint8(bytes[37])) << 16) |
                           (quint32(quint8(bytes[38])) << 8) | quint32(quint8(bytes[39]));
        const quint32 raised = count + 3;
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
        QVERIFY(QFile::copy(m_env->dbPath(), chosen));
        makeDatabaseFile(chosen, {QStringLiteral("DROP TABLE attendance")});
    } else if (kind == QLatin1String("version 9")) {
        QVERIFY(QFile::copy(m_env->dbPath(), chosen));
        makeDatabaseFile(chosen, {QStringLiteral("PRAGMA user_version = 9")});
    }
    markConnection();
    const QByteArray chosenBefore = QFileInfo::exists(chosen) ? readFile(chosen) : QByteArray();

    QCOMPARE(errorOf([this, &chosen] { restore(chosen); }), message);

    QVERIFY(sameConnection());
    QCOMPARE(memberNames().size(), 300);
    db().closeDatabase();
    QCOMPARE(readFile(m_env->dbPath()), live);
    QCOMPARE(dataFolderFiles(), QStringList{QStringLiteral("travik.db")});
    if (QFileInfo::exists(chosen))
        QCOMPARE(readFile(chosen), chosenBefore); // the backup is only read
}

void TestDatabaseRestore::goodFileReplacesEverythingAndKeepsTheOld()
{
    const QString chosen = makeBackup(QStringLiteral("good.db"), QStringLiteral("Restored Member"));
    QVERIFY(QFile::setPermissions(chosen, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    db().setSetting(QStringLiteral("gym_name"), QStringLiteral("Current Gym"));
    db().rawExecute(QStringLiteral("CREATE TABLE stray (x)"));
    // A working file of an earlier, older version of the restore.
    QVERIFY(writeFile(dataFile(QStringLiteral("travik_original_backup.db.bak")), "keep me"));

    QVERIFY(restore(chosen));

    QCOMPARE(memberNames(), QStringList{QStringLiteral("Restored Member")});
    QCOMPARE(db().getSetting(QStringLiteral("gym_name")), std::optional<QString>(QStringLiteral("My Gym")));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db().rawQuery(QStringLiteral("SELECT * FROM stray")));
    QCOMPARE(db().rawQuery(QStringLiteral("PRAGMA foreign_keys")).first().first().toInt(), 1);
    QCOMPARE(db().rawQuery(QStringLiteral("PRAGMA user_version")).first().first().toInt(), 2);
    QCOMPARE(db().rawQuery(QStringLiteral("PRAGMA journal_mode")).first().first().toString(), QStringLiteral("delete"));
    // New rows continue after the restored ids, as in the backup.
    addMember(9, QStringLiteral("Added After Restore"));
    QCOMPARE(memberNames().size(), 2);

    const QStringList copies = safetyCopies();
    QCOMPARE(copies, QStringList{DatabaseRestore::safetyCopyName(TestEnv::defaultNow())});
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
    const QByteArray chosenBefore = readFile(chosen);

    QVERIFY(restore(chosen));

    QCOMPARE(db().rawQuery(QStringLiteral("PRAGMA user_version")).first().first().toInt(), 2);
    QCOMPARE(db().getSetting(QStringLiteral("gym_name")), std::optional<QString>(QStringLiteral("Old Gym")));
    QVERIFY(db().getSetting(QStringLiteral("receipt_template"))->startsWith(QStringLiteral("✅ Payment Received")));
    QCOMPARE(readFile(ExportService::instance().exportMembersCSV()).split('\n').last(),
             QByteArray("#0001,Old Timer,0300,,Basic Monthly,0.0,2000.0,2024-01-01,2024-02-01,active,,"
                        "2024-01-01 08:00:00"));
    QCOMPARE(readFile(ExportService::instance().exportFeesCSV()).split('\n').last(),
             QByteArray("#0001,Old Timer,0300,2024-01-01,Monthly Fee,2000.0,cash,1,"));
    QCOMPARE(readFile(ExportService::instance().exportAttendanceCSV()).split('\n').last(),
             QByteArray("#0001,Old Timer,0300,Basic Monthly,2025-03-04,07:45,"));
    const QByteArray bundle = readFile(ExportService::instance().createBackup());
    QVERIFY(bundle.contains("created_at,updated_at,roll_no,joining_fee,notification_dismissed,fee_reminded\r\n"));
    QCOMPARE(readFile(chosen), chosenBefore);
}

void TestDatabaseRestore::walBackupRestoresWhatItsProgramSaw()
{
    // The backup's program still has it open in WAL mode: its last rows are
    // only in the -wal file beside it.
    const QString chosen = makeBackup(QStringLiteral("wal.db"), QStringLiteral("In The Main File"));
    const ScopedConnection program(chosen, ScopedConnection::Mode::ReadWrite);
    QCOMPARE(program.exec(QStringLiteral("PRAGMA journal_mode = WAL")).next(), true);
    program.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    program.exec(QStringLiteral("UPDATE members SET roll_no = 6, full_name = 'Only In The WAL'"));
    QVERIFY(QFileInfo(chosen + QStringLiteral("-wal")).size() > 0);

    QVERIFY(restore(chosen));

    QCOMPARE(memberNames(), QStringList{QStringLiteral("Only In The WAL")});
    QCOMPARE(db().rawQuery(QStringLiteral("PRAGMA journal_mode")).first().first().toString(), QStringLiteral("delete"));
    QVERIFY(!QFileInfo::exists(m_env->dbPath() + QStringLiteral("-wal")));
}

void TestDatabaseRestore::chosenFileWithTheWorkingNameIsKept()
{
    const QString backup = makeBackup(QStringLiteral("named.db"), QStringLiteral("Restored Member"));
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
    db().closeDatabase();
    // The scheduled task, say, half-way through a write.
    QProcess other;
    other.start(QStringLiteral("sqlite3"), {m_env->dbPath()});
    QVERIFY2(other.waitForStarted(), "the sqlite3 command is needed for this test");
    other.write("BEGIN IMMEDIATE;\nINSERT INTO settings (key, value) VALUES ('half', 'written');\n"
                "SELECT 'held';\n");
    QVERIFY(other.waitForReadyRead(10'000));
    QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("held"));

    const QString message = errorOf([this, &chosen] { restore(chosen); });
    QCOMPARE(message, QStringLiteral("The database is in use by another program (perhaps a scheduled backup), so "
                                     "nothing was restored. Try again in a moment."));
    QVERIFY(safetyCopies().isEmpty());

    // The other program's transaction finishes as it meant to.
    other.write("COMMIT;\n.quit\n");
    QVERIFY(other.waitForFinished(10'000));
    QCOMPARE(other.exitCode(), 0);
    QCOMPARE(memberNames(), QStringList{QStringLiteral("Current Member")});
    QCOMPARE(db().getSetting(QStringLiteral("half")), std::optional<QString>(QStringLiteral("written")));
    QCOMPARE(dataFolderFiles(), QStringList{QStringLiteral("travik.db")});
}

void TestDatabaseRestore::newestThreeSafetyCopiesAreKept()
{
    const QString chosen = makeBackup(QStringLiteral("good.db"), QStringLiteral("Restored Member"));
    // Older copies, and a file that only looks like one.
    QVERIFY(writeFile(dataFile(QStringLiteral("travik_before_restore_2025-01-01T08-00-00.db")), "old"));
    QVERIFY(writeFile(dataFile(QStringLiteral("travik_before_restore_ keep.db")), "user"));
    QStringList names;
    for (int restoreRun = 0; restoreRun < 4; ++restoreRun) {
        QVERIFY(restore(chosen));
        names = safetyCopies();
    }
    // Four restores in one second of the pinned clock: the newest three kept.
    const QString stamp = DatabaseRestore::safetyCopyName(TestEnv::defaultNow()).chopped(3);
    QStringList expected{stamp + QStringLiteral("_2.db"), stamp + QStringLiteral("_3.db"),
                         stamp + QStringLiteral("_4.db"), QStringLiteral("travik_before_restore_ keep.db")};
    expected.sort();
    QCOMPARE(names, expected);
}

QTEST_GUILESS_MAIN(TestDatabaseRestore)
#include "tst_database_restore.moc"

/*
 * Drives five gym operations through a SQLite VFS that can count or fail file operations. A Gym
 * owns the files of one test: its constructor saves a baseline and a backup to restore from,
 * reset() returns to that baseline, and attempt() turns a throw into false plus a message. The
 * main test runs an operation once to count its reads, writes or syncs, then once per counted
 * operation with that one failing, and compares contents() with the texts taken before and after
 * the clean run. Two further tests take away write permission and the backup folder instead. The
 * database helper is a shared singleton, so it is closed before files are swapped or checked.
 */
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "backup/auto_backup_service.h"
#include "backup/database_restore.h"
#include "database/database_helper.h"
#include "database/scoped_connection.h"
#include "database/sqlite_snapshot.h"
#include "export/export_service.h"
#include "fees/payment.h"
#include "members/fee_renewal.h"
#include "members/member_repository.h"
#include "support/faulty_vfs.h"
#include "support/seed.h"
#include "support/test_env.h"

// Every read, write and sync SQLite makes during an operation, failed one at
// a time, as a failing or full drive fails them: the operation says it
// failed, the database is as before or wholly changed, and the same
// operation works once the drive does.
namespace {

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// The data an operation may change, as one text to compare.
QString contents()
{
    QString text;
    QSqlQuery members =
        db().exec(QStringLiteral("SELECT uuid, full_name, expiry_date, status FROM members ORDER BY id"));
    while (members.next())
        text += QStringLiteral("m %1 %2 %3 %4\n")
                    .arg(members.value(0).toString(), members.value(1).toString(), members.value(2).toString(),
                         members.value(3).toString());
    QSqlQuery payments =
        db().exec(QStringLiteral("SELECT member_id, payment_type, amount, months_paid FROM payments ORDER BY id"));
    while (payments.next())
        text += QStringLiteral("p %1 %2 %3 %4\n")
                    .arg(payments.value(0).toString(), payments.value(1).toString(), payments.value(2).toString(),
                         payments.value(3).toString());
    // A change and its log row land together; the text of the row names
    // files whose names vary between attempts, so only what it records.
    QSqlQuery log = db().exec(QStringLiteral("SELECT action, member_id FROM activity_log ORDER BY id"));
    while (log.next())
        text += QStringLiteral("l %1 %2\n").arg(log.value(0).toString(), log.value(1).toString());
    return text;
}

QString integrityOf(const QString &path)
{
    try {
        // Opened for writing because a run cut short can leave a journal, and SQLite has to write
        // to the file to roll it back. The query below is declared later and so is destroyed
        // before the connection it uses.
        const ScopedConnection file(path, ScopedConnection::Mode::ReadWrite);
        QSqlQuery query = file.exec(QStringLiteral("PRAGMA integrity_check"));
        return query.next() ? query.value(0).toString() : QStringLiteral("no answer");
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
}

Member draft(const QString &uuid)
{
    Member member;
    member.uuid = uuid;
    member.fullName = QStringLiteral("Sana Iqbal");
    member.phone = QStringLiteral("03001112223");
    member.plan = QStringLiteral("Basic Monthly");
    member.joiningFee = 500.0;
    member.monthlyFee = 2500.0;
    member.joinDate = QStringLiteral("2025-03-05");
    member.expiresOn = QStringLiteral("2025-04-05");
    return member;
}

// A new value needs a case in Gym::run(), which otherwise returns false, and an entry in the paths
// table of the data function.
enum class Path { Registration, Payment, Backup, Restore, Export };

// One operation over the gym the fixture set up; false or a throw is a
// reported failure.
struct Gym
{
    TestEnv env;
    QString baseline;
    QString restoreSource;
    QString backups;
    QByteArray exported;   // the members CSV of the baseline
    QByteArray lastExport; // what the last export wrote

    // The order of the steps decides what each file holds: the baseline has Ali alone, the restore
    // source has Ali and Bilal. The final reset() takes Bilal out of the live database again, so a
    // restore has a visible effect.
    Gym()
    {
        baseline = env.root() + QStringLiteral("/baseline.db");
        restoreSource = env.root() + QStringLiteral("/chosen.db");
        backups = env.root() + QStringLiteral("/backups");
        QDir().mkpath(backups);
        Seed::member().uuid(QStringLiteral("ali")).named(QStringLiteral("Ali Raza")).add();
        // Only the main database file is copied, so the connection is closed first and nothing is
        // left in a journal or an open transaction.
        db().closeDatabase();
        QFile::copy(env.dbPath(), baseline);
        // The chosen backup: the same gym with another member.
        Seed::member().uuid(QStringLiteral("bilal")).named(QStringLiteral("Bilal Ahmed")).add();
        db().closeDatabase();
        QFile::copy(env.dbPath(), restoreSource);
        reset();
    }

    // Back to the baseline, with no backups or exports around.
    void reset()
    {
        db().closeDatabase();
        const QDir data(env.dataFolder());
        // The old files must go before the copy: QFile::copy() refuses to overwrite, and a journal
        // left by a faulted run could be rolled back into the fresh database.
        for (const QString &name : data.entryList(QDir::Files))
            QFile::remove(data.filePath(name));
        QDir(backups).removeRecursively();
        QDir().mkpath(backups);
        QFile::copy(baseline, env.dbPath());
        // QFile::copy() carries the permissions of its source along, so the owner's right to write
        // is set outright.
        QFile::setPermissions(env.dbPath(), QFile::ReadOwner | QFile::WriteOwner);
    }

    bool run(Path path)
    {
        switch (path) {
        case Path::Registration:
            MemberRepository().registerMember(draft(QStringLiteral("sana")), PaymentMethod::Cash, 1);
            return true;
        case Path::Payment: {
            // The lookup is part of the operation, so a fault may strike here too; finding no row
            // then counts as a failed payment.
            QSqlQuery first = db().exec(QStringLiteral("SELECT id FROM members ORDER BY id LIMIT 1"));
            if (!first.next())
                return false;
            FeeRenewal renewal(*MemberRepository().getMemberById(first.value(0).toLongLong()));
            renewal.amountText = QStringLiteral("2500");
            renewal.collect();
            return true;
        }
        case Path::Backup:
            // An empty result is a reported failure just as a throw is.
            return AutoBackupService::instance().runBackupToPath(backups).has_value();
        case Path::Restore:
            DatabaseRestore::restoreFrom(restoreSource, env.dbPath());
            return true;
        case Path::Export:
            // Kept for the caller to compare after a success. If the export throws, the bytes of
            // the previous export stay here, so they mean nothing after a failure.
            lastExport = readFile(ExportService::instance().exportMembersCSV());
            return true;
        }
        return false;
    }

    // The error is written only on a throw. A plain false leaves the old text in place, so a
    // caller that loops clears it first.
    bool attempt(Path path, QString *error)
    {
        try {
            return run(path);
        } catch (const std::exception &e) {
            *error = QString::fromUtf8(e.what());
            return false;
        }
    }

    // Every backup under its final name opens and passes integrity_check.
    QString backupsComplete() const
    {
        // Files without a final backup name are passed over: a failed backup may leave a partial
        // file, as long as it does not pose as a finished one. An empty folder counts as complete.
        for (const QString &name : QDir(backups).entryList(QDir::Files)) {
            if (AutoBackupService::isBackupFileName(name) &&
                !SqliteSnapshot::passesIntegrityCheck(QDir(backups).filePath(name)))
                return name + QStringLiteral(" is incomplete");
        }
        return {};
    }
};

} // namespace

class TestIoFaults : public QObject
{
    Q_OBJECT

private slots:
    // SQLite ties a connection to its VFS when it opens, so the faulty one is installed before the
    // first Gym opens a database.
    void initTestCase() { FaultyVfs::install(); }
    // Also runs after a failed check, which leaves the test function at once, so an armed fault
    // does not reach the next row.
    void cleanup() { FaultyVfs::disarm(); }

    void everyFaultIsReportedAndRecovered_data();
    void everyFaultIsReportedAndRecovered();
    void dataFolderTurnsReadOnly();
    void backupFolderRemovedBeforeTheCopy();
};

// Each operation gets two rows for reads and three each for writes and syncs, 8 in all, which
// makes 40 rows for the five operations.
void TestIoFaults::everyFaultIsReportedAndRecovered_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<FaultyVfs::Op>("op");
    QTest::addColumn<int>("code");
    QTest::addColumn<FaultyVfs::Lasting>("lasting");
    const std::pair<const char *, Path> paths[] = {{"registration", Path::Registration},
                                                   {"payment", Path::Payment},
                                                   {"backup", Path::Backup},
                                                   {"restore", Path::Restore},
                                                   {"export", Path::Export}};
    const std::pair<const char *, FaultyVfs::Op> ops[] = {
        {"read", FaultyVfs::Op::Read}, {"write", FaultyVfs::Op::Write}, {"sync", FaultyVfs::Op::Sync}};
    for (const auto &[pathName, path] : paths) {
        for (const auto &[opName, op] : ops) {
            QTest::addRow("%s, %s, IOERR", pathName, opName)
                << path << op << SQLITE_IOERR << FaultyVfs::Lasting::UntilDisarmed;
            QTest::addRow("%s, %s, IOERR once", pathName, opName)
                << path << op << SQLITE_IOERR << FaultyVfs::Lasting::Once;
            // A full drive can still be read, so SQLITE_FULL is paired with writes and syncs only.
            if (op != FaultyVfs::Op::Read)
                QTest::addRow("%s, %s, FULL", pathName, opName)
                    << path << op << SQLITE_FULL << FaultyVfs::Lasting::UntilDisarmed;
        }
    }
}

void TestIoFaults::everyFaultIsReportedAndRecovered()
{
    QFETCH(Path, path);
    QFETCH(FaultyVfs::Op, op);
    QFETCH(int, code);
    QFETCH(FaultyVfs::Lasting, lasting);
    Gym gym;
    const QString before = contents();
    // The expected export is taken while no fault is armed. The reset after it removes that file
    // and closes the connection, so the counted run starts just as each faulted run does and the
    // nth operation is the same one in both.
    gym.exported = readFile(ExportService::instance().exportMembersCSV());
    gym.reset();

    // Once without a fault: how many operations there are, and the outcome.
    FaultyVfs::count(op);
    QString error;
    QVERIFY2(gym.attempt(path, &error), qPrintable(error));
    // Read before contents() runs, whose own file operations do not belong to the count.
    const int total = FaultyVfs::seen();
    FaultyVfs::disarm();
    const QString after = contents();
    // With a total of zero the loop below would check nothing and the row would pass. That is
    // accepted for reads, syncs and the export, but the other operations have to write.
    QVERIFY(total > 0 || op != FaultyVfs::Op::Write || path == Path::Export);

    int reported = 0;
    // With a total of 3 the gym is reset three times and operation 1, 2 and then 3 is the one to
    // fail.
    for (int nth = 1; nth <= total; ++nth) {
        gym.reset();
        FaultyVfs::arm(op, nth, code, lasting);
        error.clear();
        const bool succeeded = gym.attempt(path, &error);
        const bool fired = FaultyVfs::fired();
        FaultyVfs::disarm();
        // Closed so that the checks below read what reached the file, not what the connection
        // still held.
        db().closeDatabase();
        const QString context = QStringLiteral("fault %1 of %2: ").arg(nth).arg(total);

        // The next start finds whole data: the old or the new.
        const QString integrity = integrityOf(gym.env.dbPath());
        QVERIFY2(integrity == QLatin1String("ok"), qPrintable(context + integrity));
        const QString now = contents();
        if (succeeded && path == Path::Export)
            QVERIFY2(gym.lastExport == gym.exported,
                     qPrintable(context + QStringLiteral("a wrong file reported as written")));
        // A success must show the complete new data, even if a fault fired on the way. A failure
        // may show either state, because a fault can also strike after the commit.
        if (succeeded)
            QVERIFY2(now == after, qPrintable(context + QStringLiteral("success reported, data not changed")));
        else
            QVERIFY2(now == before || now == after, qPrintable(context + QStringLiteral("partly changed: ") + now));
        // The count comes from an earlier run, so a fault may never be reached; the operation then
        // has no excuse to fail.
        QVERIFY2(fired || succeeded, qPrintable(context + QStringLiteral("failed without a fault: ") + error));
        QVERIFY2(gym.backupsComplete().isEmpty(), qPrintable(context + gym.backupsComplete()));
        reported += succeeded ? 0 : 1;

        // Once the drive works again, so does the operation.
        if (now == before) {
            // The retry runs on whatever the failed attempt left behind, without a reset. Data
            // that already changed is not retried, since a second registration or payment would go
            // past the expected outcome.
            QVERIFY2(gym.attempt(path, &error), qPrintable(context + QStringLiteral("retry: ") + error));
            QCOMPARE(contents(), after);
        }
    }
    qInfo("%d faults injected, %d reported as failures", total, reported);
}

void TestIoFaults::dataFolderTurnsReadOnly()
{
    Gym gym;
    // This also opens the connection while the files can still be written, so the permissions
    // change under an open database.
    const QString before = contents();
    const bool root = ::geteuid() == 0;
    // As root the permissions do not stop a write: the connection is made
    // read-only instead, which SQLite refuses the same way.
    if (root) {
        qInfo("running as root: PRAGMA query_only stands in for a read-only folder");
        db().exec(QStringLiteral("PRAGMA query_only = ON"));
    } else {
        QFile::setPermissions(gym.env.dbPath(), QFile::ReadOwner);
        // The folder is locked as well because SQLite creates its journal there. The execute bit
        // stays, or the files inside could not be reached at all.
        QFile::setPermissions(gym.env.dataFolder(), QFile::ReadOwner | QFile::ExeOwner);
    }
    QString error;
    const bool registered = gym.attempt(Path::Registration, &error);
    if (root)
        db().exec(QStringLiteral("PRAGMA query_only = OFF"));
    // Permissions come back before the first check: a failing QVERIFY returns at once and would
    // leave a folder whose files cannot be deleted.
    QFile::setPermissions(gym.env.dataFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(gym.env.dbPath(), QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(!registered);
    QVERIFY(!error.isEmpty());
    db().closeDatabase();
    QCOMPARE(contents(), before);
    QVERIFY2(gym.attempt(Path::Registration, &error), qPrintable(error));
    QCOMPARE(db().exec(QStringLiteral("SELECT count(*) FROM members WHERE uuid = 'sana'")).next(), true);
}

void TestIoFaults::backupFolderRemovedBeforeTheCopy()
{
    Gym gym;
    // The folder is there when the copy starts and gone before it lands.
    bool removed = false;
    QString error;
    std::optional<AutoBackupService::WrittenBackup> written;
    try {
        // The progress callback is the way into the middle of the copy. The flag makes the removal
        // happen once, and it stays false if the removal fails, so a later call tries again.
        written = AutoBackupService::writeBackupFile(gym.backups, [&](qint64, qint64) {
            if (!removed)
                removed = QDir(gym.backups).removeRecursively();
        });
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // Shows that the callback ran and the folder really went; without that the checks below would
    // prove nothing.
    QVERIFY(removed);
    QVERIFY2(!written, "a backup into a removed folder was reported as made");
    // Only the catch block fills the text, so this asks for the failure to arrive as an exception
    // with a message.
    QVERIFY(!error.isEmpty());
    // The failed backup must not have made the folder anew.
    QVERIFY(!QFileInfo::exists(gym.backups));
    QCOMPARE(integrityOf(gym.env.dbPath()), QStringLiteral("ok"));

    QVERIFY(QDir().mkpath(gym.backups));
    QVERIFY2(gym.attempt(Path::Backup, &error), qPrintable(error));
    QVERIFY(gym.backupsComplete().isEmpty());
}

QTEST_GUILESS_MAIN(TestIoFaults)
#include "tst_io_faults.moc"

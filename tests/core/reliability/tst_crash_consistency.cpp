/*
 * Runs a worker process again and again, kills it after a few random milliseconds and checks the
 * database, backups and safety copies it leaves. initTestCase() moves the data folder into a
 * temporary directory, lets the worker seed it and keeps a copy as the source for restores. The
 * same database and journal then serve all rounds of survivesKillsAtRandomMoments(), so the
 * journal offset and the expected registrations carry over from one round to the next. The checks
 * return a failure text, or an empty string when all holds.
 */
#include <algorithm>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "backup/auto_backup_service.h"
#include "database/database_helper.h"
#include "database/scoped_connection.h"
#include "database/sqlite_snapshot.h"
#include "support/process_runner.h"
#include "utils/formatters.h"

// Kills the crash worker with SIGKILL at random moments of its loop and,
// after each kill, holds the data folder to what a crash must never break.
// TRAVIK_STRESS_KILLS, TRAVIK_STRESS_SEED, TRAVIK_STRESS_MEMBERS and
// TRAVIK_STRESS_MAX_DELAY_MS make the run longer or repeat one (scripts/stress).
namespace {

// The fallback also applies when the variable is set but does not hold an integer.
int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// Returns -1 when there is no row, which cannot be mistaken for a count of 0.
qint64 liveCount(const QString &sql)
{
    QSqlQuery query = db().exec(sql);
    return query.next() ? query.value(0).toLongLong() : -1;
}

qint64 countIn(const QString &path, const QString &sql)
{
    const ScopedConnection file(path, ScopedConnection::Mode::ReadOnly);
    // Declared after the connection and so destroyed before it; Qt wants queries gone before their
    // connection is closed.
    QSqlQuery query = file.exec(sql);
    return query.next() ? query.value(0).toLongLong() : -1;
}

// integrity_check as the next start sees the file: a read-write connection,
// which first rolls back the journal a kill left behind.
QString integrityOf(const QString &path)
{
    try {
        const ScopedConnection file(path, ScopedConnection::Mode::ReadWrite);
        QSqlQuery query = file.exec(QStringLiteral("PRAGMA integrity_check"));
        // SQLite answers with the single row "ok" or with a list of problems, of which the first
        // is returned.
        return query.next() ? query.value(0).toString() : QStringLiteral("no answer");
    } catch (const std::exception &error) {
        // The error text takes the place of the answer; as it is not "ok", the caller fails and
        // shows it.
        return QString::fromUtf8(error.what());
    }
}

} // namespace

class TestCrashConsistency : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void survivesKillsAtRandomMoments();

private:
    // What the live database must hold after a kill; empty when it does.
    QString membersKeepTheirPayments() const;
    // Changes state: it moves the journal offset and replaces m_expected, so it has to run once
    // after every kill.
    QString registrationsSurvive();
    QString backupsAreComplete();
    QString safetyCopiesAreComplete() const;

    QTemporaryDir m_dir;
    QString m_live;
    QString m_backups;
    // Holds the seeded members and no "w-" rows, which is how a restore that landed is recognised.
    QString m_source;
    QString m_journal;
    // Byte offset just past the last whole journal line that was read.
    qint64 m_journalRead = 0;
    int m_seeded = 0;
    QProcessEnvironment m_env;
    // Registrations the journal says committed since the last restore.
    QSet<QString> m_expected;
    // True from a "begin" line until its "done".
    bool m_restorePending = false;
    QSet<QString> m_checkedBackups;
    int m_restoresSeen = 0;
};

void TestCrashConsistency::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString local = m_dir.filePath(QStringLiteral("local"));
    QDir().mkpath(m_dir.filePath(QStringLiteral("tmp")));
    // Must come before getDbPath() is asked and m_env is built, as this process and the worker
    // have to agree on the data folder.
    qputenv("LOCALAPPDATA", local.toUtf8());
    qputenv("TMPDIR", m_dir.filePath(QStringLiteral("tmp")).toUtf8());
    qunsetenv("APPDATA");
    m_env = ProcessRunner::withoutDisplay();
    m_live = DatabaseHelper::getDbPath();
    m_backups = m_dir.filePath(QStringLiteral("backups"));
    m_source = m_dir.filePath(QStringLiteral("restore_source.sqlite"));
    m_journal = m_dir.filePath(QStringLiteral("journal.txt"));
    QVERIFY(QDir().mkpath(m_backups));

    m_seeded = envInt("TRAVIK_STRESS_MEMBERS", 1000);
    const ProcessRunner::Result seeded = ProcessRunner::run(
        QStringLiteral(CRASH_WORKER_PATH), {QStringLiteral("seed"), QString::number(m_seeded)}, m_env, {}, 120'000);
    QVERIFY2(seeded.succeeded(), qPrintable(seeded.errors));
    // The worker has closed the database and exited by now, so a plain file copy is complete.
    QVERIFY(QFile::copy(m_live, m_source));
}

QString TestCrashConsistency::membersKeepTheirPayments() const
{
    // Holds after a restore as well, since the restore source has the same seeded members.
    if (const qint64 seeds = liveCount(QStringLiteral("SELECT count(*) FROM members WHERE uuid LIKE 'seed-%'"));
        seeds != m_seeded)
        return QStringLiteral("%1 of %2 seeded members").arg(seeds).arg(m_seeded);
    // A registration writes the member and its first payment together; a member without one means
    // that half of it was committed.
    const qint64 unpaid = liveCount(QStringLiteral("SELECT count(*) FROM members m WHERE NOT EXISTS "
                                                   "(SELECT 1 FROM payments p WHERE p.member_id = m.id "
                                                   "AND p.payment_type = 'monthly')"));
    if (unpaid != 0)
        return QStringLiteral("%1 members without a monthly payment").arg(unpaid);

    // A worker's member: its joining payment when it had a fee, and an expiry
    // that replaying its payments in order gives (registration months from
    // the join date, each renewal's months, each adjustment's new date).
    QSqlQuery members = db().exec(QStringLiteral("SELECT id, uuid, join_date, expiry_date, joining_fee FROM members "
                                                 "WHERE uuid LIKE 'w-%'"));
    // Captures the new date from an adjustment's note: the ISO date between the arrow and the full
    // stop.
    static const QRegularExpression adjusted(QStringLiteral("\u2192 (\\d{4}-\\d{2}-\\d{2})\\."));
    while (members.next()) {
        const QString uuid = members.value(1).toString();
        QSqlQuery payments = db().exec(QStringLiteral("SELECT payment_type, months_paid, notes FROM payments "
                                                      "WHERE member_id = ? ORDER BY id"),
                                       {members.value(0)});
        // Replayed in order of id. Joined on 2025-03-05 for 2 months gives 2025-05-05, a renewal
        // of 1 month gives 2025-06-05, and an adjustment to 2025-06-03 replaces that date
        // outright. Another order could give another result.
        QString expiry;
        int joining = 0;
        while (payments.next()) {
            const QString type = payments.value(0).toString();
            if (type == QLatin1String("joining"))
                ++joining;
            else if (type == QLatin1String("monthly"))
                expiry = DateHelper::addMonths(expiry.isEmpty() ? members.value(2).toString() : expiry,
                                               payments.value(1).toInt());
            else if (const auto match = adjusted.match(payments.value(2).toString()); match.hasMatch())
                expiry = match.captured(1);
        }
        // A fee of 0 expects no joining payment, any positive fee exactly one.
        if (joining != (members.value(4).toDouble() > 0 ? 1 : 0))
            return uuid + QStringLiteral(": %1 joining payments").arg(joining);
        if (expiry != members.value(3).toString())
            return uuid + QStringLiteral(": expiry %1, its payments give %2").arg(members.value(3).toString(), expiry);
    }
    return {};
}

QString TestCrashConsistency::registrationsSurvive()
{
    QFile journal(m_journal);
    // The worker creates the journal in its run mode, so a very early kill in the first round may
    // leave none.
    if (journal.exists()) {
        if (!journal.open(QIODevice::ReadOnly) || !journal.seek(m_journalRead))
            return QStringLiteral("journal unreadable");
        const QByteArray added = journal.readAll();
        // A line torn by the kill has no end yet: read again next time.
        const qsizetype whole = added.lastIndexOf('\n') + 1;
        // Without a newline lastIndexOf() gives -1, so whole is 0 and the offset stays. The empty
        // piece that split() leaves after the last newline matches no branch below.
        m_journalRead += whole;
        for (const QByteArray &raw : added.left(whole).split('\n')) {
            const QString line = QString::fromUtf8(raw);
            if (line.startsWith(QLatin1String("reg ")))
                m_expected.insert(line.mid(4));
            else if (line == QLatin1String("begin"))
                m_restorePending = true;
            else if (line == QLatin1String("done")) {
                // The restore replaced the database with the source, which has no worker rows, so
                // earlier registrations are no longer owed. Lines must be handled in order, as a
                // "reg" after "done" counts again.
                m_restorePending = false;
                m_expected.clear();
                ++m_restoresSeen;
            }
        }
    }
    QSet<QString> stored;
    QSqlQuery query = db().exec(QStringLiteral("SELECT uuid FROM members WHERE uuid LIKE 'w-%'"));
    while (query.next())
        stored.insert(query.value(0).toString());
    if (m_restorePending) {
        // Killed inside a restore: either all of it landed (no worker rows
        // left) or none of it (every committed registration still there).
        const bool landed = stored.isEmpty();
        if (!landed && !stored.contains(m_expected))
            return QStringLiteral("a restore landed in part");
        if (landed) {
            m_expected.clear();
            ++m_restoresSeen;
        }
        m_restorePending = false;
    }
    for (const QString &uuid : std::as_const(m_expected)) {
        if (!stored.contains(uuid))
            return QStringLiteral("committed registration %1 is gone").arg(uuid);
    }
    // At most the one registration whose journal line the kill cut off.
    if (stored.size() > m_expected.size() + 1)
        return QStringLiteral("%1 registrations stored, %2 committed").arg(stored.size()).arg(m_expected.size());
    // Takes in a registration that was committed but not journaled. It must survive later kills
    // too, and left out it would use up the allowance of one in the next round.
    m_expected = stored;
    return {};
}

QString TestCrashConsistency::backupsAreComplete()
{
    const QFileInfoList entries = QDir(m_backups).entryInfoList(QDir::Files);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        // Files that the backup service does not recognise by name are not held to anything here.
        if (!AutoBackupService::isBackupFileName(name))
            continue;
        // Each copy once: a name reused by a later run is a new file.
        const QString seen =
            name + QString::number(entry.lastModified().toMSecsSinceEpoch()) + QString::number(entry.size());
        if (m_checkedBackups.contains(seen))
            continue;
        m_checkedBackups.insert(seen);
        const QString path = entry.filePath();
        if (!SqliteSnapshot::passesIntegrityCheck(path))
            return name + QStringLiteral(" fails integrity_check");
        // Backups are taken after seeding, so each must hold all seeded members; the -1 of an
        // empty answer fails as well.
        if (countIn(path, QStringLiteral("SELECT count(*) FROM members WHERE uuid LIKE 'seed-%'")) != m_seeded)
            return name + QStringLiteral(" is missing members");
    }
    return {};
}

QString TestCrashConsistency::safetyCopiesAreComplete() const
{
    static const QRegularExpression safety(QStringLiteral("^travik_before_restore_[0-9T-]+\\.db$"));
    const QDir folder = QFileInfo(m_live).dir();
    for (const QString &name : folder.entryList(QDir::Files)) {
        // The name is tested first, so the live database in the same folder is not opened here.
        // Unlike backups, these copies are checked anew after every kill.
        if (safety.match(name).hasMatch() && !SqliteSnapshot::passesIntegrityCheck(folder.filePath(name)))
            return name + QStringLiteral(" fails integrity_check");
    }
    return {};
}

void TestCrashConsistency::survivesKillsAtRandomMoments()
{
    const int kills = envInt("TRAVIK_STRESS_KILLS", 100);
    // The bound of 2^30 keeps the random default within a positive int.
    const quint32 seed = quint32(envInt("TRAVIK_STRESS_SEED", int(QRandomGenerator::global()->bounded(1 << 30))));
    qInfo("crash consistency: seed %u, %d kills (TRAVIK_STRESS_SEED=%u repeats this run)", seed, kills, seed);
    // A larger gym takes longer to reach its backups and restores.
    const int maxDelay = std::max(envInt("TRAVIK_STRESS_MAX_DELAY_MS", 100), 6);
    // Delays and worker seeds are drawn from this one generator, so a seed repeats the choices,
    // though not the exact instruction at which a kill strikes.
    QRandomGenerator random(seed);
    for (int round = 0; round < kills; ++round) {
        const int delay = int(random.bounded(5, maxDelay));
        // The start second becomes part of each uuid, so rounds cannot collide: round 3 writes
        // w-30000-N. The cast to qint64 keeps the product from overflowing int beyond round
        // 214,748.
        const ProcessRunner::Result result =
            ProcessRunner::runAndKill(QStringLiteral(CRASH_WORKER_PATH),
                                      {QStringLiteral("run"), m_backups, m_source, m_journal,
                                       QString::number(qint64(round) * 10'000), QString::number(random.generate())},
                                      m_env, delay);
        // The worker's loop has no end, so a normal exit means that it stopped on an error, whose
        // output is shown.
        QVERIFY2(result.status == QProcess::CrashExit,
                 qPrintable(QStringLiteral("round %1: the worker stopped: %2").arg(round).arg(result.output)));

        const QString context =
            QStringLiteral("seed %1, round %2 (killed after %3 ms): ").arg(seed).arg(round).arg(delay);
        // Before anything opens it the way the program does.
        const QString integrity = integrityOf(m_live);
        QVERIFY2(integrity == QLatin1String("ok"),
                 qPrintable(context + QStringLiteral("integrity_check: ") + integrity));
        try {
            db().database();
            // The list is built in full, left to right, before the first text is looked at, so all
            // four checks run even when an early one fails.
            for (const QString &failure :
                 {membersKeepTheirPayments(), registrationsSurvive(), backupsAreComplete(), safetyCopiesAreComplete()})
                QVERIFY2(failure.isEmpty(), qPrintable(context + failure));
        } catch (const std::exception &error) {
            QFAIL(qPrintable(context + QString::fromUtf8(error.what())));
        }
        // The next worker may replace the file in a restore, and integrityOf() has to be the first
        // to open it after the kill, so no connection may stay open between rounds.
        db().closeDatabase();
    }
    // The live connection is closed by now, so the members are counted through a separate
    // read-only one.
    qInfo("crash consistency: %d kills survived, %d restores landed, %lld members", kills, m_restoresSeen,
          countIn(m_live, QStringLiteral("SELECT count(*) FROM members")));
}

QTEST_GUILESS_MAIN(TestCrashConsistency)
#include "tst_crash_consistency.moc"

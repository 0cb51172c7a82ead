#include "backup/database_restore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QStringList>
#include <QUuid>

#include "activity/activity_log.h"
#include "database/database_helper.h"
#include "database/migration.h"
#include "database/schema.h"
#include "database/scoped_connection.h"
#include "database/settings.h"
#include "database/sql.h"
#include "database/sqlite_snapshot.h"
#include "utils/clock.h"
#include "utils/database_error.h"
#include "utils/guard.h"
#include "utils/log.h"

namespace DatabaseRestore {

namespace {

constexpr auto kNotValidBackup = "The selected file is not a valid SQLite database backup.";
const QString kAttached = QStringLiteral("travik_restore");
// Pages kept in memory (in KiB when negative) by the restore's connections:
// the full checks and the building of indexes look rows up all over the
// file, and SQLite's default 2 MB makes each lookup a read.
constexpr int kCacheSize = -64 * 1024;

// The steps of a restore as the user sees them, in order.
enum Stage { Copying, Checking, Upgrading, KeepingCurrent, CopyingRows, CheckingResult, StageCount };

QString stageText(Stage stage)
{
    switch (stage) {
    case Copying:
        return QStringLiteral("Copying the backup\u2026");
    case Checking:
        return QStringLiteral("Checking the backup for damage\u2026");
    case Upgrading:
        return QStringLiteral("Bringing the backup up to date\u2026");
    case KeepingCurrent:
        return QStringLiteral("Keeping a copy of the current data\u2026");
    case CopyingRows:
        return QStringLiteral("Restoring the data\u2026");
    case CheckingResult:
    case StageCount:
        break;
    }
    return QStringLiteral("Checking the restored data\u2026");
}

// Reports a stage and how far into it, as a share of the whole restore.
void report(const Progress &progress, Stage stage, qint64 done = 0, qint64 total = 1)
{

    if (!progress)
        return;
    constexpr qint64 kPerStage = 1000;
    const qint64 within = total > 0 ? std::clamp<qint64>(done * kPerStage / total, 0, kPerStage) : 0;
    progress(stageText(stage), stage * kPerStage + within, StageCount * kPerStage);
}

std::mutex &freeSpaceMutex()
{
    static std::mutex mutex;
    return mutex;
}

FreeSpace &freeSpaceOverride()
{
    static FreeSpace freeSpace;
    return freeSpace;
}

qint64 freeBytes(const QString &folder)
{
    {
        const std::lock_guard lock(freeSpaceMutex());
        if (freeSpaceOverride())
            return freeSpaceOverride()(folder);
    }
    const QStorageInfo storage(folder);
    return storage.isValid() && storage.isReady() ? storage.bytesAvailable() : std::numeric_limits<qint64>::max();
}

qint64 sizeWithJournals(const QString &path)
{
    qint64 size = 0;
    for (const char *suffix : {"", "-wal", "-journal"})
        size += QFileInfo(path + QLatin1String(suffix)).size();
    return size;
}

// Room for the working copy and the restored rows (each about the size of
// the backup), the safety copy of the current data and the journal that
// holds the replaced pages until the commit (each about the live size).
qint64 bytesNeeded(const QString &chosen, const QString &livePath)
{
    return 2 * sizeWithJournals(chosen) + 2 * sizeWithJournals(livePath);
}

QString noSpaceMessage(qint64 needed)
{
    constexpr double kMegabyte = 1024.0 * 1024.0;
    const auto megabytes = qint64(std::ceil(double(needed) / kMegabyte));
    return QStringLiteral("There is not enough free space on the drive to restore; %1 MB are needed. Free some "
                          "space and try again; nothing was changed.")
        .arg(std::max<qint64>(megabytes, 1));
}

bool isDiskFull(const QString &error)
{
    return error.contains(QLatin1String("disk is full"), Qt::CaseInsensitive) ||
           error.contains(QLatin1String("No space left"), Qt::CaseInsensitive);
}

QString joined(const QString &folder, const QString &name)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

// Copies the chosen file with its -wal and -journal files, so that SQLite
// opening the copy sees what the backup's program saw: committed changes
// still in the WAL are read, a half-written transaction is rolled back. The
// chosen file itself is never opened for writing.
void takeCopy(const QString &chosen, const QString &staged)
{
    for (const char *suffix : {"", "-wal", "-journal"}) {
        const QString from = chosen + QLatin1String(suffix);
        if (*suffix != '\0' && !QFileInfo(from).isFile())
            continue;
        const QString to = staged + QLatin1String(suffix);
        QFile source(from);
        if (!source.copy(to))
            throw TravikError(QStringLiteral("Could not copy %1 to %2: %3").arg(from, to, source.errorString()));
        // A copy of a read-only backup stays read-only; SQLite must write here.
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

QStringList missingTables(const ScopedConnection &staged)
{
    QStringList missing;
    for (const QString &table : Schema::requiredTables()) {
        if (!staged.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {table})
                 .next())
            missing.append(table);
    }
    return missing;
}

QStringList columnsOf(const ScopedConnection &connection, const QString &table)
{
    QStringList columns;
    QSqlQuery query = connection.exec(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (query.next())
        columns.append(query.value(0).toString());
    return columns;
}

using Columns = QMap<QString, QStringList>;

// Every column of this program's tables, read from its own statements.
const Columns &currentColumns()
{
    static const Columns columns = [] {
        const ScopedConnection scratch(QStringLiteral(":memory:"), ScopedConnection::Mode::ReadWrite);
        QStringList statements = Schema::createTables();
        statements.append(Schema::createExpensesTable());
        statements.append(Schema::createVersion3Tables());
        Columns result;
        for (const QString &statement : statements)
            scratch.exec(statement);
        QSqlQuery tables = scratch.exec(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"));
        while (tables.next())
            result.insert(tables.value(0).toString(), {});
        for (auto it = result.begin(); it != result.end(); ++it)
            it.value() = columnsOf(scratch, it.key());
        return result;
    }();
    return columns;
}

Columns withoutAdded(Columns columns, const QStringList &statements)
{
    static const QRegularExpression added(QStringLiteral("^ALTER TABLE (\\w+) ADD COLUMN (\\w+)"));
    for (const QString &statement : statements) {
        const QRegularExpressionMatch match = added.match(statement);
        if (match.hasMatch())
            columns[match.captured(1)].removeAll(match.captured(2));
    }
    return columns;
}

// The columns a file must already have: all but those its opening adds. The
// repairs run on every version; the upgrades only on older ones, so a file
// stamped with this version must have their columns already.
const Columns &columnsBeforeUpgrade(int version)
{
    static const Columns current = [] {
        Columns result = currentColumns();
        // The opening makes these when missing.
        for (const auto *table : {"expenses", "activity_log", "counters"})
            result.remove(QString::fromLatin1(table));
        return withoutAdded(result, Schema::repairColumns());
    }();
    static const Columns older = withoutAdded(current, Schema::upgradeFromVersion1() + Schema::upgradeToVersion3());
    return version >= DatabaseHelper::kSchemaVersion ? current : older;
}

void refuseMissingColumns(const ScopedConnection &staged, const Columns &required)
{
    QStringList gaps;
    for (auto it = required.cbegin(); it != required.cend(); ++it) {
        const QStringList present = columnsOf(staged, it.key());
        QStringList missing;
        for (const QString &column : it.value()) {
            if (!present.contains(column, Qt::CaseInsensitive))
                missing.append(column);
        }
        if (!missing.isEmpty())
            gaps.append(QStringLiteral("the %1 table has no %2 column%3")
                            .arg(it.key(), missing.join(QStringLiteral(", ")),
                                 missing.size() > 1 ? QStringLiteral("s") : QString()));
    }
    if (!gaps.isEmpty())
        throw TravikError(QStringLiteral("The selected file is not a complete Travik database: %1. Nothing was "
                                         "restored.")
                              .arg(gaps.join(QStringLiteral("; "))));
}

// Virtual tables (full-text search, R-tree) and computed columns cannot be
// carried over row by row, and this program uses neither.
void refuseForeignKinds(const ScopedConnection &staged)
{
    QStringList foreign;
    QList<QString> plain;
    QSqlQuery tables = staged.exec(QStringLiteral(
        "SELECT name, sql LIKE 'CREATE VIRTUAL TABLE%' FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
    while (tables.next()) {
        if (tables.value(1).toBool())
            foreign.append(tables.value(0).toString());
        else
            plain.append(tables.value(0).toString());
    }
    tables.finish();
    for (const QString &table : plain) {
        QStringList computed;
        QSqlQuery columns =
            staged.exec(QStringLiteral("SELECT name FROM pragma_table_xinfo(?) WHERE hidden IN (2, 3)"), {table});
        while (columns.next())
            computed.append(columns.value(0).toString());
        if (!computed.isEmpty())
            foreign.append(QStringLiteral("%1 with the computed column%2 %3")
                               .arg(table, computed.size() > 1 ? QStringLiteral("s") : QString(),
                                    computed.join(QStringLiteral(", "))));
    }
    if (!foreign.isEmpty())
        throw TravikError(QStringLiteral("This backup contains tables Travik does not use (%1), so nothing was "
                                         "restored. Choose a backup made by Travik.")
                              .arg(foreign.join(QStringLiteral("; "))));
}

// The full check: every page, every row against every index. quick_check
// does not compare tables with their indexes.
bool passesIntegrityCheck(const QSqlDatabase &db, const QString &schema)
{
    QSqlQuery check(db);
    check.setForwardOnly(true);
    if (!check.exec(QStringLiteral("PRAGMA %1.integrity_check").arg(schema)))
        return false;
    return check.next() && check.value(0).toString() == QLatin1String("ok") && !check.next();
}

// Checks the private copy and brings it to this program's schema. Every
// refusal happens here, before the live database is touched.
void checkAndUpgrade(const QString &stagedPath, const Progress &progress)
{
    report(progress, Checking);
    std::optional<ScopedConnection> staged;
    try {
        staged.emplace(stagedPath, ScopedConnection::Mode::ReadWrite);
        staged->exec(QStringLiteral("PRAGMA cache_size = %1").arg(kCacheSize));
        refuseForeignKinds(*staged);
        if (!passesIntegrityCheck(staged->db(), QStringLiteral("main")))
            throw TravikError(QString::fromLatin1(kNotValidBackup));
    } catch (const DatabaseError &) {
        throw TravikError(QString::fromLatin1(kNotValidBackup));
    }
    const int version = Migration::userVersion(staged->db());
    if (version > DatabaseHelper::kSchemaVersion)
        throw TravikError(Migration::newerVersionMessage(version));
    const QStringList missing = missingTables(*staged);
    if (!missing.isEmpty())
        throw TravikError(
            QStringLiteral("The selected file is not a Travik database: it has no %1 table%2.")
                .arg(missing.join(QStringLiteral(", ")), missing.size() > 1 ? QStringLiteral("s") : QString()));
    refuseMissingColumns(*staged, columnsBeforeUpgrade(version));
    report(progress, Upgrading);
    try {
        Migration::migrate(staged->db());
        Migration::repair(staged->db());
        // No WAL file may stay beside the copy once it is closed.
        staged->exec(QStringLiteral("PRAGMA journal_mode = DELETE")).finish();
    } catch (const DatabaseError &error) {
        if (isDiskFull(error.message()))
            throw;
        throw TravikError(QStringLiteral("The selected backup could not be brought up to date: ") + error.message());
    }
    // What the upgrade was to add must be there now.
    refuseMissingColumns(*staged, currentColumns());
}

const QRegularExpression &safetyCopyPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^travik_before_restore_\\d{4}-\\d{2}-\\d{2}T\\d{2}-\\d{2}-\\d{2}(_\\d+)?\\.db$"));
    return pattern;
}

// A name no earlier copy carries: two restores in one second keep both.
QString newSafetyCopyPath(const QString &folder)
{
    const QString base = safetyCopyName(Clock::now());
    QString path = joined(folder, base);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = joined(folder, QString(base).insert(base.size() - 3, QStringLiteral("_%1").arg(n)));
    return path;
}

// Oldest first: by stamp, then by the number two copies of one second carry.
bool olderCopy(const QString &a, const QString &b)
{
    const auto key = [](const QString &name) {
        const QRegularExpressionMatch match = safetyCopyPattern().match(name);
        const QString counter = match.captured(1);
        return std::make_pair(name.left(QStringLiteral("travik_before_restore_yyyy-MM-ddTHH-mm-ss").size()),
                              counter.isEmpty() ? 1 : counter.mid(1).toInt());
    };
    return key(a) < key(b);
}

// Keeps the newest kKeptSafetyCopies; newest, when given, is one of them
// whatever its stamp says (the clock may have been set back).
void keepNewestSafetyCopies(const QString &folder, const QString &newest = {})
{
    Guard::guarded(QStringLiteral("Failed to clean up old restore copies: "), [&] {
        QStringList names;
        for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files)) {
            if (entry.fileName() != newest && safetyCopyPattern().match(entry.fileName()).hasMatch())
                names.append(entry.fileName());
        }
        std::sort(names.begin(), names.end(), olderCopy);
        const qsizetype kept = newest.isEmpty() ? kKeptSafetyCopies : kKeptSafetyCopies - 1;
        for (qsizetype i = 0; i < names.size() - kept; ++i)
            QFile::remove(joined(folder, names.at(i)));
    });
}

struct SchemaObject
{
    QString name;
    QString sql;
};

QList<SchemaObject> objects(const QSqlDatabase &live, const QString &schema, const QString &type)
{
    QSqlQuery query(live);
    query.setForwardOnly(true);
    // Tables and indexes only: a Travik database has no triggers or views, and
    // a trigger carried in from a file would rewrite later writes unseen.
    const QString sql = QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type = ? "
                                       "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND sql IS NOT NULL "
                                       "ORDER BY rowid")
                            .arg(schema);
    if (!query.prepare(sql))
        throw DatabaseError(QStringLiteral("Cannot read the schema of the backup."));
    query.addBindValue(type);
    if (!query.exec())
        throw DatabaseError(QStringLiteral("Cannot read the schema of the backup."));
    QList<SchemaObject> result;
    while (query.next())
        result.append({query.value(0).toString(), query.value(1).toString()});
    return result;
}

bool hasTable(const QSqlDatabase &live, const QString &schema, const QString &table)
{
    QSqlQuery query(live);
    return query.exec(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = '%2'")
                          .arg(schema, table)) &&
           query.next();
}

QStringList columnsIn(const QSqlDatabase &live, const QString &schema, const QString &table)
{
    QSqlQuery query(live);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?, ?)")))
        throw DatabaseError(QStringLiteral("Cannot read the schema of the backup."));
    query.addBindValue(table);
    query.addBindValue(schema);
    if (!query.exec())
        throw DatabaseError(QStringLiteral("Cannot read the schema of the backup."));
    QStringList columns;
    while (query.next())
        columns.append(Sql::quoted(query.value(0).toString()));
    return columns;
}

// This computer's automatic backup: its switch, folder, frequency and what
// it last did. A backup from another computer or from long ago must not
// switch it off or point it at a folder that is not here.
QStringList settingsOfThisComputer()
{
    return {Settings::autoBackupEnabled.name(),       Settings::autoBackupPath.name(),
            Settings::autoBackupIntervalHours.name(), Settings::autoBackupLastRun.name(),
            Settings::autoBackupDamagedAt.name(),     Settings::autoBackupLastGoodCopy.name()};
}

// Each key with its live value, or nothing where this computer has none.
using KeptSettings = QList<std::pair<QString, std::optional<QString>>>;

KeptSettings readSettingsOfThisComputer(const QSqlDatabase &live)
{
    KeptSettings kept;
    for (const QString &key : settingsOfThisComputer()) {
        QSqlQuery query = Sql::exec(live, QStringLiteral("SELECT value FROM main.settings WHERE key = ?"), {key});
        kept.append({key, query.next() ? std::optional<QString>(query.value(0).toString()) : std::nullopt});
    }
    return kept;
}

void writeSettingsOfThisComputer(const QSqlDatabase &live, const KeptSettings &kept)
{
    for (const auto &[key, value] : kept) {
        if (value)
            Sql::exec(live, QStringLiteral("INSERT OR REPLACE INTO main.settings (key, value) VALUES (?, ?)"),
                      {key, *value});
        else
            Sql::exec(live, QStringLiteral("DELETE FROM main.settings WHERE key = ?"), {key});
    }
}

QString vanishedCopyMessage()
{
    return QStringLiteral("The checked copy of the backup is no longer there, so nothing was restored. Choose the "
                          "backup file again.");
}

// The checked copy may have gone since it was checked (another restore's
// clean-up while the question stood open): attaching it would then make an
// empty database and restore nothing over the live data.
void refuseVanishedCopy(const QSqlDatabase &live)
{
    for (const QString &table : Schema::requiredTables()) {
        if (!hasTable(live, kAttached, table))
            throw TravikError(vanishedCopyMessage());
    }
}

// The live file's receipt counter, when it has one: receipts printed since
// the backup was made keep their numbers to themselves after the restore.
std::optional<qint64> readReceiptCounter(const QSqlDatabase &live)
{
    if (!hasTable(live, QStringLiteral("main"), QStringLiteral("counters")))
        return std::nullopt;
    QSqlQuery query = Sql::exec(live, QStringLiteral("SELECT value FROM main.counters WHERE name = ?"),
                                {QStringLiteral("receipt_no")});
    return query.next() ? std::optional<qint64>(query.value(0).toLongLong()) : std::nullopt;
}

void keepReceiptCounter(const QSqlDatabase &live, std::optional<qint64> counter)
{
    if (!counter)
        return;
    Sql::exec(live,
              QStringLiteral("INSERT INTO main.counters (name, value) VALUES (?, ?) "
                             "ON CONFLICT (name) DO UPDATE SET value = max(value, excluded.value)"),
              {QStringLiteral("receipt_no"), *counter});
}

// The swap, inside the live connection's write transaction.
void replaceLiveData(const QSqlDatabase &live, const Progress &progress)
{
    const auto run = [&live](const QString &sql) {
        Migration::run(live, sql);
    };
    refuseVanishedCopy(live);
    const KeptSettings kept = hasTable(live, QStringLiteral("main"), QStringLiteral("settings"))
                                  ? readSettingsOfThisComputer(live)
                                  : KeptSettings();
    const std::optional<qint64> receiptCounter = readReceiptCounter(live);
    for (const QString &type : {QStringLiteral("view"), QStringLiteral("table")}) {
        for (const SchemaObject &object : objects(live, QStringLiteral("main"), type))
            run(QStringLiteral("DROP %1 main.%2").arg(type.toUpper(), Sql::quoted(object.name)));
    }
    const QList<SchemaObject> tables = objects(live, kAttached, QStringLiteral("table"));
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const SchemaObject &table = tables.at(i);
        report(progress, CopyingRows, i, tables.size());
        run(table.sql);
        // Row by row, never as SQLite's page transfer (which an INSERT
        // without a column list of SELECT * may become): that would carry
        // the backup's index entries over as they are, and a damaged index
        // with them. Here every index entry is made afresh from its row, and
        // the rows are read from the table itself.
        const QString columns = columnsIn(live, kAttached, table.name).join(QStringLiteral(", "));
        run(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM %3.%1 NOT INDEXED")
                .arg(Sql::quoted(table.name), columns, kAttached));
    }
    if (hasTable(live, QStringLiteral("main"), QStringLiteral("sqlite_sequence")) &&
        hasTable(live, kAttached, QStringLiteral("sqlite_sequence"))) {
        run(QStringLiteral("DELETE FROM main.sqlite_sequence"));
        run(QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT name, seq FROM %1.sqlite_sequence")
                .arg(kAttached));
    }
    // Made after the rows, so they are built from them.
    for (const SchemaObject &index : objects(live, kAttached, QStringLiteral("index")))
        run(index.sql);
    writeSettingsOfThisComputer(live, kept);
    keepReceiptCounter(live, receiptCounter);
    run(QStringLiteral("PRAGMA main.user_version = %1").arg(DatabaseHelper::kSchemaVersion));
    report(progress, CheckingResult);
    if (!passesIntegrityCheck(live, QStringLiteral("main")))
        throw TravikError(QStringLiteral("The restored data did not pass its check, so nothing was restored; the "
                                         "backup may be damaged."));
}

bool isBusy(const QString &error)
{
    return error.contains(QLatin1String("locked")) || error.contains(QLatin1String("busy"));
}

QString busyMessage()
{
    return QStringLiteral("The database is in use by another program (perhaps a scheduled backup), so nothing was "
                          "restored. Try again in a moment.");
}

// In the program's words what SQLite says about a failed swap.
QString swapFailure(const QString &error, qint64 needed)
{
    if (isBusy(error))
        return busyMessage();
    if (isDiskFull(error))
        return noSpaceMessage(needed);
    if (error.contains(QLatin1String("constraint failed")))
        return QStringLiteral("The selected backup is damaged (its rows break its own rules), so nothing was "
                              "restored.");
    return error;
}

// Swaps the staged data in on the live connection, keeping a snapshot of
// what it replaces; returns that snapshot's path.
QString swapIn(const QSqlDatabase &live, const PreparedRestore &prepared, const Progress &progress)
{
    const QString &stagedPath = prepared.stagedPath();
    const QString &livePath = prepared.livePath();
    const QString folder = QFileInfo(livePath).absolutePath();
    const qint64 needed = bytesNeeded(stagedPath, livePath);
    const auto run = [&live](const QString &sql) {
        Migration::run(live, sql);
    };
    const auto quietly = [&live](const QString &sql) {
        QSqlQuery(live).exec(sql);
    };

    run(QStringLiteral("PRAGMA foreign_keys = OFF"));
    run(QStringLiteral("PRAGMA cache_size = %1").arg(kCacheSize));
    QString safetyCopy;
    try {
        QSqlQuery attach(live);
        attach.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + kAttached);
        attach.addBindValue(stagedPath);
        if (!attach.exec())
            throw TravikError(QString::fromLatin1(kNotValidBackup));
        attach.finish();
        try {
            run(QStringLiteral("BEGIN IMMEDIATE"));
        } catch (const DatabaseError &error) {
            throw TravikError(swapFailure(error.message(), needed));
        }
        try {
            // Taken while this connection holds the write lock, so it is
            // exactly the data being replaced.
            report(progress, KeepingCurrent);
            safetyCopy = newSafetyCopyPath(folder);
            try {
                SqliteSnapshot::write(livePath, safetyCopy, [&progress](qint64 done, qint64 total) {
                    report(progress, KeepingCurrent, done, total);
                });
            } catch (const TravikError &error) {
                safetyCopy.clear();
                if (isDiskFull(error.message()))
                    throw TravikError(noSpaceMessage(needed));
                throw TravikError(QStringLiteral("The current data could not be kept aside, so nothing was "
                                                 "restored: ") +
                                  error.message());
            }
            replaceLiveData(live, progress);
            // The restored log goes on, with the restore itself as its newest row.
            if (hasTable(live, QStringLiteral("main"), QStringLiteral("activity_log")))
                ActivityLog::append(live, QLatin1String(ActivityLog::Action::Restore), std::nullopt, std::nullopt,
                                    QStringLiteral("Restored a backup; the data before it is kept as ") +
                                        QFileInfo(safetyCopy).fileName());
            run(QStringLiteral("COMMIT"));
        } catch (const DatabaseError &error) {
            quietly(QStringLiteral("ROLLBACK"));
            throw TravikError(swapFailure(error.message(), needed));
        } catch (...) {
            quietly(QStringLiteral("ROLLBACK"));
            throw;
        }
    } catch (...) {
        quietly(QStringLiteral("DETACH DATABASE ") + kAttached);
        quietly(QStringLiteral("PRAGMA foreign_keys = ON"));
        // The copy of a failed restore counts among the kept ones too.
        keepNewestSafetyCopies(folder, safetyCopy.isEmpty() ? QString() : QFileInfo(safetyCopy).fileName());
        throw;
    }
    quietly(QStringLiteral("DETACH DATABASE ") + kAttached);
    quietly(QStringLiteral("PRAGMA foreign_keys = ON"));
    return safetyCopy;
}

const QRegularExpression &stagingPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^travik_import_staging_[0-9a-f]{32}\\.db(-journal|-wal|-shm)?$"));
    return pattern;
}

} // namespace

QString safetyCopyName(const QDateTime &moment)
{
    return QStringLiteral("travik_before_restore_") +
           moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss")) + QStringLiteral(".db");
}

PreparedRestore::PreparedRestore(const QString &chosen, const QString &livePath)
    : m_chosen(chosen)
    , m_livePath(livePath)
    , m_stagedPath(joined(QFileInfo(livePath).absolutePath(), QStringLiteral("travik_import_staging_") +
                                                                  QUuid::createUuid().toString(QUuid::Id128) +
                                                                  QStringLiteral(".db")))
{}

PreparedRestore::~PreparedRestore()
{
    for (const char *suffix : {"", "-wal", "-journal", "-shm"}) {
        const QString file = m_stagedPath + QLatin1String(suffix);
        if (QFileInfo::exists(file))
            QFile::remove(file);
    }
}

void setFreeSpace(FreeSpace freeSpace)
{
    const std::lock_guard lock(freeSpaceMutex());
    freeSpaceOverride() = std::move(freeSpace);
}

void removeStaleLeftovers(const QString &dataFolder)
{
    Guard::guarded(QStringLiteral("Failed to remove what an interrupted restore left: "), [&dataFolder] {
        SqliteSnapshot::removeStaleFiles(dataFolder, stagingPattern());
        SqliteSnapshot::removeStaleParts(dataFolder, safetyCopyPattern());
        keepNewestSafetyCopies(dataFolder);
    });
}

std::unique_ptr<PreparedRestore> prepare(const QString &chosen, const QString &livePath, const Progress &progress)
{
    if (!QFileInfo::exists(chosen))
        throw TravikError(QStringLiteral("Backup file does not exist."));
    {
        QFile file(chosen);
        if (!file.open(QIODevice::ReadOnly) || !file.read(16).startsWith("SQLite format 3"))
            throw TravikError(QString::fromLatin1(kNotValidBackup));
    }
    const QString folder = QFileInfo(livePath).absolutePath();
    if (!QDir().mkpath(folder))
        throw TravikError(QStringLiteral("Cannot create the data folder %1.").arg(QDir::toNativeSeparators(folder)));
    removeStaleLeftovers(folder);
    // Refused before anything is written, rather than by a full disk half-way.
    const qint64 needed = bytesNeeded(chosen, livePath);
    if (freeBytes(folder) < needed)
        throw TravikError(noSpaceMessage(needed));
    auto prepared = std::make_unique<PreparedRestore>(chosen, livePath);
    try {
        report(progress, Copying);
        takeCopy(chosen, prepared->stagedPath());
        checkAndUpgrade(prepared->stagedPath(), progress);
    } catch (const TravikError &error) {
        if (isDiskFull(error.message()))
            throw TravikError(noSpaceMessage(needed));
        throw;
    }
    return prepared;
}

QString swap(const PreparedRestore &prepared, const Progress &progress)
{
    if (!QFileInfo::exists(prepared.stagedPath()))
        throw TravikError(vanishedCopyMessage());
    // A connection of its own, so that the swap may run on a worker thread;
    // SQLite's locks order it with the live connection and other programs.
    const ScopedConnection connection(prepared.livePath(), ScopedConnection::Mode::ReadWrite);
    const QString safetyCopy = swapIn(connection.db(), prepared, progress);
    report(progress, CheckingResult, 1, 1);
    return safetyCopy;
}

void finish(const PreparedRestore &prepared, const QString &safetyCopy)
{
    qCDebug(lcTravik).noquote() << QStringLiteral("Database restored from ") + prepared.chosen() +
                                       QStringLiteral("; the replaced data is kept at ") + safetyCopy;
    keepNewestSafetyCopies(QFileInfo(prepared.livePath()).absolutePath(), QFileInfo(safetyCopy).fileName());
    // The full opening sequence runs over the restored data.
    DatabaseHelper &helper = DatabaseHelper::instance();
    helper.closeDatabase();
    helper.database();
}

void apply(const PreparedRestore &prepared)
{
    finish(prepared, swap(prepared));
}

void restoreFrom(const QString &chosen, const QString &livePath)
{
    apply(*prepare(chosen, livePath));
}

} // namespace DatabaseRestore

#include "backup/database_restore.h"

#include <algorithm>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

#include "utils/database_error.h"
#include "database/database_helper.h"
#include "database/migration.h"
#include "database/schema.h"
#include "database/scoped_connection.h"
#include "database/sql.h"
#include "database/sqlite_snapshot.h"
#include "utils/clock.h"
#include "utils/guard.h"
#include "utils/log.h"

namespace DatabaseRestore {

namespace {

constexpr auto kNotValidBackup = "The selected file is not a valid SQLite database backup.";
const QString kAttached = QStringLiteral("travik_restore");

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

// Checks the private copy and brings it to this program's schema. Every
// refusal happens here, before the live database is touched.
void checkAndUpgrade(const QString &stagedPath)
{
    std::optional<ScopedConnection> staged;
    try {
        staged.emplace(stagedPath, ScopedConnection::Mode::ReadWrite);
        QSqlQuery check = staged->exec(QStringLiteral("PRAGMA quick_check"));
        if (!check.next() || check.value(0).toString() != QLatin1String("ok") || check.next())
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
    try {
        Migration::migrate(staged->db());
        Migration::repair(staged->db());
        // No WAL file may stay beside the copy once it is closed.
        staged->exec(QStringLiteral("PRAGMA journal_mode = DELETE")).finish();
    } catch (const DatabaseError &error) {
        throw TravikError(QStringLiteral("The selected backup could not be brought up to date: ") + error.message());
    }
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

void keepNewestSafetyCopies(const QString &folder, const QString &newest)
{
    Guard::guarded(QStringLiteral("Failed to clean up old restore copies: "), [&] {
        QStringList names;
        for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files)) {
            if (entry.fileName() != newest && safetyCopyPattern().match(entry.fileName()).hasMatch())
                names.append(entry.fileName());
        }
        std::sort(names.begin(), names.end(), olderCopy);
        for (qsizetype i = 0; i < names.size() - (kKeptSafetyCopies - 1); ++i)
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

// The swap, inside the live connection's write transaction.
void replaceLiveData(const QSqlDatabase &live)
{
    const auto run = [&live](const QString &sql) {
        Migration::run(live, sql);
    };
    for (const QString &type : {QStringLiteral("view"), QStringLiteral("table")}) {
        for (const SchemaObject &object : objects(live, QStringLiteral("main"), type))
            run(QStringLiteral("DROP %1 main.%2").arg(type.toUpper(), Sql::quoted(object.name)));
    }
    const QList<SchemaObject> tables = objects(live, kAttached, QStringLiteral("table"));
    for (const SchemaObject &table : tables) {
        run(table.sql);
        run(QStringLiteral("INSERT INTO main.%1 SELECT * FROM %2.%1").arg(Sql::quoted(table.name), kAttached));
    }
    if (hasTable(live, QStringLiteral("main"), QStringLiteral("sqlite_sequence")) &&
        hasTable(live, kAttached, QStringLiteral("sqlite_sequence"))) {
        run(QStringLiteral("DELETE FROM main.sqlite_sequence"));
        run(QStringLiteral("INSERT INTO main.sqlite_sequence SELECT * FROM %1.sqlite_sequence").arg(kAttached));
    }
    for (const SchemaObject &index : objects(live, kAttached, QStringLiteral("index")))
        run(index.sql);
    run(QStringLiteral("PRAGMA main.user_version = %1").arg(DatabaseHelper::kSchemaVersion));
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

// Swaps the staged data in on the live connection, keeping a snapshot of
// what it replaces; returns that snapshot's path.
QString swapIn(const QSqlDatabase &live, const QString &stagedPath, const QString &livePath, const QString &folder)
{
    const auto run = [&live](const QString &sql) {
        Migration::run(live, sql);
    };
    const auto quietly = [&live](const QString &sql) {
        QSqlQuery(live).exec(sql);
    };

    run(QStringLiteral("PRAGMA foreign_keys = OFF"));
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
            throw TravikError(isBusy(error.message()) ? busyMessage() : error.message());
        }
        try {
            // Taken while this connection holds the write lock, so it is
            // exactly the data being replaced.
            safetyCopy = newSafetyCopyPath(folder);
            try {
                SqliteSnapshot::write(livePath, safetyCopy);
            } catch (const TravikError &error) {
                safetyCopy.clear();
                throw TravikError(QStringLiteral("The current data could not be kept aside, so nothing was "
                                                 "restored: ") +
                                  error.message());
            }
            replaceLiveData(live);
            run(QStringLiteral("COMMIT"));
        } catch (const DatabaseError &error) {
            quietly(QStringLiteral("ROLLBACK"));
            throw TravikError(isBusy(error.message()) ? busyMessage() : error.message());
        } catch (...) {
            quietly(QStringLiteral("ROLLBACK"));
            throw;
        }
    } catch (...) {
        quietly(QStringLiteral("DETACH DATABASE ") + kAttached);
        quietly(QStringLiteral("PRAGMA foreign_keys = ON"));
        throw;
    }
    quietly(QStringLiteral("DETACH DATABASE ") + kAttached);
    quietly(QStringLiteral("PRAGMA foreign_keys = ON"));
    return safetyCopy;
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

std::unique_ptr<PreparedRestore> prepare(const QString &chosen, const QString &livePath)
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
    auto prepared = std::make_unique<PreparedRestore>(chosen, livePath);
    takeCopy(chosen, prepared->stagedPath());
    checkAndUpgrade(prepared->stagedPath());
    return prepared;
}

QString swap(const PreparedRestore &prepared)
{
    // A connection of its own, so that the swap may run on a worker thread;
    // SQLite's locks order it with the live connection and other programs.
    const ScopedConnection connection(prepared.livePath(), ScopedConnection::Mode::ReadWrite);
    return swapIn(connection.db(), prepared.stagedPath(), prepared.livePath(),
                  QFileInfo(prepared.livePath()).absolutePath());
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

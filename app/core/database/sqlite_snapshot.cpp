#include "database/sqlite_snapshot.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>

#include "database/scoped_connection.h"
#include "utils/database_error.h"

#include <sqlite3.h>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace SqliteSnapshot {

namespace {

constexpr qint64 kStalePartSecs = 10 * 60;
constexpr int kBusyMsecs = 2000;
// 4 MB of pages between progress reports.
constexpr int kPagesPerStep = 1024;

std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// VACUUM INTO leaves its output in the page cache; a backup must be on the
// disk before it takes the place of an older one.
void syncToDisk(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw TravikError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
#ifdef Q_OS_WIN
    const bool synced = _commit(file.handle()) == 0;
#else
    const bool synced = ::fsync(file.handle()) == 0;
#endif
    if (!synced)
        throw TravikError(QStringLiteral("Cannot write %1 to the disk.").arg(path));
}

void syncFolder([[maybe_unused]] const QString &folder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

// One connection of our own through SQLite's C interface, closed on scope exit.
class Handle final
{
public:
    Handle(const QString &path, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
            sqlite3_close(m_db);
            m_db = nullptr;
            throw DatabaseError(error);
        }
        sqlite3_busy_timeout(m_db, kBusyMsecs);
    }
    ~Handle() { sqlite3_close(m_db); }
    Q_DISABLE_COPY_MOVE(Handle)

    sqlite3 *get() const { return m_db; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

private:
    sqlite3 *m_db = nullptr;
};

// What a check of a copy answers: "ok" alone, or nothing usable.
using Check = const char *;
constexpr Check kQuickCheck = "PRAGMA quick_check";
constexpr Check kIntegrityCheck = "PRAGMA integrity_check";

// The copy's pages stay in its connection's page cache for the check that
// follows, so the check need not read them back; beyond this the cache
// spills as usual and the check reads the rest from the file. The check is
// bound by its lookups rather than by reading, so a larger cache buys little.
constexpr qint64 kMaxCheckCacheBytes = 64LL * 1024 * 1024;

bool answersOk(sqlite3 *db, Check check)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, check, -1, &statement, nullptr) != SQLITE_OK)
        return false;
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owned(statement, sqlite3_finalize);
    if (sqlite3_step(statement) != SQLITE_ROW)
        return false;
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
    if (text == nullptr || std::strcmp(text, "ok") != 0)
        return false;
    return sqlite3_step(statement) == SQLITE_DONE;
}

// SQLite's online backup: page by page under SQLite's own locks, so the copy
// is one committed state of the source, whatever others write meanwhile
// (a change by another connection restarts or updates the copy). The copy is
// synced and then checked through the connection that wrote it, while its
// pages are still in that connection's cache. Returns whether it passed.
bool copyPagesAndCheck(const QString &source, const QString &part, const Progress &progress, Check check)
{
    // SQLite would create the copy readable by everyone, and its journal as
    // the copy: a copy of members' data is created for this user alone.
    {
        QFile file(part);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw TravikError(QStringLiteral("Cannot write %1: %2").arg(part, file.errorString()));
    }
    // Not read-only: a hot journal left by a crashed writer must be rolled
    // back before the pages are read. Nothing else is written to the source.
    const Handle from(source, SQLITE_OPEN_READWRITE);
    const Handle to(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    const qint64 cacheKib = std::min(QFileInfo(source).size(), kMaxCheckCacheBytes) / 1024 + 1024;
    sqlite3_exec(to.get(), QByteArray("PRAGMA cache_size = -" + QByteArray::number(cacheKib)).constData(), nullptr,
                 nullptr, nullptr);
    {
        const std::unique_ptr<sqlite3_backup, int (*)(sqlite3_backup *)> backup(
            sqlite3_backup_init(to.get(), "main", from.get(), "main"), sqlite3_backup_finish);
        if (!backup)
            throw DatabaseError(to.error());
        QDeadlineTimer busyUntil(kBusyMsecs);
        for (;;) {
            const int rc = sqlite3_backup_step(backup.get(), kPagesPerStep);
            if (rc == SQLITE_DONE)
                break;
            if (rc == SQLITE_OK) {
                busyUntil.setRemainingTime(kBusyMsecs);
                if (progress)
                    progress(sqlite3_backup_pagecount(backup.get()) - sqlite3_backup_remaining(backup.get()),
                             sqlite3_backup_pagecount(backup.get()));
                continue;
            }
            if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && !busyUntil.hasExpired()) {
                sqlite3_sleep(20);
                continue;
            }
            throw DatabaseError(QString::fromUtf8(sqlite3_errstr(rc)));
        }
        if (progress)
            progress(sqlite3_backup_pagecount(backup.get()), sqlite3_backup_pagecount(backup.get()));
    }
    syncToDisk(part);
    return answersOk(to.get(), check);
}

// File times come from the file system's clock, not from the program's,
// so they are measured against the wall clock.
bool isStale(const QFileInfo &entry)
{
    return entry.lastModified().toUTC() < QDateTime::currentDateTimeUtc().addSecs(-kStalePartSecs);
}

void removeQuietly(const QString &path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

bool passesCheck(const QString &path, const QString &pragma)
{
    try {
        const ScopedConnection connection(path, ScopedConnection::Mode::ReadOnly);
        // integrity_check looks every row up in each index: a page cache that
        // holds the indexes makes it about a third faster.
        connection.exec(QStringLiteral("PRAGMA cache_size = -65536"));
        QSqlQuery query = connection.exec(pragma);
        if (!query.next())
            return false;
        return query.value(0).toString() == QLatin1String("ok") && !query.next();
    } catch (const DatabaseError &) {
        return false;
    }
}

// A copy that fails check goes to damagedTarget, or is removed and reported
// when there is none. Returns whether it passed.
bool writeChecked(const QString &source, const QString &target, const QString &damagedTarget, const Progress &progress,
                  Check check)
{
    const QString part = partPathFor(target);
    try {
        const bool passed = copyPagesAndCheck(source, part, progress, check);
        if (!passed && damagedTarget.isEmpty())
            throw TravikError(QStringLiteral("The copy at %1 did not pass its check.").arg(part));
        replaceFile(part, passed ? target : damagedTarget);
        syncFolder(QFileInfo(target).absolutePath());
        return passed;
    } catch (const TravikError &error) {
        removeQuietly(part);
        throw TravikError(QStringLiteral("Cannot copy the database %1 to %2: %3").arg(source, target, error.message()));
    }
}

} // namespace

QString partPathFor(const QString &target)
{
    const quint64 random = QRandomGenerator::global()->generate64();
    return target + QLatin1Char('.') + QString::number(random & 0xFFFF'FFFF'FFFFull, 16).rightJustified(12, u'0') +
           QStringLiteral(".part");
}

bool passesQuickCheck(const QString &path)
{
    return passesCheck(path, QStringLiteral("PRAGMA quick_check"));
}

bool passesIntegrityCheck(const QString &path)
{
    return passesCheck(path, QStringLiteral("PRAGMA integrity_check"));
}

void replaceFile(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(fsPath(from), fsPath(to), error);
    if (error)
        throw TravikError(QStringLiteral("Cannot write %1: %2").arg(to, QString::fromLocal8Bit(error.message())));
}

void write(const QString &source, const QString &target, const Progress &progress)
{
    writeChecked(source, target, {}, progress, kQuickCheck);
}

bool writeVerified(const QString &source, const QString &target, const QString &damagedTarget, const Progress &progress)
{
    return writeChecked(source, target, damagedTarget, progress, kIntegrityCheck);
}

void removeStaleParts(const QString &folder, const QRegularExpression &finalName)
{
    // SQLite writes a part in rollback mode: a run killed mid-way also
    // leaves the part's "-journal".
    static const QRegularExpression partSuffix(QStringLiteral("\\.[0-9a-f]{12}\\.part(-journal|-wal|-shm)?$"));
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QString name = entry.fileName();
        const QRegularExpressionMatch suffix = partSuffix.match(name);
        if (!suffix.hasMatch())
            continue;
        name.truncate(suffix.capturedStart());
        if (finalName.match(name).hasMatch() && isStale(entry))
            QFile::remove(entry.absoluteFilePath());
    }
}

void removeStaleFiles(const QString &folder, const QRegularExpression &name)
{
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (name.match(entry.fileName()).hasMatch() && isStale(entry))
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace SqliteSnapshot

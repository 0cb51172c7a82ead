#include "core/database/sqlite_snapshot.h"

#include <filesystem>
#include <system_error>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>

#include "core/database/database_error.h"
#include "core/database/scoped_connection.h"

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace SqliteSnapshot {

namespace {

constexpr qint64 kStalePartSecs = 10 * 60;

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

void removeQuietly(const QString &path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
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
    try {
        const ScopedConnection connection(path, ScopedConnection::Mode::ReadOnly);
        QSqlQuery query = connection.exec(QStringLiteral("PRAGMA quick_check"));
        if (!query.next())
            return false;
        return query.value(0).toString() == QLatin1String("ok") && !query.next();
    } catch (const DatabaseError &) {
        return false;
    }
}

void replaceFile(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(fsPath(from), fsPath(to), error);
    if (error)
        throw TravikError(QStringLiteral("Cannot write %1: %2").arg(to, QString::fromLocal8Bit(error.message())));
}

void write(const QString &source, const QString &target)
{
    const QString part = partPathFor(target);
    try {
        {
            // Read-only: a backup never writes to the database it copies.
            const ScopedConnection connection(source, ScopedConnection::Mode::ReadOnly);
            connection.exec(QStringLiteral("VACUUM INTO ?"), {part});
        }
        syncToDisk(part);
        if (!passesQuickCheck(part))
            throw TravikError(QStringLiteral("The copy at %1 did not pass its check.").arg(part));
        replaceFile(part, target);
        syncFolder(QFileInfo(target).absolutePath());
    } catch (const TravikError &error) {
        removeQuietly(part);
        throw TravikError(QStringLiteral("Cannot copy the database %1 to %2: %3").arg(source, target, error.message()));
    }
}

void removeStaleParts(const QString &folder, const QRegularExpression &finalName)
{
    static const QRegularExpression partSuffix(QStringLiteral("\\.[0-9a-f]{12}\\.part$"));
    const QDateTime staleBefore = QDateTime::currentDateTimeUtc().addSecs(-kStalePartSecs);
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        QString name = entry.fileName();
        const QRegularExpressionMatch suffix = partSuffix.match(name);
        if (!suffix.hasMatch())
            continue;
        name.truncate(suffix.capturedStart());
        if (!finalName.match(name).hasMatch())
            continue;
        if (entry.lastModified().toUTC() >= staleBefore)
            continue;
        QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace SqliteSnapshot

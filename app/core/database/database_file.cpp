/*
 * Works out where the database belongs and, on request, fills that place with a copy of an older
 * file. The location comes from environment variables, and computing it touches nothing on disk.
 * Seeding walks a fixed list of places, takes the first file it meets and copies it to the target;
 * a DatabaseError on the way ends in the log, not at the caller.
 */
#include "database/database_file.h"

#include "utils/database_error.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DatabaseFile {

namespace {

// A variable set to an empty string counts as unset, so the search moves on to the next one. The
// two Windows names are tried on every platform, ahead of the XDG rules.
QString baseFolder()
{
    for (const char *name : {"LOCALAPPDATA", "APPDATA"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
#ifndef Q_OS_WIN
    // Per-user data folder, so the data does not follow the working directory.
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty())
        return xdg;
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home + QDir::separator() + QStringLiteral(".local") + QDir::separator() + QStringLiteral("share");
#endif
    return QStringLiteral(".");
}

QString findLegacyFile()
{
    const QStringList relative{
        QStringLiteral("travik_brightmoor_gym.sqlite"),       QStringLiteral("travik.db"),
        QStringLiteral("../travik_brightmoor_gym.sqlite"),    QStringLiteral("../travik.db"),
        QStringLiteral("../../travik_brightmoor_gym.sqlite"), QStringLiteral("../../travik.db"),
    };
    // Order decides when several files exist: from /a/b/c, both names are tried in /a/b/c, then in
    // /a/b, then in /a. A folder bearing one of the names fails isFile and is passed over.
    for (const QString &candidate : relative) {
        const QFileInfo info(QDir::current(), candidate);
        if (info.isFile())
            return QDir::toNativeSeparators(info.absoluteFilePath());
    }
    // applicationDirPath needs a live application object; without one the search ends with the
    // relative places.
    if (QCoreApplication::instance() == nullptr)
        return {};
    const QDir programFolder(QCoreApplication::applicationDirPath());
    for (const QString &name : {QStringLiteral("travik_brightmoor_gym.sqlite"), QStringLiteral("travik.db")}) {
        const QFileInfo info(programFolder, name);
        if (info.isFile())
            return QDir::toNativeSeparators(info.absoluteFilePath());
    }
    return {};
}

} // namespace

void seedFromLegacyFile(const QString &target)
{
    const QString source = findLegacyFile();
    if (source.isEmpty())
        return;
    try {
        const QString folder = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(folder))
            throw DatabaseError(QStringLiteral("cannot create the folder ") + QDir::toNativeSeparators(folder));
        // QFile::copy refuses to overwrite, so an existing target has to go first.
        if (QFileInfo::exists(target) && !QFile::remove(target))
            throw DatabaseError(QStringLiteral("cannot replace ") + target);
        QFile file(source);
        if (!file.copy(target))
            throw DatabaseError(file.errorString());
        // A copy of a read-only file stays read-only; the live file must be writable.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        qCDebug(lcTravik).noquote() << QStringLiteral("Successfully copied database from ") + source +
                                           QStringLiteral(" to ") + target;
    } catch (const DatabaseError &error) {
        qCDebug(lcTravik).noquote() << QStringLiteral("Error seeding database from ") + source + QStringLiteral(": ") +
                                           error.message();
    }
}

// On Linux with only HOME=/home/u set, this gives /home/u/.local/share/Travik/travik.db. The
// folder may not exist yet.
QString defaultPath()
{
    const QChar separator = QDir::separator();
    return QDir::toNativeSeparators(baseFolder()) + separator + QStringLiteral("Travik") + separator +
           QStringLiteral("travik.db");
}

} // namespace DatabaseFile

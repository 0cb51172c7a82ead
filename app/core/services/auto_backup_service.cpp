/*
 * Copies the database file into a chosen folder whenever the configured number of hours has passed
 * since the last copy, and prunes the oldest copies. start() arms one early check and a repeating
 * timer, and both lead to checkAndRunBackup(), which consults the settings and hands over to
 * runBackupToPath(). The stored time of the last run is the state that decides whether a check
 * does any work. Timers belong to the application object, so start() needs one to exist.
 */
#include "core/services/auto_backup_service.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/database/database_error.h"
#include "core/database/database_helper.h"
#include "core/database/settings.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "core/utils/guard.h"
#include "core/utils/log.h"

namespace {

// Prefix and suffix both name new copies and pick out the ones cleanup may delete. After a change
// here, copies under the former name are neither counted nor removed.
const QString kPrefix = QStringLiteral("travik_autobackup_");
const QString kSuffix = QStringLiteral(".sqlite");
constexpr qint64 kMsecsPerHour = 3'600'000;

void log(const QString &line)
{
    qCDebug(lcTravik).noquote() << line;
}

QString joined(const QString &folder, const QString &name)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Copies source to target through a temporary name beside it, so a failed
// copy never leaves a partial file under the backup's name. The rename
// replaces an existing target in one step.
void copyReplacing(const QString &source, const QString &target)
{
    const QString partial = target + QStringLiteral(".part");
    // QFile::copy refuses to overwrite, so a partial file left by an interrupted run would block
    // every later copy to the same name.
    if (QFileInfo(partial).isFile())
        QFile::remove(partial);
    QFile file(source);
    if (!file.copy(partial))
        throw TravikError(QStringLiteral("Cannot copy %1 to %2: %3").arg(source, partial, file.errorString()));
    std::error_code error;
    // QFile::rename would refuse an existing target, hence the standard library call, which needs
    // its own path type.
    std::filesystem::rename(fsPath(partial), fsPath(target), error);
    if (error) {
        QFile::remove(partial);
        throw TravikError(QStringLiteral("Cannot write %1: %2").arg(target, QString::fromLocal8Bit(error.message())));
    }
}

} // namespace

AutoBackupService &AutoBackupService::instance()
{
    static AutoBackupService service;
    return service;
}

// Takes effect at the next start(); a timer already running keeps its period.
void AutoBackupService::setIntervals(std::chrono::milliseconds firstCheck, std::chrono::milliseconds period)
{
    m_firstCheck = firstCheck;
    m_period = period;
}

void AutoBackupService::start()
{
    // A repeated start() replaces the repeating timer instead of adding a second one.
    stop();
    QCoreApplication *const app = QCoreApplication::instance();
    if (app == nullptr)
        return; // no event loop to run timers on
    QTimer::singleShot(m_firstCheck, app, [] { instance().checkAndRunBackup(); });
    m_timer = new QTimer(app);
    QObject::connect(m_timer, &QTimer::timeout, app, [] { instance().checkAndRunBackup(); });
    m_timer->start(m_period);
}

void AutoBackupService::stop()
{
    if (m_timer) {
        m_timer->stop();
        // Deferred deletion allows stop() to be called from within the timer's own timeout.
        m_timer->deleteLater();
    }
    m_timer.clear();
}

bool AutoBackupService::isRunning() const
{
    return m_timer && m_timer->isActive();
}

QString AutoBackupService::backupFileName(const QDateTime &moment)
{
    // Dashes stand in for colons, which Windows forbids in file names: 09:05:00 becomes 09-05-00.
    // The fixed width, largest unit first, makes name order equal time order, which
    // cleanupOldBackups() relies on.
    return kPrefix + moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss")) + kSuffix;
}

QString AutoBackupService::lastRunText(const QDateTime &moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

void AutoBackupService::checkAndRunBackup()
{
    // Counted before any condition, so checks that skip or fail count too.
    ++m_checksRun;
    Guard::guarded(QStringLiteral("Auto-backup check failed: "), [this] {
        if (!Settings::autoBackupEnabled.read())
            return;
        const QString folder = Settings::autoBackupPath.read();
        if (folder.isEmpty())
            return;
        const int hours = Settings::autoBackupIntervalHours.read();
        if (const std::optional<QString> lastRun = Settings::autoBackupLastRun.stored()) {
            // A last run that is absent or unreadable does not hold the backup back. With an
            // interval of 24, a run 23 hours 59 minutes ago truncates to 23 and waits.
            if (const std::optional<QDateTime> last = DateHelper::parseDateTime(*lastRun)) {
                // Truncated toward zero: a last run in the future waits until the clock passes it.
                if (last->msecsTo(Clock::now()) / kMsecsPerHour < hours)
                    return;
            }
        }
        runBackupToPath(folder);
    });
}

// A missing folder or source is only logged, while a failed copy throws. Either way the last-run
// time stays as it was, so the next check tries again.
void AutoBackupService::runBackupToPath(const QString &folder)
{
    if (!QFileInfo(folder).isDir()) {
        log(QStringLiteral("Auto-backup target directory does not exist: ") + folder);
        return;
    }
    const QString source = DatabaseHelper::getDbPath();
    if (!QFileInfo::exists(source)) {
        log(QStringLiteral("Auto-backup source database file not found at ") + source);
        return;
    }
    const QDateTime moment = Clock::now();
    const QString target = joined(folder, backupFileName(moment));
    copyReplacing(source, target);
    log(QStringLiteral("Auto-backup completed successfully to ") + target);
    // Written only once the copy is in place, with the same moment that named the file.
    Settings::autoBackupLastRun.write(lastRunText(moment));
    cleanupOldBackups(folder);
}

void AutoBackupService::cleanupOldBackups(const QString &folder)
{
    // Guarded on its own, so a copy that cannot be deleted does not turn the finished backup into
    // a failure.
    Guard::guarded(QStringLiteral("Failed to clean up old backups: "), [&folder] {
        QStringList names;
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo &entry : entries) {
            const QString name = entry.fileName();
            // Names ending in ".part" fail the suffix test, so partial files are not counted as
            // backups.
            if (name.startsWith(kPrefix) && name.endsWith(kSuffix))
                names.append(name);
        }
        if (names.size() <= kKeptBackups)
            return;
        // The stamp in the name sorts oldest first.
        std::sort(names.begin(), names.end());
        // With three names more than kKeptBackups, the first three go. A failed deletion ends the
        // loop, and the surplus is tried again after the next backup.
        for (qsizetype i = 0; i < names.size() - kKeptBackups; ++i) {
            const QString path = joined(folder, names.at(i));
            QFile file(path);
            if (!file.remove())
                throw TravikError(QStringLiteral("Cannot delete %1: %2").arg(path, file.errorString()));
            log(QStringLiteral("Deleted old auto-backup: ") + path);
        }
    });
}

#include "backup/auto_backup_service.h"

#include <algorithm>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "utils/database_error.h"
#include "database/database_helper.h"
#include "database/settings.h"
#include "database/sqlite_snapshot.h"
#include "utils/clock.h"
#include "utils/formatters.h"
#include "utils/guard.h"
#include "utils/log.h"

namespace {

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

const QRegularExpression &backupNamePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^travik_autobackup_\\d{4}-\\d{2}-\\d{2}T\\d{2}-\\d{2}-\\d{2}\\.sqlite$"));
    return pattern;
}

} // namespace

AutoBackupService &AutoBackupService::instance()
{
    static AutoBackupService service;
    return service;
}

void AutoBackupService::setIntervals(std::chrono::milliseconds firstCheck, std::chrono::milliseconds period)
{
    m_firstCheck = firstCheck;
    m_period = period;
}

void AutoBackupService::start()
{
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
    return kPrefix + moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss")) + kSuffix;
}

QString AutoBackupService::lastRunText(const QDateTime &moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

bool AutoBackupService::isBackupFileName(const QString &name)
{
    return backupNamePattern().match(name).hasMatch();
}

AutoBackupService::Outcome AutoBackupService::checkAndRunBackup()
{
    ++m_checksRun;
    Outcome outcome;
    Guard::guarded(
        QStringLiteral("Auto-backup check failed: "),
        [this, &outcome] {
            const std::optional<QString> folder = dueFolder();
            if (!folder)
                return;
            outcome.kind = Outcome::Kind::Failed;
            if (const std::optional<QString> made = runBackupToPath(*folder)) {
                outcome.kind = Outcome::Kind::Made;
                outcome.path = *made;
            } else {
                outcome.error = QStringLiteral("No backup was made in ") + *folder;
            }
        },
        [&outcome](const QString &error) {
            outcome.kind = Outcome::Kind::Failed;
            outcome.error = error;
        });
    return outcome;
}

std::optional<QString> AutoBackupService::dueFolder() const
{
    if (!Settings::autoBackupEnabled.read())
        return std::nullopt;
    const QString folder = Settings::autoBackupPath.read();
    if (folder.isEmpty())
        return std::nullopt;
    const int hours = Settings::autoBackupIntervalHours.read();
    if (const std::optional<QString> lastRun = Settings::autoBackupLastRun.stored()) {
        if (const std::optional<QDateTime> last = DateHelper::parseDateTime(*lastRun)) {
            // Truncated toward zero: a last run in the future waits until the clock passes it.
            if (last->msecsTo(Clock::now()) / kMsecsPerHour < hours)
                return std::nullopt;
        }
    }
    return folder;
}

std::optional<AutoBackupService::WrittenBackup>
AutoBackupService::writeBackupFile(const QString &folder, const std::function<void(qint64, qint64)> &progress)
{
    if (!QFileInfo(folder).isDir()) {
        log(QStringLiteral("Auto-backup target directory does not exist: ") + folder);
        return std::nullopt;
    }
    const QString source = DatabaseHelper::getDbPath();
    if (!QFileInfo::exists(source)) {
        log(QStringLiteral("Auto-backup source database file not found at ") + source);
        return std::nullopt;
    }
    SqliteSnapshot::removeStaleParts(folder, backupNamePattern());
    WrittenBackup backup{folder, {}, {}, Clock::now()};
    backup.name = backupFileName(backup.moment);
    backup.path = joined(folder, backup.name);
    SqliteSnapshot::write(source, backup.path, progress);
    log(QStringLiteral("Auto-backup completed successfully to ") + backup.path);
    return backup;
}

void AutoBackupService::recordBackup(const WrittenBackup &backup)
{
    // The copy is made: the old ones are sorted out even when the time of
    // this one cannot be recorded, and that failure is still reported.
    std::optional<QString> lastRunError;
    Guard::guarded(
        QStringLiteral("Auto-backup could not record its time: "),
        [&backup] { Settings::autoBackupLastRun.write(lastRunText(backup.moment)); },
        [&lastRunError](const QString &error) { lastRunError = error; });
    cleanupOldBackups(backup.folder, backup.name);
    if (lastRunError)
        throw TravikError(*lastRunError);
}

std::optional<QString> AutoBackupService::runBackupToPath(const QString &folder)
{
    const std::optional<WrittenBackup> backup = writeBackupFile(folder);
    if (!backup)
        return std::nullopt;
    recordBackup(*backup);
    return backup->path;
}

void AutoBackupService::cleanupOldBackups(const QString &folder, const QString &keep)
{
    Guard::guarded(QStringLiteral("Failed to clean up old backups: "), [&folder, &keep] {
        QStringList names;
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo &entry : entries) {
            const QString name = entry.fileName();
            if (name != keep && isBackupFileName(name))
                names.append(name);
        }
        // The kept one counts among the newest, wherever its stamp sorts.
        const qsizetype room = keep.isEmpty() ? kKeptBackups : kKeptBackups - 1;
        if (names.size() <= room)
            return;
        // The stamp in the name sorts oldest first.
        std::sort(names.begin(), names.end());
        for (qsizetype i = 0; i < names.size() - room; ++i) {
            const QString path = joined(folder, names.at(i));
            QFile file(path);
            if (!file.remove())
                throw TravikError(QStringLiteral("Cannot delete %1: %2").arg(path, file.errorString()));
            log(QStringLiteral("Deleted old auto-backup: ") + path);
        }
    });
}

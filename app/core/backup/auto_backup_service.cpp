/*
 * Decides when an automatic database backup is due, writes it, and records the result. Each backup
 * goes through dueFolder, then writeBackupFile, then recordBackup; a direct call runs all three on
 * the caller's thread, while a timer check moves only the writing to the thread pool and posts the
 * recording back to the application's thread. The settings carry the state between runs: the times
 * recorded after a good or damaged copy are what dueFolder reads next time. File names matter as
 * well, since retention and the search for a last good copy recognise and order backups by name
 * alone.
 */
#include "backup/auto_backup_service.h"

#include <algorithm>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QThreadPool>

#include "activity/activity_log.h"
#include "database/database_helper.h"
#include "database/settings.h"
#include "database/sqlite_snapshot.h"
#include "utils/clock.h"
#include "utils/database_error.h"
#include "utils/formatters.h"
#include "utils/guard.h"
#include "utils/log.h"

namespace {

const QString kPrefix = QStringLiteral("travik_autobackup_");
const QString kSuffix = QStringLiteral(".sqlite");
const QString kDamagedSuffix = QStringLiteral(".damaged.sqlite");
constexpr qint64 kMsecsPerHour = 3'600'000;

void log(const QString &line)
{
    qCDebug(lcTravik).noquote() << line;
}

QString joined(const QString &folder, const QString &name)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

QString lastGoodSentence(const QString &lastGood)
{
    if (lastGood.isEmpty())
        return QStringLiteral("No good backup has been made yet.");
    return QStringLiteral("The last good backup is %1.").arg(QDir::toNativeSeparators(lastGood));
}

// Must change together with kPrefix, kSuffix and the stamp format in backupFileName. The anchors
// keep other files in the user's folder out of the clean-up, and a damaged copy does not match
// because ".sqlite" has to follow the seconds directly.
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

// Only stores the values; timers already scheduled keep their old times until start is called
// again.
void AutoBackupService::setIntervals(std::chrono::milliseconds firstCheck, std::chrono::milliseconds period)
{
    m_firstCheck = firstCheck;
    m_period = period;
}

void AutoBackupService::start()
{
    // Without this, a second start would leave two periodic timers running.
    stop();
    QCoreApplication *const app = QCoreApplication::instance();
    if (app == nullptr)
        return; // no event loop to run timers on
    QTimer::singleShot(m_firstCheck, app, [] { instance().checkInBackground(); });
    m_timer = new QTimer(app);
    QObject::connect(m_timer, &QTimer::timeout, app, [] { instance().checkInBackground(); });
    m_timer->start(m_period);
}

void AutoBackupService::stop()
{
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
    }
    // deleteLater leaves the timer alive until the event loop gets to it, so the pointer would not
    // become null by itself yet.
    m_timer.clear();
}

bool AutoBackupService::isRunning() const
{
    return m_timer && m_timer->isActive();
}

// Fields of fixed width, largest unit first, make the order of names the order of local times.
// Hyphens stand in for colons, which Windows does not allow in file names.
QString AutoBackupService::backupFileName(const QDateTime &moment)
{
    return kPrefix + moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss")) + kSuffix;
}

QString AutoBackupService::damagedFileName(const QDateTime &moment)
{
    QString name = backupFileName(moment);
    // Swaps the ending rather than adding to it: "...T09-30-00.sqlite" becomes
    // "...T09-30-00.damaged.sqlite".
    name.chop(kSuffix.size());
    return name + kDamagedSuffix;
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
            // From here on a copy is due, so any way out without a path counts as a failure.
            outcome.kind = Outcome::Kind::Failed;
            if (const std::optional<QString> made = runBackupToPath(*folder)) {
                outcome.kind = Outcome::Kind::Made;
                outcome.path = *made;
            } else {
                // writeBackupFile returned nothing instead of throwing; the exact cause is only in
                // the log.
                outcome.error = QStringLiteral("No backup was made in ") + *folder;
            }
        },
        [&outcome](const QString &error) {
            outcome.kind = Outcome::Kind::Failed;
            outcome.error = error;
        });
    return outcome;
}

void AutoBackupService::checkInBackground()
{
    // The flag is read and changed only on the application's thread, so it needs no lock. A check
    // skipped here is not counted.
    if (m_copying)
        return;
    const QString logPrefix = QStringLiteral("Auto-backup check failed: ");
    std::optional<QString> folder;
    // If reading the settings fails, the error is logged and folder stays empty, so the check ends
    // as if nothing were due.
    Guard::guarded(logPrefix, [this, &folder] { folder = dueFolder(); });
    if (!folder) {
        ++m_checksRun;
        return;
    }
    m_copying = true;
    // The folder is captured by value because this function returns before the worker is done with
    // it.
    QThreadPool::globalInstance()->start([logPrefix, folder = *folder] {
        std::optional<WrittenBackup> written;
        Guard::guarded(logPrefix, [&written, &folder] { written = writeBackupFile(folder); });
        // Settings and old copies belong to the GUI thread's connection.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [logPrefix, written] {
                AutoBackupService &self = instance();
                // Empty when the copy threw or could not start; the lines after it must run all
                // the same.
                if (written)
                    Guard::guarded(logPrefix, [&self, &written] { self.recordBackup(*written); });
                // recordBackup throws for a damaged copy, and its guard lets control still get
                // here. If the flag stayed set, every later timer check would be skipped.
                self.m_copying = false;
                ++self.m_checksRun;
            },
            Qt::QueuedConnection);
    });
}

std::optional<QString> AutoBackupService::dueFolder() const
{
    if (!Settings::autoBackupEnabled.read())
        return std::nullopt;
    const QString folder = Settings::autoBackupPath.read();
    if (folder.isEmpty())
        return std::nullopt;
    const int hours = Settings::autoBackupIntervalHours.read();
    // A damaged copy keeps the interval too: a copy every check would fill
    // the drive with copies of the same damage.
    for (const Settings::Text &setting : {Settings::autoBackupLastRun, Settings::autoBackupDamagedAt}) {
        // Either time can hold the backup back. One that is missing or cannot be parsed does not,
        // so a first run is due at once.
        if (const std::optional<QString> lastRun = setting.stored()) {
            if (const std::optional<QDateTime> last = DateHelper::parseDateTime(*lastRun)) {
                // Truncated toward zero: a last run in the future waits until the clock passes it.
                if (last->msecsTo(Clock::now()) / kMsecsPerHour < hours)
                    return std::nullopt;
            }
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
    // The moment is taken once, before copying, so the file name, the damaged name and the
    // recorded time all agree, however long the copy takes.
    WrittenBackup backup{folder, {}, {}, Clock::now()};
    backup.name = backupFileName(backup.moment);
    backup.path = joined(folder, backup.name);
    const QString damagedName = damagedFileName(backup.moment);
    // False means the copy was written but failed its check and now lies under the damaged name,
    // so name and path must follow it.
    if (!SqliteSnapshot::writeVerified(source, backup.path, joined(folder, damagedName), progress)) {
        backup.name = damagedName;
        backup.path = joined(folder, damagedName);
        backup.damaged = true;
        log(QStringLiteral("Auto-backup copy failed its integrity check, kept as ") + backup.path);
        return backup;
    }
    log(QStringLiteral("Auto-backup completed successfully to ") + backup.path);
    return backup;
}

void AutoBackupService::recordBackup(const WrittenBackup &backup)
{
    // Does not return, so a damaged copy never leads to the deletion of older good ones.
    if (backup.damaged)
        recordDamaged(backup);
    // The copy is made: the old ones are sorted out even when the time of
    // this one cannot be recorded, and that failure is still reported.
    std::optional<QString> lastRunError;
    Guard::guarded(
        QStringLiteral("Auto-backup could not record its time: "),
        [&backup] {
            // One transaction, so the last run, the last good path, the cleared damage mark and
            // the log entry are saved together or not at all.
            DatabaseHelper::instance().transaction([&backup] {
                Settings::autoBackupLastRun.write(lastRunText(backup.moment));
                Settings::autoBackupLastGoodCopy.write(backup.path);
                if (!Settings::autoBackupDamagedAt.read().isEmpty())
                    Settings::autoBackupDamagedAt.write({});
                ActivityLog::append(QLatin1String(ActivityLog::Action::Backup), std::nullopt, std::nullopt,
                                    QStringLiteral("Backup saved as ") + backup.path);
            });
        },
        [&lastRunError](const QString &error) { lastRunError = error; });
    cleanupOldBackups(backup.folder, backup.name);
    if (lastRunError)
        throw TravikError(*lastRunError);
}

void AutoBackupService::recordDamaged(const WrittenBackup &backup)
{
    // Recorded where the database may be damaged: a failure here is logged,
    // and the copy's failure is reported all the same.
    QString lastGood;
    Guard::guarded(QStringLiteral("Auto-backup could not record a damaged copy: "), [&backup, &lastGood] {
        // Besides marking the damage, this time starts a new waiting interval in dueFolder. The
        // last run stays that of the last good copy.
        Settings::autoBackupDamagedAt.write(lastRunText(backup.moment));
        lastGood = Settings::autoBackupLastGoodCopy.read();
        // The recorded file may have been deleted or moved since, and the message should not point
        // to a missing copy.
        if (lastGood.isEmpty() || !QFileInfo::exists(lastGood)) {
            // Copies made before good ones were recorded: the newest by its stamp.
            QStringList names = QDir(backup.folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            // Also drops the damaged copy just written, which must not be offered as the last good
            // one.
            names.removeIf([](const QString &name) { return !isBackupFileName(name); });
            lastGood = names.isEmpty() ? QString() : joined(backup.folder, names.last());
            Settings::autoBackupLastGoodCopy.write(lastGood);
        }
    });
    throw TravikError(QStringLiteral("The new backup failed its integrity check, so the database itself may be "
                                     "damaged. The copy is kept as %1. %2")
                          .arg(backup.path, lastGoodSentence(lastGood)));
}

// Depends on the settings alone: the mark set by recordDamaged stays until recordBackup records a
// good copy.
std::optional<QString> AutoBackupService::attentionText()
{
    if (Settings::autoBackupDamagedAt.read().trimmed().isEmpty())
        return std::nullopt;
    return QStringLiteral("\u26A0\uFE0F The database needs attention: its latest automatic backup failed the "
                          "integrity check. %1")
        .arg(lastGoodSentence(Settings::autoBackupLastGoodCopy.read()));
}

// A returned path is always that of a good copy, since recordBackup throws for a damaged one.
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
            // The kept copy is left out here and allowed for in room below. Its stamp may sort
            // before older ones when the local clock has gone back, and sorting it with the rest
            // could delete it.
            if (name != keep && isBackupFileName(name))
                names.append(name);
        }
        // The kept one counts among the newest, wherever its stamp sorts.
        const qsizetype room = keep.isEmpty() ? kKeptBackups : kKeptBackups - 1;
        if (names.size() <= room)
            return;
        // The stamp in the name sorts oldest first.
        std::sort(names.begin(), names.end());
        // With a kept copy and 16 others, room is 14, so the two oldest go and 15 files remain.
        for (qsizetype i = 0; i < names.size() - room; ++i) {
            const QString path = joined(folder, names.at(i));
            QFile file(path);
            // The first file that cannot be deleted ends the clean-up; the guard logs it and the
            // rest wait for the next run.
            if (!file.remove())
                throw TravikError(QStringLiteral("Cannot delete %1: %2").arg(path, file.errorString()));
            log(QStringLiteral("Deleted old auto-backup: ") + path);
        }
    });
}

#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

// Copies the live database into the user's backup folder on a schedule, as
// consistent snapshots taken through SQLite, and keeps the newest
// kKeptBackups copies there. Only a copy that passes integrity_check counts;
// one that fails is kept under damagedFileName, never deleted here, and the
// database is marked as needing attention until a good copy is made.
class AutoBackupService final
{
public:
    static constexpr int kKeptBackups = 15;
    static constexpr std::chrono::milliseconds kFirstCheckDelay{10'000};
    static constexpr std::chrono::milliseconds kCheckPeriod{600'000};

    static AutoBackupService &instance();

    // Cancels a running periodic timer, schedules one check after the first
    // delay and a periodic check every period. Returns at once. A timer's
    // check makes its copy on a worker thread (the check of a large file
    // takes seconds) and records it on the GUI thread.
    void start();
    // Cancels the periodic timer. A pending first check still runs.
    void stop();
    bool isRunning() const;

    struct Outcome
    {
        enum class Kind {
            NotDue, // switched off, no folder, or the interval has not passed
            Made,
            Failed, // a copy was due and none was made
        };
        Kind kind = Kind::NotDue;
        QString path;  // Made: the new backup
        QString error; // Failed: why
    };

    // Decides from the settings whether a copy is due and makes it; never
    // throws, failures go to the debug log and into the outcome.
    Outcome checkAndRunBackup();
    // The folder a copy is due for now by the settings (on, a folder chosen,
    // the interval passed), or nullopt; throws DatabaseError. For a screen
    // that makes the due copy on a worker thread (writeBackupFile).
    std::optional<QString> dueFolder() const;
    // Copies the database into folder now, whatever the settings say, and
    // returns the new file's path. A missing folder or database file is
    // logged and gives no path; a failed copy or settings write throws
    // TravikError or DatabaseError (the old copies are sorted out first).
    std::optional<QString> runBackupToPath(const QString &folder);
    // A backup in two halves, for a screen that copies a large database on a
    // worker thread: writeBackupFile touches no shared connection and may run
    // on any thread; recordBackup runs on the GUI thread afterwards.
    struct WrittenBackup
    {
        QString folder;
        QString name;
        QString path;
        QDateTime moment;
        // Failed its check: name and path are the damaged copy's.
        bool damaged = false;
    };
    // Missing folder or database file: logged, no file. A copy that fails its
    // check is still a written backup, marked damaged.
    static std::optional<WrittenBackup> writeBackupFile(const QString &folder,
                                                        const std::function<void(qint64, qint64)> &progress = {});
    // Records the time and sorts out the old copies; throws when the time
    // cannot be recorded (after the sorting). A damaged copy is recorded as
    // such, sorts nothing out and throws TravikError saying what happened.
    void recordBackup(const WrittenBackup &backup);

    // What a window start tells the user while the last copy failed its
    // check (where the last good copy is), or nullopt; throws DatabaseError.
    static std::optional<QString> attentionText();

    // Removes all but the newest kKeptBackups automatic backups of folder,
    // never the one named keep; touches only files named exactly as
    // backupFileName names them. Failures go to the debug log.
    void cleanupOldBackups(const QString &folder, const QString &keep = {});

    // Tests shorten the timers.
    void setIntervals(std::chrono::milliseconds firstCheck, std::chrono::milliseconds period);
    std::chrono::milliseconds firstCheckDelay() const { return m_firstCheck; }
    std::chrono::milliseconds period() const { return m_period; }
    // How many checks ran since the process started, by a timer or a direct call.
    int checksRun() const { return m_checksRun; }

    // "travik_autobackup_" + the local time with "-" for ":" + ".sqlite".
    static QString backupFileName(const QDateTime &moment);
    // True for exactly the names backupFileName makes.
    static bool isBackupFileName(const QString &name);
    // backupFileName with ".damaged.sqlite" for ".sqlite": a name retention
    // never matches.
    static QString damagedFileName(const QDateTime &moment);
    // ISO-8601 local time with "T" and milliseconds, no zone.
    static QString lastRunText(const QDateTime &moment);

private:
    AutoBackupService() = default;
    [[noreturn]] static void recordDamaged(const WrittenBackup &backup);
    // A timer's check; counted once its copy is recorded.
    void checkInBackground();
    Q_DISABLE_COPY_MOVE(AutoBackupService)

    std::chrono::milliseconds m_firstCheck = kFirstCheckDelay;
    std::chrono::milliseconds m_period = kCheckPeriod;
    // Owned by the application object, so it goes with the event loop it needs.
    QPointer<QTimer> m_timer;
    int m_checksRun = 0;
    // A timer's copy is being made: the checks meanwhile are skipped.
    bool m_copying = false;
};

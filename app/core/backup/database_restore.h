#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

// Puts the data of a chosen Travik database in place of the live data,
// through SQLite's own locking: the chosen file is checked (and upgraded)
// on a private copy, the current data is kept as a snapshot beside the
// database, and the rows are swapped in one transaction, so that either the
// whole backup is live or nothing changed. The file is never replaced or
// renamed under an open connection.
namespace DatabaseRestore {

// How many of the copies taken before a restore are kept.
constexpr int kKeptSafetyCopies = 3;

// What the restore is doing, in words for the user, and how far the whole
// restore got (done of total). Called on the thread the restore runs on.
using Progress = std::function<void(const QString &stage, qint64 done, qint64 total)>;

// Bytes that may still be written in a folder.
using FreeSpace = std::function<qint64(const QString &folder)>;
// Replaces the drive's own answer, for tests; an empty function restores it.
void setFreeSpace(FreeSpace freeSpace);

// A checked and upgraded private copy of the chosen file, beside the live
// database under a name of its own; removed with its journals when it goes.
class PreparedRestore final
{
public:
    PreparedRestore(const QString &chosen, const QString &livePath);
    ~PreparedRestore();
    Q_DISABLE_COPY_MOVE(PreparedRestore)

    const QString &chosen() const { return m_chosen; }
    const QString &livePath() const { return m_livePath; }
    const QString &stagedPath() const { return m_stagedPath; }

private:
    QString m_chosen;
    QString m_livePath;
    QString m_stagedPath;
};

// Every check and the upgrade, on connections of its own, so it may run on
// a worker thread. Throws TravikError with a message fit to show; nothing
// live is touched.
std::unique_ptr<PreparedRestore> prepare(const QString &chosen, const QString &livePath, const Progress &progress = {});

// The swap in one transaction, keeping a snapshot of the replaced data, on a
// connection of its own, so it may run on a worker thread (nothing else may
// use the database meanwhile). This computer's automatic-backup settings
// (switch, folder, frequency, last run, damage markers) stay as they were,
// whatever the backup holds. Returns the snapshot's path. Throws
// TravikError; the live data is then unchanged.
QString swap(const PreparedRestore &prepared, const Progress &progress = {});

// After a swap, on the GUI thread: sorts out the old snapshots and reopens
// the live connection over the restored data.
void finish(const PreparedRestore &prepared, const QString &safetyCopy);

// swap and finish, on the GUI thread.
void apply(const PreparedRestore &prepared);

// prepare and apply in one go.
void restoreFrom(const QString &chosen, const QString &livePath);

// "travik_before_restore_" + the local time with "-" for ":" + ".db".
QString safetyCopyName(const QDateTime &moment);

// Removes what restores killed half-way left in the data folder (working
// copies, their journals, half-written snapshots) once untouched for ten
// minutes, and keeps only the newest safety copies. Run at start and before
// each backup or restore; never throws.
void removeStaleLeftovers(const QString &dataFolder);

} // namespace DatabaseRestore

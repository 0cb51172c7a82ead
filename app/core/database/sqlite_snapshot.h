#pragma once

#include <QRegularExpression>
#include <QString>

#include <functional>

// Copies of a SQLite database made through SQLite itself, never by copying
// the bytes of a file that another connection may be writing: a copy holds
// exactly the committed data, in rollback and in WAL mode alike.
namespace SqliteSnapshot {

// Pages copied so far, of all pages.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Writes a consistent copy of the database at source to target through
// SQLite's online backup: into a uniquely named ".part" file beside target,
// synced to disk and checked, then renamed over target in one step. Waits
// up to 2 s for a writer that holds the file. Throws TravikError naming what
// failed; target is then left as it was and no ".part" file stays. Uses
// connections of its own, so it may run on any thread.
void write(const QString &source, const QString &target, const Progress &progress = {});

// As write, but the copy must pass PRAGMA integrity_check, which also holds
// every index against its table (quick_check does not). A copy that fails is
// not deleted: it is renamed to damagedTarget for the user to examine and
// false is returned; target is left as it was. Other failures throw as write.
bool writeVerified(const QString &source, const QString &target, const QString &damagedTarget,
                   const Progress &progress = {});

// True when PRAGMA quick_check on a connection of its own answers "ok".
bool passesQuickCheck(const QString &path);
// The same for PRAGMA integrity_check.
bool passesIntegrityCheck(const QString &path);

// The working file for target: target + "." + 12 hex digits + ".part".
QString partPathFor(const QString &target);

// Deletes the ".part" files that runs killed half-way left in folder, with
// the journals SQLite kept beside them: those named as partPathFor names them
// for a file name matching finalName (a whole-name pattern), and untouched
// for ten minutes, so that a copy another process is still writing is left
// alone.
void removeStaleParts(const QString &folder, const QRegularExpression &finalName);

// Deletes the files in folder whose whole name matches name and that are
// untouched for ten minutes.
void removeStaleFiles(const QString &folder, const QRegularExpression &name);

// Renames from over to in one step, replacing to. Throws TravikError.
void replaceFile(const QString &from, const QString &to);

} // namespace SqliteSnapshot

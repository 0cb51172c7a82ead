#pragma once

#include <QDateTime>
#include <QString>

// Puts the data of a chosen Travik database in place of the live data,
// through SQLite's own locking: the chosen file is checked (and upgraded)
// on a private copy, the current data is kept as a snapshot beside the
// database, and the rows are swapped in one transaction on the live
// connection, so that either the whole backup is live or nothing changed.
// The live connection stays open throughout.
namespace DatabaseRestore {

// How many of the copies taken before a restore are kept.
constexpr int kKeptSafetyCopies = 3;

// Throws TravikError with a message fit to show; the live data is then
// unchanged.
void restoreFrom(const QString &chosen, const QString &livePath);

// "travik_before_restore_" + the local time with "-" for ":" + ".db".
QString safetyCopyName(const QDateTime &moment);

} // namespace DatabaseRestore

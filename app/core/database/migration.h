#pragma once

#include <QString>

class QSqlDatabase;

// Brings a database file's schema to this program's version, on any open
// connection: the live database on every opening, and a backup being
// restored before it replaces the live data.
namespace Migration {

// PRAGMA user_version.
int userVersion(const QSqlDatabase &db);

// "This database was made by a newer version of Travik (version N)."
QString newerVersionMessage(int version);

// Creates a new file's schema (version 0), upgrades versions 1 and 2, and stamps
// the current version, in one transaction. A version 0 file that already
// holds the tables is adopted (missing columns added) instead of created.
// Throws DatabaseError for a version above the current one, before writing.
void migrate(const QSqlDatabase &db);

// The repair statements run on every opening. Takes no write lock when
// there is nothing to repair.
void repair(const QSqlDatabase &db);

// Runs one statement with bound values on db; throws DatabaseError.
void run(const QSqlDatabase &db, const QString &sql);

} // namespace Migration

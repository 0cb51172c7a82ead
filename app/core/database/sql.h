#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class QSqlError;

// Running one statement on a given connection, for the data store's own
// code (everything else goes through DatabaseHelper).
namespace Sql {

// SQLite's own words when it gave any, else Qt's.
QString errorText(const QSqlError &error);

// Prepares sql forward-only, binds arguments in order and runs it; throws
// DatabaseError with the error's text.
QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &arguments = {});

// One statement prepared once and run many times with new values, for a
// batch: SQLite parses it once instead of once a row.
class Prepared final
{
public:
    // Throws DatabaseError when sql does not prepare.
    Prepared(const QSqlDatabase &db, const QString &sql);
    // Binds arguments in order and runs the statement; throws DatabaseError.
    QSqlQuery &run(const QVariantList &arguments);

private:
    QSqlQuery m_query;
};

// For a statement whose failure is expected on files that already have the
// change (an ALTER adding a column that is there).
void execIgnoringFailure(const QSqlDatabase &db, const QString &sql);

// An identifier in double quotes, inner quotes doubled.
QString quoted(const QString &identifier);

// A statement with its values, ready for DatabaseHelper::exec.
struct Statement
{
    QString sql;
    QVariantList arguments;
};

// Writes of a record's column map; the names are the program's own, every
// value is bound. where holds "?" marks for whereArgs.
// INSERT OR REPLACE: a row that collides on a key or a UNIQUE column is replaced.
Statement insertOrReplace(const QString &table, const QVariantMap &values);
Statement update(const QString &table, const QVariantMap &values, const QString &where, const QVariantList &whereArgs);

} // namespace Sql

/*
 * Runs single statements on a connection the caller supplies, and builds the SQL of writes. exec
 * and Prepared turn a failure into a DatabaseError, so their callers test no result.
 * insertOrReplace and update run nothing: they return text and values in matching order.
 */
#include "database/sql.h"

#include <QSqlError>
#include <QStringList>

#include "utils/database_error.h"

namespace Sql {

QString errorText(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &arguments)
{
    QSqlQuery query(db);
    // Set before the statement runs; the rows can then be walked once, with next().
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DatabaseError(errorText(query.lastError()));
    for (const QVariant &argument : arguments)
        query.addBindValue(argument);
    if (!query.exec())
        throw DatabaseError(errorText(query.lastError()));
    return query;
}

Prepared::Prepared(const QSqlDatabase &db, const QString &sql)
    : m_query(db)
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        throw DatabaseError(errorText(m_query.lastError()));
}

QSqlQuery &Prepared::run(const QVariantList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i)
        m_query.bindValue(static_cast<int>(i), arguments.at(i));
    if (!m_query.exec())
        throw DatabaseError(errorText(m_query.lastError()));
    // The reference is to the member: it ends with this object, and the next run discards its
    // rows.
    return m_query;
}

void execIgnoringFailure(const QSqlDatabase &db, const QString &sql)
{
    // Any failure is dropped, not just the expected one, so callers cannot tell whether the change
    // was made.
    QSqlQuery query(db);
    query.exec(sql);
}

QString quoted(const QString &identifier)
{
    QString escaped = identifier;
    // a"b becomes "a""b", which SQLite reads as one name.
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

Statement insertOrReplace(const QString &table, const QVariantMap &values)
{
    QStringList columns;
    QStringList marks;
    Statement statement;
    // Names, marks and values grow in one pass, so the nth mark meets the nth value.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns.append(quoted(it.key()));
        marks.append(QStringLiteral("?"));
        statement.arguments.append(it.value());
    }
    statement.sql = QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                        .arg(quoted(table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    return statement;
}

Statement update(const QString &table, const QVariantMap &values, const QString &where, const QVariantList &whereArgs)
{
    QStringList assignments;
    Statement statement;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        assignments.append(quoted(it.key()) + QStringLiteral(" = ?"));
        statement.arguments.append(it.value());
    }
    // The marks of SET precede those of WHERE, so whereArgs go last: name = ? with "A", then id =
    // ? with 7, binds "A", 7.
    statement.arguments.append(whereArgs);
    statement.sql = QStringLiteral("UPDATE %1 SET %2").arg(quoted(table), assignments.join(QStringLiteral(", ")));
    // An empty where leaves the clause out, and the statement changes every row of the table.
    if (!where.isEmpty())
        statement.sql += QStringLiteral(" WHERE ") + where;
    return statement;
}

} // namespace Sql

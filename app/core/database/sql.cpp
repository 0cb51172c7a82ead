#include "database/sql.h"

#include <QSqlError>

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
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DatabaseError(errorText(query.lastError()));
    for (const QVariant &argument : arguments)
        query.addBindValue(argument);
    if (!query.exec())
        throw DatabaseError(errorText(query.lastError()));
    return query;
}

void execIgnoringFailure(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    query.exec(sql);
}

QString quoted(const QString &identifier)
{
    QString escaped = identifier;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace Sql

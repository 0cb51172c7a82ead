/*
 * Opens one SQLite file under a randomly named connection, so several can coexist, and unregisters
 * it from Qt when the object ends.
 */
#include "database/scoped_connection.h"

#include <QSqlError>
#include <QUuid>

#include "database/sql.h"
#include "utils/database_error.h"

ScopedConnection::ScopedConnection(const QString &path, Mode mode)
    : m_name(QStringLiteral("travik_file_") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000");
    if (mode == Mode::ReadOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    m_db.setConnectOptions(options);
    if (!m_db.open()) {
        const QString error = Sql::errorText(m_db.lastError());
        // The destructor does not run after a throw here, so the name is unregistered now, once
        // m_db has let go of the connection.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DatabaseError(error);
    }
}

ScopedConnection::~ScopedConnection()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

// Let the returned query go before this object, which closes its connection.
QSqlQuery ScopedConnection::exec(const QString &sql, const QVariantList &arguments) const
{
    return Sql::exec(m_db, sql, arguments);
}

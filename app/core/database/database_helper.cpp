/*
 * Picks the SQLite connection a call runs on and counts savepoints for it. Statements go through
 * database(), which prefers the thread's own connection while a ThreadConnection lives there and
 * otherwise uses the shared one, opened on demand. Opening seeds a missing file, refuses a schema
 * that is too new, and migrates and repairs any other before the connection counts as open.
 */
#include "database/database_helper.h"

#include "database/database_file.h"
#include "database/migration.h"
#include "database/settings.h"
#include "database/sql.h"
#include "utils/database_error.h"
#include "utils/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

QString connectionName()
{
    return QString::fromLatin1(DatabaseHelper::kConnectionName);
}

void upgradeAndRepair(const QSqlDatabase &db)
{
    Migration::migrate(db);
    Migration::repair(db);
}

} // namespace

// t_connection points at this object, so it must outlive that use. The depth sits here because
// each SQLite connection has its own stack of savepoints.
struct DatabaseHelper::ThreadConnection::State
{
    QString name;
    int savepointDepth = 0;
};

namespace {
// The calling thread's own connection, when it made one.
thread_local DatabaseHelper::ThreadConnection::State *t_connection = nullptr;
} // namespace

// The UUID keeps the name unique, since Qt's connection names are shared by the whole process.
// m_previous remembers an outer ThreadConnection, so nested ones must end in reverse order, on the
// thread that made them.
DatabaseHelper::ThreadConnection::ThreadConnection(const QString &path)
    : m_state(std::make_unique<State>(
          State{QStringLiteral("travik_thread_") + QUuid::createUuid().toString(QUuid::WithoutBraces), 0}))
    , m_previous(t_connection)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_state->name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        QString error;
        if (!db.open())
            error = Sql::errorText(db.lastError());
        else
            try {
                Sql::exec(db, QStringLiteral("PRAGMA foreign_keys = ON"));
            } catch (const DatabaseError &failure) {
                error = failure.message();
            }
        // A throwing constructor gets no destructor call, so the registration is undone here.
        // Assigning an empty QSqlDatabase drops the handle, which Qt wants gone before
        // removeDatabase.
        if (!error.isEmpty()) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_state->name);
            throw DatabaseError(QStringLiteral("Cannot open the database %1: %2").arg(path, error));
        }
    }
    t_connection = m_state.get();
}

DatabaseHelper::ThreadConnection::~ThreadConnection()
{
    t_connection = m_previous;
    {
        // The block ends the handle's life before removeDatabase; false stops the lookup from
        // reopening the connection.
        QSqlDatabase db = QSqlDatabase::database(m_state->name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_state->name);
}

DatabaseHelper &DatabaseHelper::instance()
{
    static DatabaseHelper helper;
    return helper;
}

QString DatabaseHelper::getDbPath()
{
    return DatabaseFile::defaultPath();
}

bool DatabaseHelper::isOpen() const
{
    return m_open;
}

QSqlDatabase DatabaseHelper::database()
{
    if (t_connection != nullptr)
        return QSqlDatabase::database(t_connection->name, false);
    if (!m_open)
        open();
    return QSqlDatabase::database(connectionName(), false);
}

void DatabaseHelper::open()
{
    const QString path = getDbPath();
    const QFileInfo info(path);
    // Seeding must come before SQLite opens the path: opening creates the file, and the legacy
    // copy would then not be looked for.
    if (!info.exists())
        DatabaseFile::seedFromLegacyFile(path);
    if (info.isDir())
        throw DatabaseError(QStringLiteral("The database path %1 is a folder, not a database file.").arg(path));
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        throw DatabaseError(QStringLiteral("Cannot create the data folder %1.").arg(QDir::toNativeSeparators(folder)));

    if (QSqlDatabase::contains(connectionName()))
        QSqlDatabase::removeDatabase(connectionName());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName());
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        int newerVersion = 0;
        try {
            if (!db.open())
                throw DatabaseError(Sql::errorText(db.lastError()));
            Sql::exec(db, QStringLiteral("PRAGMA foreign_keys = ON"));
            // With kSchemaVersion 3, a file at 4 is only noted here, while 3 or lower is migrated
            // and repaired. The refusal is thrown after the try, so its message does not get the
            // "Cannot open the database" prefix.
            if (const int version = Migration::userVersion(db); version > kSchemaVersion)
                newerVersion = version;
            else
                upgradeAndRepair(db);
        } catch (const DatabaseError &error) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName());
            // A bare "database is locked" does not tell the user which file.
            throw DatabaseError(QStringLiteral("Cannot open the database %1: %2").arg(path, error.message()));
        }
        if (newerVersion > 0) {
            // Refused before any write: this program must not downgrade it.
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName());
            throw DatabaseError(Migration::newerVersionMessage(newerVersion));
        }
    }
    // Reached only on success, so after a failure the next database() call tries the whole opening
    // again.
    m_open = true;
    m_savepointDepth = 0;
}

void DatabaseHelper::closeDatabase()
{
    if (!m_open)
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName());
    m_open = false;
    m_savepointDepth = 0;
}

QSqlQuery DatabaseHelper::exec(const QString &sql, const QVariantList &arguments)
{
    return Sql::exec(database(), sql, arguments);
}

QSqlQuery DatabaseHelper::exec(const Sql::Statement &statement)
{
    return exec(statement.sql, statement.arguments);
}

std::optional<QString> DatabaseHelper::getSetting(const QString &key)
{
    return Settings::get(key);
}

void DatabaseHelper::setSetting(const QString &key, const QString &value)
{
    Settings::set(key, value);
}

QMap<QString, QString> DatabaseHelper::getAllSettings()
{
    return Settings::all();
}

int &DatabaseHelper::savepointDepth()
{
    return t_connection != nullptr ? t_connection->savepointDepth : m_savepointDepth;
}

// Depth 0 gives travik_sp_0, which starts the transaction; a call nested in it gives travik_sp_1.
// Counting up after the statement keeps the depth right when SAVEPOINT throws.
QString DatabaseHelper::beginSavepoint()
{
    const QString name = QStringLiteral("travik_sp_%1").arg(savepointDepth());
    exec(QStringLiteral("SAVEPOINT ") + name);
    ++savepointDepth();
    return name;
}

// Releasing the outermost savepoint commits; an inner one's writes still depend on the outer. If
// RELEASE throws, the depth is not yet lowered, so rollbackSavepoint lowers it just once.
void DatabaseHelper::releaseSavepoint(const QString &name)
{
    exec(QStringLiteral("RELEASE ") + name);
    --savepointDepth();
}

void DatabaseHelper::rollbackSavepoint(const QString &name)
{
    // closeDatabase has already reset the depth, and calling database() here would open the file
    // again.
    if (!m_open && t_connection == nullptr)
        return;
    QSqlDatabase db = database();
    Sql::execIgnoringFailure(db, QStringLiteral("ROLLBACK TO ") + name);
    // ROLLBACK TO undoes the writes but leaves the savepoint on the stack; RELEASE takes it off.
    Sql::execIgnoringFailure(db, QStringLiteral("RELEASE ") + name);
    --savepointDepth();
}

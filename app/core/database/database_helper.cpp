#include "database/database_helper.h"

#include "utils/database_error.h"
#include "database/migration.h"
#include "database/sql.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString connectionName()
{
    return QString::fromLatin1(DatabaseHelper::kConnectionName);
}

// A null QString binds as SQL NULL; settings values are NOT NULL text, where
// "nothing" is the empty text.
QString settingText(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

Rows toRows(QSqlQuery &query)
{
    Rows rows;
    while (query.next()) {
        const QSqlRecord record = query.record();
        Row row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), record.value(i));
        rows.append(row);
    }
    return rows;
}

QString baseFolder()
{
    for (const char *name : {"LOCALAPPDATA", "APPDATA"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
#ifndef Q_OS_WIN
    // Per-user data folder, so the data does not follow the working directory.
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty())
        return xdg;
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home + QDir::separator() + QStringLiteral(".local") + QDir::separator() + QStringLiteral("share");
#endif
    return QStringLiteral(".");
}

QString findLegacyFile()
{
    const QStringList relative{
        QStringLiteral("travik_brightmoor_gym.sqlite"),       QStringLiteral("travik.db"),
        QStringLiteral("../travik_brightmoor_gym.sqlite"),    QStringLiteral("../travik.db"),
        QStringLiteral("../../travik_brightmoor_gym.sqlite"), QStringLiteral("../../travik.db"),
    };
    for (const QString &candidate : relative) {
        const QFileInfo info(QDir::current(), candidate);
        if (info.isFile())
            return QDir::toNativeSeparators(info.absoluteFilePath());
    }
    if (QCoreApplication::instance() == nullptr)
        return {};
    const QDir programFolder(QCoreApplication::applicationDirPath());
    for (const QString &name : {QStringLiteral("travik_brightmoor_gym.sqlite"), QStringLiteral("travik.db")}) {
        const QFileInfo info(programFolder, name);
        if (info.isFile())
            return QDir::toNativeSeparators(info.absoluteFilePath());
    }
    return {};
}

void seedFromLegacyFile(const QString &target)
{
    const QString source = findLegacyFile();
    if (source.isEmpty())
        return;
    try {
        const QString folder = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(folder))
            throw DatabaseError(QStringLiteral("cannot create the folder ") + QDir::toNativeSeparators(folder));
        if (QFileInfo::exists(target) && !QFile::remove(target))
            throw DatabaseError(QStringLiteral("cannot replace ") + target);
        QFile file(source);
        if (!file.copy(target))
            throw DatabaseError(file.errorString());
        // A copy of a read-only file stays read-only; the live file must be writable.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        qCDebug(lcTravik).noquote() << QStringLiteral("Successfully copied database from ") + source +
                                           QStringLiteral(" to ") + target;
    } catch (const DatabaseError &error) {
        qCDebug(lcTravik).noquote() << QStringLiteral("Error seeding database from ") + source + QStringLiteral(": ") +
                                           error.message();
    }
}

void upgradeAndRepair(const QSqlDatabase &db)
{
    Migration::migrate(db);
    Migration::repair(db);
}

} // namespace

DatabaseHelper &DatabaseHelper::instance()
{
    static DatabaseHelper helper;
    return helper;
}

QString DatabaseHelper::getDbPath()
{
    const QChar separator = QDir::separator();
    return QDir::toNativeSeparators(baseFolder()) + separator + QStringLiteral("Travik") + separator +
           QStringLiteral("travik.db");
}

bool DatabaseHelper::isOpen() const
{
    return m_open;
}

QSqlDatabase DatabaseHelper::database()
{
    if (!m_open)
        open();
    return QSqlDatabase::database(connectionName(), false);
}

void DatabaseHelper::open()
{
    const QString path = getDbPath();
    const QFileInfo info(path);
    if (!info.exists())
        seedFromLegacyFile(path);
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

Rows DatabaseHelper::query(const QString &table, const QString &where, const QVariantList &whereArgs,
                           const QString &orderBy, std::optional<int> limit)
{
    QString sql = QStringLiteral("SELECT * FROM ") + Sql::quoted(table);
    QVariantList arguments = whereArgs;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    if (limit) {
        sql += QStringLiteral(" LIMIT ?");
        arguments.append(*limit);
    }
    QSqlQuery q = exec(sql, arguments);
    return toRows(q);
}

Rows DatabaseHelper::rawQuery(const QString &sql, const QVariantList &arguments)
{
    QSqlQuery q = exec(sql, arguments);
    return toRows(q);
}

QList<QSqlRecord> DatabaseHelper::rawQueryRecords(const QString &sql, const QVariantList &arguments)
{
    QSqlQuery q = exec(sql, arguments);
    QList<QSqlRecord> records;
    while (q.next())
        records.append(q.record());
    return records;
}

qint64 DatabaseHelper::insert(const QString &table, const QVariantMap &values)
{
    QStringList columns;
    QStringList marks;
    QVariantList arguments;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns.append(Sql::quoted(it.key()));
        marks.append(QStringLiteral("?"));
        arguments.append(it.value());
    }
    const QString sql =
        QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
            .arg(Sql::quoted(table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    return exec(sql, arguments).lastInsertId().toLongLong();
}

int DatabaseHelper::update(const QString &table, const QVariantMap &values, const QString &where,
                           const QVariantList &whereArgs)
{
    QStringList assignments;
    QVariantList arguments;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        assignments.append(Sql::quoted(it.key()) + QStringLiteral(" = ?"));
        arguments.append(it.value());
    }
    arguments.append(whereArgs);
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(Sql::quoted(table), assignments.join(QStringLiteral(", ")));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return exec(sql, arguments).numRowsAffected();
}

int DatabaseHelper::remove(const QString &table, const QString &where, const QVariantList &whereArgs)
{
    QString sql = QStringLiteral("DELETE FROM ") + Sql::quoted(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return exec(sql, whereArgs).numRowsAffected();
}

void DatabaseHelper::rawExecute(const QString &sql, const QVariantList &arguments)
{
    exec(sql, arguments);
}

std::optional<QString> DatabaseHelper::getSetting(const QString &key)
{
    const Rows rows = query(QStringLiteral("settings"), QStringLiteral("key = ?"), {key});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(QStringLiteral("value")).toString();
}

void DatabaseHelper::setSetting(const QString &key, const QString &value)
{
    rawExecute(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"), {key, settingText(value)});
}

QMap<QString, QString> DatabaseHelper::getAllSettings()
{
    QMap<QString, QString> settings;
    for (const Row &row : query(QStringLiteral("settings")))
        settings.insert(row.value(QStringLiteral("key")).toString(), row.value(QStringLiteral("value")).toString());
    return settings;
}

int DatabaseHelper::nextRollNo()
{
    const Rows rows = rawQuery(QStringLiteral("SELECT COALESCE(MAX(roll_no), 0) + 1 AS next FROM members"));
    if (rows.isEmpty() || rows.first().value(QStringLiteral("next")).isNull())
        return 1;
    return rows.first().value(QStringLiteral("next")).toInt();
}

QString DatabaseHelper::beginSavepoint()
{
    const QString name = QStringLiteral("travik_sp_%1").arg(m_savepointDepth);
    exec(QStringLiteral("SAVEPOINT ") + name);
    ++m_savepointDepth;
    return name;
}

void DatabaseHelper::releaseSavepoint(const QString &name)
{
    exec(QStringLiteral("RELEASE ") + name);
    --m_savepointDepth;
}

void DatabaseHelper::rollbackSavepoint(const QString &name)
{
    if (!m_open)
        return;
    QSqlDatabase db = database();
    Sql::execIgnoringFailure(db, QStringLiteral("ROLLBACK TO ") + name);
    Sql::execIgnoringFailure(db, QStringLiteral("RELEASE ") + name);
    --m_savepointDepth;
}

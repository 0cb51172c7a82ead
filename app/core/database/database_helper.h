#pragma once

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <type_traits>
#include <utility>

class QSqlQuery;

using Row = QVariantMap;
using Rows = QList<QVariantMap>;

// Owns the application's single SQLite file: where it lives, seeding from a
// legacy install, creation and upgrade, the repairs run on every opening, and
// the generic operations every repository uses. Every call may throw
// DatabaseError; values always reach SQL as bound parameters.
class DatabaseHelper final
{
public:
    static constexpr int kSchemaVersion = 2;
    static constexpr auto kConnectionName = "travik";

    static DatabaseHelper &instance();

    // Opens the file on first use (and after closeDatabase) and keeps it open.
    QSqlDatabase database();
    bool isOpen() const;

    static QString getDbPath();

    Rows query(const QString &table, const QString &where = {}, const QVariantList &whereArgs = {},
               const QString &orderBy = {}, std::optional<int> limit = std::nullopt);
    Rows rawQuery(const QString &sql, const QVariantList &arguments = {});
    // Keeps the columns in the order the statement returns them.
    QList<QSqlRecord> rawQueryRecords(const QString &sql, const QVariantList &arguments = {});

    // INSERT OR REPLACE; returns the new row id.
    qint64 insert(const QString &table, const QVariantMap &values);
    int update(const QString &table, const QVariantMap &values, const QString &where, const QVariantList &whereArgs);
    // The generic DELETE ("delete" is a keyword in C++).
    int remove(const QString &table, const QString &where, const QVariantList &whereArgs);
    void rawExecute(const QString &sql, const QVariantList &arguments = {});

    std::optional<QString> getSetting(const QString &key);
    void setSetting(const QString &key, const QString &value);
    QMap<QString, QString> getAllSettings();

    int nextRollNo();

    void closeDatabase();

    // Runs body so that its writes land whole or not at all. Nests: an inner
    // call becomes a savepoint of the outer one. Rethrows what body threw.
    template<typename Body> decltype(auto) transaction(Body &&body)
    {
        const QString name = beginSavepoint();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
                std::forward<Body>(body)();
                releaseSavepoint(name);
            } else {
                auto result = std::forward<Body>(body)();
                releaseSavepoint(name);
                return result;
            }
        } catch (...) {
            rollbackSavepoint(name);
            throw;
        }
    }

    // Runs one prepared statement with bound values; throws on failure.
    QSqlQuery exec(const QString &sql, const QVariantList &arguments = {});

private:
    DatabaseHelper() = default;

    void open();
    QString beginSavepoint();
    void releaseSavepoint(const QString &name);
    void rollbackSavepoint(const QString &name);

    bool m_open = false;
    int m_savepointDepth = 0;
};

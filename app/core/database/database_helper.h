#pragma once

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "database/row_reader.h"

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QSqlQuery;
namespace Sql {
struct Statement;
}

// Owns the application's single SQLite connection: opening the file (found
// and seeded by DatabaseFile), creation and upgrade, the repairs run on every
// opening, statements and nesting transactions. Every call may throw
// DatabaseError; values always reach SQL as bound parameters.
class DatabaseHelper final
{
public:
    static constexpr int kSchemaVersion = 3;
    static constexpr auto kConnectionName = "travik";

    static DatabaseHelper &instance();

    // While one lives, every call of this helper on the thread that made it
    // runs on a connection of its own to path (the file the application has
    // open), with its own transactions: a screen's reading off the GUI thread
    // through the same repositories. The schema must be current already.
    // Throws DatabaseError when the file does not open.
    class ThreadConnection final
    {
    public:
        explicit ThreadConnection(const QString &path);
        ~ThreadConnection();
        Q_DISABLE_COPY_MOVE(ThreadConnection)

        struct State;

    private:
        std::unique_ptr<State> m_state;
        State *m_previous = nullptr;
    };

    // Opens the file on first use (and after closeDatabase) and keeps it open.
    QSqlDatabase database();
    bool isOpen() const;

    // Forwards to DatabaseFile::defaultPath().
    static QString getDbPath();

    // Forwards to the settings store, which lives in Settings
    // (database/settings.h); callers use that.
    std::optional<QString> getSetting(const QString &key);
    void setSetting(const QString &key, const QString &value);
    QMap<QString, QString> getAllSettings();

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

    // The one way to run SQL: one prepared statement with bound values,
    // positioned before its first row; throws on failure. Rows are read with
    // RowReader (database/row_reader.h).
    QSqlQuery exec(const QString &sql, const QVariantList &arguments = {});
    QSqlQuery exec(const Sql::Statement &statement);

private:
    DatabaseHelper() = default;

    void open();
    QString beginSavepoint();
    void releaseSavepoint(const QString &name);
    void rollbackSavepoint(const QString &name);
    // The nesting depth of the calling thread's connection.
    int &savepointDepth();

    bool m_open = false;
    int m_savepointDepth = 0;
};

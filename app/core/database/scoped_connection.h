#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// A connection of its own to one SQLite file, apart from the application's
// shared one, removed again when it goes out of scope.
class ScopedConnection final
{
public:
    enum class Mode { ReadOnly, ReadWrite };

    // Throws DatabaseError with SQLite's text when the file does not open.
    ScopedConnection(const QString &path, Mode mode);
    ~ScopedConnection();
    Q_DISABLE_COPY_MOVE(ScopedConnection)

    const QSqlDatabase &db() const { return m_db; }
    const QString &name() const { return m_name; }

    // Runs one statement with bound values, forward only; throws DatabaseError.
    QSqlQuery exec(const QString &sql, const QVariantList &arguments = {}) const;

private:
    QString m_name;
    QSqlDatabase m_db;
};

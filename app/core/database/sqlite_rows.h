#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

struct sqlite3_stmt;

// A SELECT run through SQLite's C interface on an open Qt connection, for the
// lists read in full: each value is read as its own type straight from the
// row, without a QVariant per value or Qt SQL's copy of every row. Values
// read exactly as through QSqlQuery::value() and QVariant's conversions.
// Throws DatabaseError with SQLite's message, as Sql::exec does.
class SqliteRows final
{
public:
    SqliteRows(const QSqlDatabase &db, const QString &sql, const QVariantList &arguments = {});
    ~SqliteRows();
    Q_DISABLE_COPY_MOVE(SqliteRows)

    bool next();
    // The position of the result column called name, -1 when there is none.
    int column(const char *name) const;

    bool isNull(int column) const;
    // As QVariant::toString() (a null QString for NULL and a missing column).
    QString text(int column) const;
    // As text(), but a repeat of one of the last few texts read from this
    // column shares that text's storage: for columns with few distinct
    // values (a plan, a status).
    QString sharedText(int column);
    // As QVariant::toLongLong() and toDouble(): 0 for NULL and a missing column.
    qint64 integer(int column) const;
    double real(int column) const;

private:
    QVariant variant(int column) const;

    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> m_statement;
    int m_columns = 0;
    static constexpr int kSharedSlots = 8;
    struct Shared
    {
        int column = -1;
        QByteArray bytes[kSharedSlots];
        QString texts[kSharedSlots];
        int used = 0;
        int nextSlot = 0;
    };
    Shared m_shared[4];
};

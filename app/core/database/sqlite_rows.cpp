/*
 * Steps a SELECT on the SQLite handle borrowed from an open Qt connection. The constructor
 * prepares and binds, next() must return true before a value is read, and column() finds positions
 * that serve for all rows. The readers take a value directly when its storage class fits and go
 * through variant() when it needs converting. The object owns the statement but not the
 * connection, so it must be destroyed before the connection closes.
 */
#include "database/sqlite_rows.h"

#include <QLocale>
#include <QSqlDriver>

#include <algorithm>
#include <cstring>

#include "utils/database_error.h"

#include <sqlite3.h>

namespace {

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() != nullptr ? db.driver()->handle() : QVariant();
    // The type name is checked because the cast below is unchecked: another driver's handle would
    // be read as a SQLite pointer.
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        throw DatabaseError(QStringLiteral("The database connection is not open."));
    // The variant stores the pointer itself, so constData() is the address of a sqlite3* and needs
    // one more dereference. The driver keeps ownership.
    sqlite3 *raw = *static_cast<sqlite3 *const *>(handle.constData());
    if (raw == nullptr)
        throw DatabaseError(QStringLiteral("The database connection is not open."));
    return raw;
}

// SQLite keeps only the message of the latest call on the connection, so call this before any
// other.
[[noreturn]] void fail(sqlite3 *db)
{
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)).trimmed());
}

void bind(sqlite3 *db, sqlite3_stmt *statement, int place, const QVariant &value)
{
    int rc = SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        rc = sqlite3_bind_null(statement, place);
        break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        // A variant can have a number type and still be null; without this test it would be bound
        // as 0.
        rc = value.isNull() ? sqlite3_bind_null(statement, place)
                            : sqlite3_bind_int64(statement, place, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        rc = value.isNull() ? sqlite3_bind_null(statement, place)
                            : sqlite3_bind_double(statement, place, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; the local array is gone
        // before the statement is stepped.
        rc = sqlite3_bind_blob64(statement, place, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                 SQLITE_TRANSIENT);
        break;
    }
    // Types without a case above are bound as their text form.
    default: {
        if (value.isNull()) {
            rc = sqlite3_bind_null(statement, place);
            break;
        }
        const QByteArray text = value.toString().toUtf8();
        rc = sqlite3_bind_text64(statement, place, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    }
    if (rc != SQLITE_OK)
        fail(db);
}

} // namespace

SqliteRows::SqliteRows(const QSqlDatabase &db, const QString &sql, const QVariantList &arguments)
    : m_statement(nullptr, sqlite3_finalize)
{
    sqlite3 *handle = handleOf(db);
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), static_cast<int>(text.size()), &statement, nullptr) != SQLITE_OK)
        fail(handle);
    // Owned before anything below can throw: a throwing constructor skips this class's destructor
    // but still destroys the member, which finalizes the statement.
    m_statement.reset(statement);
    // SQLite treats an unbound place as NULL, so a short list would quietly select the wrong rows.
    if (sqlite3_bind_parameter_count(statement) != arguments.size())
        throw DatabaseError(QStringLiteral("Parameter count mismatch"));
    // SQLite counts places from 1, the list from 0.
    for (qsizetype i = 0; i < arguments.size(); ++i)
        bind(handle, statement, static_cast<int>(i + 1), arguments.at(i));
    m_columns = sqlite3_column_count(statement);
}

SqliteRows::~SqliteRows() = default;

bool SqliteRows::next()
{
    const int rc = sqlite3_step(m_statement.get());
    if (rc == SQLITE_ROW)
        return true;
    // Stop at the first false: another step after SQLITE_DONE would start the SELECT again.
    if (rc == SQLITE_DONE)
        return false;
    fail(sqlite3_db_handle(m_statement.get()));
}

int SqliteRows::column(const char *name) const
{
    // Compares names without regard to ASCII case, and the first match wins. As this is a linear
    // scan, look positions up once before the loop; the readers accept -1 as a missing column.
    for (int i = 0; i < m_columns; ++i) {
        if (qstricmp(sqlite3_column_name(m_statement.get(), i), name) == 0)
            return i;
    }
    return -1;
}

bool SqliteRows::isNull(int column) const
{
    // The range is tested first because SQLite defines no result for a column outside it.
    return column < 0 || column >= m_columns || sqlite3_column_type(m_statement.get(), column) == SQLITE_NULL;
}

// The value as Qt's SQLite driver hands it over, for the conversions that are
// not the column's own type.
QVariant SqliteRows::variant(int column) const
{
    if (column < 0 || column >= m_columns)
        return {};
    sqlite3_stmt *statement = m_statement.get();
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                                   sqlite3_column_bytes(statement, column)));
    case SQLITE_NULL:
        // A typed null converts to a null QString, and to 0 as a number.
        return QVariant(QMetaType(QMetaType::QString));
    default:
        return QVariant(text(column));
    }
}

QString SqliteRows::text(int column) const
{
    if (column < 0 || column >= m_columns)
        return {};
    sqlite3_stmt *statement = m_statement.get();
    // sqlite3_column_text on a number would convert the value in place and make its column type
    // unreliable for later reads. variant() calls back here only for text, so the two cannot
    // recurse endlessly.
    if (sqlite3_column_type(statement, column) != SQLITE_TEXT)
        return variant(column).toString();
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    // The length is asked after the text, so it counts the UTF-8 bytes, and passing it keeps an
    // embedded NUL.
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column));
}

QString SqliteRows::sharedText(int column)
{
    sqlite3_stmt *statement = m_statement.get();
    if (column < 0 || column >= m_columns || sqlite3_column_type(statement, column) != SQLITE_TEXT)
        return text(column);
    Shared *shared = nullptr;
    // The first four columns read as text each claim an entry, in order, so reaching a free one
    // proves the column has none yet. A fifth column finds no entry and is read by plain text().
    for (Shared &candidate : m_shared) {
        if (candidate.column == column || candidate.column < 0) {
            candidate.column = column;
            shared = &candidate;
            break;
        }
    }
    if (shared == nullptr)
        return text(column);
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    // Raw bytes are compared before decoding, so a repeat costs no conversion and no new string.
    for (int i = 0; i < shared->used; ++i) {
        const QByteArray &seen = shared->bytes[i];
        if (seen.size() == size && std::memcmp(seen.constData(), bytes, static_cast<size_t>(size)) == 0)
            return shared->texts[i];
    }
    // The slots form a ring: the ninth distinct text overwrites slot 0 while used stays at 8.
    // Strings already handed out keep their data, since QString is reference-counted.
    const int slot = shared->nextSlot;
    shared->nextSlot = (slot + 1) % kSharedSlots;
    shared->used = std::min(shared->used + 1, kSharedSlots);
    shared->bytes[slot] = QByteArray(bytes, size);
    shared->texts[slot] = QString::fromUtf8(bytes, size);
    return shared->texts[slot];
}

qint64 SqliteRows::integer(int column) const
{
    if (column < 0 || column >= m_columns)
        return 0;
    sqlite3_stmt *statement = m_statement.get();
    if (sqlite3_column_type(statement, column) == SQLITE_INTEGER)
        return sqlite3_column_int64(statement, column);
    // QVariant's rules differ from SQLite's own conversion: the text "12abc" gives 0 here, where
    // sqlite3_column_int64 would give 12.
    return variant(column).toLongLong();
}

double SqliteRows::real(int column) const
{
    if (column < 0 || column >= m_columns)
        return 0.0;
    sqlite3_stmt *statement = m_statement.get();
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    // Whole amounts may be stored as INTEGER, so 1500 is widened to 1500.0 without a variant.
    case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_column_int64(statement, column));
    default:
        return variant(column).toDouble();
    }
}

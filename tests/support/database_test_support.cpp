/*
 * Helpers for database tests: they put old database files in place, read single values through the
 * application's own connection, and build rows ready to insert. RawConnection opens a file
 * separately under its own connection name, so a test can run SQL beside the application's helper.
 */
#include "support/database_test_support.h"
#include "database/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace DbTest {

QString fixture(const QString &name)
{
    return QStringLiteral(TRAVIK_FIXTURES_DIR) + QLatin1Char('/') + name;
}

namespace {

// Creates the folder first, since copying does not. QFile::copy refuses to overwrite, so an
// existing file at the path makes this return false and stays as it was.
bool installFixture(const QString &name, const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    if (!QFile::copy(fixture(name), path))
        return false;
    // A checked-out fixture may be read-only.
    return QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
}

} // namespace

bool installVersion1File(const QString &path)
{
    return installFixture(QStringLiteral("v1_gym.sqlite"), path);
}

bool installVersion2File(const QString &path)
{
    return installFixture(QStringLiteral("v2_gym.sqlite"), path);
}

// No rows give an invalid QVariant. A stored NULL comes from a row that exists, so it arrives as
// that record's value.
QVariant scalar(const QString &sql, const QVariantList &arguments)
{
    const QList<QSqlRecord> records = readRecords(helper().exec(sql, arguments));
    return records.isEmpty() ? QVariant() : records.first().value(0);
}

// Table and condition are joined in as text, so the condition cannot be left empty; only the
// arguments are bound.
qint64 count(const QString &table, const QString &where, const QVariantList &arguments)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + where, arguments)
        .toLongLong();
}

QString setting(const QString &key)
{
    return Settings::get(key).value_or(kAbsent);
}

// The last digit of the roll number sets the join date and creation time: 3 gives 2025-02-03 and
// 08:03:00, and 13 gives the same.
Row member(qint64 rollNo, const QString &name, double joiningFee)
{
    return {
        {QStringLiteral("uuid"), QStringLiteral("uuid-") + name},
        {QStringLiteral("roll_no"), rollNo},
        {QStringLiteral("full_name"), name},
        {QStringLiteral("phone"), QStringLiteral("03123456789")},
        {QStringLiteral("plan"), QStringLiteral("Basic Monthly")},
        {QStringLiteral("joining_fee"), joiningFee},
        {QStringLiteral("monthly_fee"), 2500.0},
        {QStringLiteral("join_date"), QStringLiteral("2025-02-0%1").arg(rollNo % 10)},
        {QStringLiteral("expiry_date"), QStringLiteral("2025-04-01")},
        {QStringLiteral("created_at"), QStringLiteral("2025-02-01 08:0%1:00").arg(rollNo % 10)},
        {QStringLiteral("updated_at"), QStringLiteral("2025-02-01 08:00:00")},
    };
}

Row payment(qint64 memberId, double amount, const QString &type)
{
    return {
        {QStringLiteral("member_id"), memberId},
        {QStringLiteral("amount"), amount},
        {QStringLiteral("payment_type"), type},
        {QStringLiteral("payment_method"), QStringLiteral("cash")},
        {QStringLiteral("payment_date"), QStringLiteral("2025-02-01")},
        {QStringLiteral("created_at"), QStringLiteral("2025-02-01 08:00:00")},
    };
}

RawConnection::RawConnection(const QString &path)
{
    // Every connection needs its own name, because addDatabase replaces an existing connection of
    // the same name.
    static int connections = 0;
    m_name = QStringLiteral("raw_%1").arg(++connections);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(path);
    m_db.open();
}

RawConnection::~RawConnection()
{
    m_db.close();
    // The handle must be let go before removeDatabase; otherwise Qt warns that the connection is
    // still in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

// Returns an empty string on success and the database's error text on failure.
QString RawConnection::exec(const QString &sql)
{
    QSqlQuery query(m_db);
    return query.exec(sql) ? QString() : query.lastError().text();
}

} // namespace DbTest

#include "support/export_test_data.h"

#include <QSignalSpy>
#include <QStringList>

#include "database/database_helper.h"
#include "database/sql.h"

namespace ExportTestData {

qint64 addMember(int rollNo, const QString &name, const QVariantMap &overrides)
{
    QVariantMap row{
        {QStringLiteral("uuid"), QStringLiteral("uuid-%1").arg(rollNo)},
        {QStringLiteral("roll_no"), rollNo},
        {QStringLiteral("full_name"), name},
        {QStringLiteral("phone"), QStringLiteral("03001234567")},
        {QStringLiteral("plan"), QStringLiteral("Basic Monthly")},
        {QStringLiteral("joining_fee"), 0.0},
        {QStringLiteral("monthly_fee"), 2500.0},
        {QStringLiteral("join_date"), QStringLiteral("2025-01-10")},
        {QStringLiteral("expiry_date"), QStringLiteral("2025-02-10")},
        {QStringLiteral("status"), QStringLiteral("active")},
        {QStringLiteral("created_at"), QStringLiteral("2025-01-10 09:15:00")},
        {QStringLiteral("updated_at"), QStringLiteral("2025-01-10 09:15:00")},
    };
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        row.insert(it.key(), it.value());
    return DatabaseHelper::instance()
        .exec(Sql::insertOrReplace(QStringLiteral("members"), row))
        .lastInsertId()
        .toLongLong();
}

void addPayment(qint64 memberId, const QString &date, const QString &type, const QVariant &amount,
                const QVariant &monthsPaid, const QVariant &notes)
{
    DatabaseHelper::instance().exec(
        QStringLiteral("INSERT INTO payments (member_id, amount, payment_type, payment_method, payment_date, "
                       "months_paid, notes, created_at) VALUES (?, ?, ?, 'cash', ?, ?, ?, ?)"),
        {memberId, amount, type, date, monthsPaid, notes, date + QStringLiteral(" 12:00:00")});
}

void addVisit(qint64 memberId, const QString &date, const QVariant &in, const QVariant &out)
{
    DatabaseHelper::instance().exec(
        QStringLiteral("INSERT INTO attendance (member_id, date, checked_in_at, checked_out_at) VALUES (?, ?, ?, ?)"),
        {memberId, date, in, out});
}

void addManyVisits(int members, int days)
{
    DatabaseHelper &db = DatabaseHelper::instance();
    db.transaction([&] {
        for (int roll = 1; roll <= members; ++roll)
            addMember(roll, QStringLiteral("Member %1").arg(roll),
                      {{QStringLiteral("phone"), QStringLiteral("0300%1").arg(roll, 7, 10, QLatin1Char('0'))}});
        db.exec(QStringLiteral("WITH RECURSIVE day(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM day WHERE n + 1 < ?) "
                               "INSERT INTO attendance (member_id, date, checked_in_at, checked_out_at) "
                               "SELECT m.id, date('2025-03-05', '-' || day.n || ' days'), '07:30', "
                               "CASE WHEN m.id % 3 = 0 THEN NULL ELSE '09:00' END FROM members m, day"),
                {days});
    });
}

QString runJob(ExportJob &job, ExportKind kind, ExportFormat format, QString *error)
{
    QSignalSpy finished(&job, &ExportJob::finished);
    QSignalSpy failed(&job, &ExportJob::failed);
    if (!job.start(kind, format))
        return {};
    for (int waited = 0; finished.isEmpty() && failed.isEmpty() && waited < 600; ++waited)
        finished.wait(100);
    if (error != nullptr)
        *error = failed.isEmpty() ? QString() : failed.first().first().toString();
    return finished.isEmpty() ? QString() : finished.first().first().toString();
}

} // namespace ExportTestData

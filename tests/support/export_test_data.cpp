/*
 * Fills the database with members, payments and visits and drives an ExportJob to its end. The
 * rows go through the Seed builders, apart from the bulk visits, which one SQL statement writes. A
 * test adds its rows first and then calls runJob(), which turns the job's signals into a plain
 * return value.
 */
#include "support/export_test_data.h"

#include <QSignalSpy>
#include <QStringList>

#include "database/database_helper.h"
#include "database/sql.h"
#include "support/seed.h"

namespace ExportTestData {

namespace {
// Dates are fixed and the uuid follows the roll number (7 gives "uuid-7"), so these fields are the
// same on every run.
Seed::MemberSeed exportMember(int rollNo, const QString &name)
{
    return Seed::member()
        .uuid(QStringLiteral("uuid-%1").arg(rollNo))
        .roll(rollNo)
        .named(name)
        .joined(QStringLiteral("2025-01-10"))
        .expires(QStringLiteral("2025-02-10"))
        .created(QStringLiteral("2025-01-10 09:15:00"));
}
} // namespace

qint64 addMember(int rollNo, const QString &name, const QVariantMap &overrides)
{
    Seed::MemberSeed member = exportMember(rollNo, name);
    // set() values are written after the insert, so an override wins over the default for the same
    // column.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        member.set(it.key(), it.value());
    return member.addId();
}

void addPayment(qint64 memberId, const QString &date, const QString &type, const QVariant &amount,
                const QVariant &monthsPaid, const QVariant &notes)
{
    Seed::payment(memberId)
        .amount(amount)
        .type(type)
        .on(date)
        .months(monthsPaid)
        .notes(notes)
        .created(date + QStringLiteral(" 12:00:00"))
        .add();
}

void addVisit(qint64 memberId, const QString &date, const QVariant &in, const QVariant &out)
{
    Seed::visit(memberId).on(date).in(in).out(out).add();
}

void addManyVisits(int members, int days)
{
    DatabaseHelper &db = DatabaseHelper::instance();
    // One transaction around the inserts spares a commit for each row.
    db.transaction([&] {
        for (int roll = 1; roll <= members; ++roll)
            exportMember(roll, QStringLiteral("Member %1").arg(roll))
                .phone(Seed::phoneFor(QStringLiteral("0300"), roll))
                .add();
        // day holds 0 to days - 1: with days = 3 the visits fall on 2025-03-05, 03-04 and 03-03.
        // The join without a condition pairs each day with each row in members, including rows
        // that were there before. Ids divisible by 3 get no check-out time.
        db.exec(QStringLiteral("WITH RECURSIVE day(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM day WHERE n + 1 < ?) "
                               "INSERT INTO attendance (member_id, date, checked_in_at, checked_out_at) "
                               "SELECT m.id, date('2025-03-05', '-' || day.n || ' days'), '07:30', "
                               "CASE WHEN m.id % 3 = 0 THEN NULL ELSE '09:00' END FROM members m, day"),
                {days});
    });
}

QString runJob(ExportJob &job, ExportKind kind, ExportFormat format, QString *error)
{
    // The spies are connected before start(), so a signal sent from inside it is recorded too.
    QSignalSpy finished(&job, &ExportJob::finished);
    QSignalSpy failed(&job, &ExportJob::failed);
    if (!job.start(kind, format))
        return {};
    // At most 600 waits of 100 ms, about a minute. wait() returns early for finished only; a
    // failure is noticed when the current wait ends.
    for (int waited = 0; finished.isEmpty() && failed.isEmpty() && waited < 600; ++waited)
        finished.wait(100);
    if (error != nullptr)
        *error = failed.isEmpty() ? QString() : failed.first().first().toString();
    return finished.isEmpty() ? QString() : finished.first().first().toString();
}

} // namespace ExportTestData

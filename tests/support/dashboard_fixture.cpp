/*
 * Fills the test database with members, visits and payments through the Seed builders, with dates
 * given as offsets from Clock::today(), so the data follows the clock a test has set. The two mark
 * readers query the members table directly, so they see what was stored and not what a Member
 * object holds. The member passed in must have an id, since it is dereferenced unchecked.
 */
#include "support/dashboard_fixture.h"

#include "database/database_helper.h"
#include "database/sql.h"
#include "members/member_repository.h"
#include "support/seed.h"
#include "utils/clock.h"

namespace DashboardFixture {

QString daysFromToday(int days)
{
    return Clock::today().addDays(days).toString(Qt::ISODate);
}

Member addMember(const QString &name, int expiryOffset, const QString &status, bool dismissed)
{
    // Counts on for the whole test process, so members get different numbers: the first is
    // 03001000001.
    static int phone = 0;
    Seed::MemberSeed member = Seed::member()
                                  .named(name)
                                  .phone(QStringLiteral("0300%1").arg(1000000 + ++phone))
                                  .joined(QStringLiteral("2024-01-01"))
                                  .expires(daysFromToday(expiryOffset))
                                  .status(status);
    if (dismissed)
        member.dismissed();
    return member.add();
}

void checkIn(const Member &member, bool checkedOut, int dayOffset)
{
    Seed::visit(*member.id)
        .on(daysFromToday(dayOffset))
        .in(QStringLiteral("07:30"))
        .out(checkedOut ? QVariant(QStringLiteral("08:45")) : QVariant())
        .add();
}

void addPayment(const Member &member, double amount, int dayOffset)
{
    Seed::payment(*member.id)
        .amount(amount)
        .on(daysFromToday(dayOffset))
        .created(QStringLiteral("2025-03-05 09:00:00"))
        .add();
}

namespace {
int column(const Member &member, const char *name)
{
    // A placeholder can bind only a value, so the column name is put into the text. A missing row
    // reads as 0, that is, as not marked.
    const Rows rows = readMaps(DatabaseHelper::instance().exec(
        QStringLiteral("SELECT %1 FROM members WHERE id = ?").arg(QLatin1String(name)), {*member.id}));
    return rows.value(0).value(QLatin1String(name)).toInt();
}
} // namespace

bool isDismissed(const Member &member)
{
    return column(member, "notification_dismissed") == 1;
}

bool isReminded(const Member &member)
{
    return column(member, "fee_reminded") == 1;
}

} // namespace DashboardFixture

#include "support/dashboard_fixture.h"

#include "database/database_helper.h"
#include "database/sql.h"
#include "members/member_repository.h"
#include "utils/clock.h"

namespace DashboardFixture {

QString daysFromToday(int days)
{
    return Clock::today().addDays(days).toString(Qt::ISODate);
}

Member addMember(const QString &name, int expiryOffset, const QString &status, bool dismissed)
{
    static int phone = 0;
    Member member;
    member.fullName = name;
    member.phone = QStringLiteral("0300%1").arg(1000000 + ++phone);
    member.plan = QStringLiteral("Basic Monthly");
    member.monthlyFee = 2500.0;
    member.joinDate = QStringLiteral("2024-01-01");
    member.expiresOn = daysFromToday(expiryOffset);
    member.status = status;
    member.alertDismissed = dismissed ? 1 : 0;
    return MemberRepository().addMember(member);
}

void checkIn(const Member &member, bool checkedOut, int dayOffset)
{
    DatabaseHelper::instance().exec(Sql::insertOrReplace(
        QStringLiteral("attendance"),
        {{QStringLiteral("member_id"), *member.id},
         {QStringLiteral("date"), daysFromToday(dayOffset)},
         {QStringLiteral("checked_in_at"), QStringLiteral("07:30")},
         {QStringLiteral("checked_out_at"), checkedOut ? QVariant(QStringLiteral("08:45")) : QVariant()}}));
}

void addPayment(const Member &member, double amount, int dayOffset)
{
    DatabaseHelper::instance().exec(Sql::insertOrReplace(
        QStringLiteral("payments"), {{QStringLiteral("member_id"), *member.id},
                                     {QStringLiteral("amount"), amount},
                                     {QStringLiteral("payment_type"), QStringLiteral("monthly")},
                                     {QStringLiteral("payment_method"), QStringLiteral("cash")},
                                     {QStringLiteral("payment_date"), daysFromToday(dayOffset)},
                                     {QStringLiteral("created_at"), QStringLiteral("2025-03-05 09:00:00")}}));
}

namespace {
int column(const Member &member, const char *name)
{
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

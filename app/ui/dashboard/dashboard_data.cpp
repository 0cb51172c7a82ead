#include "dashboard/dashboard_data.h"

#include <optional>

#include "utils/database_error.h"
#include "database/settings.h"
#include "utils/formatters.h"
#include "fees/payment_repository.h"

namespace {

void runSweep(const MemberRepository &members)
{
    // Both callbacks fire before updateStatuses returns.
    std::optional<QString> failure;
    members.updateStatuses({}, [&failure](const QString &error) { failure = error; });
    if (failure)
        throw DatabaseError(*failure);
}

} // namespace

DashboardData DashboardData::load(const MemberRepository &members, const PaymentRepository &payments)
{
    runSweep(members);
    DashboardData data;
    data.stats = members.getMemberStats();
    data.todayRevenue = payments.getTodayRevenue();
    data.gymName = Settings::gymName.shown();
    data.todayCheckins = loadTodayCheckins(members);
    return data;
}

QList<Member> DashboardData::loadTodayCheckins(const MemberRepository &members)
{
    // One statement rather than every active member filtered here: a
    // 10,000-member gym has a few hundred visitors a day.
    return members.getActiveMembersCheckedInOn(DateHelper::nowIso());
}

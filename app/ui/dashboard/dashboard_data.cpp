#include "dashboard/dashboard_data.h"

#include <optional>

#include "database/settings.h"
#include "fees/payment_repository.h"
#include "utils/database_error.h"
#include "utils/formatters.h"

DashboardData DashboardData::load(const MemberRepository &members, const PaymentRepository &payments)
{
    // Without callbacks a failed sweep is logged; the reading goes on.
    members.updateStatuses();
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

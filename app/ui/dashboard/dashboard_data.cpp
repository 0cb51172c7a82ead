#include "dashboard/dashboard_data.h"

#include <QHash>

#include <optional>

#include "database/settings.h"
#include "fees/payment_repository.h"
#include "utils/database_error.h"
#include "utils/formatters.h"

namespace {

// A busy day at a large gym brings thousands of visitors: of each only what
// the tile and the profile it opens need, in copies apart from the rows read
// (so those leave whole pages free), the plan held once.
QList<Member> slimmed(const QList<Member> &visitors)
{
    const auto own = [](const QString &text) {
        return QString(text.constData(), text.size());
    };
    QHash<QString, QString> plans;
    QList<Member> kept;
    kept.reserve(visitors.size());
    for (const Member &visitor : visitors) {
        Member member;
        member.id = visitor.id;
        member.rollNo = visitor.rollNo;
        member.fullName = own(visitor.fullName);
        member.phone = own(visitor.phone);
        if (visitor.photoPath)
            member.photoPath = own(*visitor.photoPath);
        auto plan = plans.constFind(visitor.plan);
        if (plan == plans.cend())
            plan = plans.insert(visitor.plan, own(visitor.plan));
        member.plan = *plan;
        member.monthlyFee = visitor.monthlyFee;
        member.expiresOn = own(visitor.expiresOn);
        member.status = visitor.status;
        kept.append(std::move(member));
    }
    return kept;
}

} // namespace

DashboardData DashboardData::load(const MemberRepository &members, const PaymentRepository &payments)
{
    // Without callbacks a failed sweep is logged; the reading goes on.
    members.updateStatuses();
    DashboardData data;
    data.stats = members.getMemberStats();
    data.todayRevenue = payments.getTodayRevenue();
    data.gymName = Settings::gymName.shown();
    data.todayCheckins = slimmed(loadTodayCheckins(members));
    return data;
}

QList<Member> DashboardData::loadTodayCheckins(const MemberRepository &members)
{
    // One statement rather than every active member filtered here: a
    // 10,000-member gym has a few hundred visitors a day.
    return members.getActiveMembersCheckedInOn(DateHelper::nowIso());
}

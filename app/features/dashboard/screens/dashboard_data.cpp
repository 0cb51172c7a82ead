/*
 * Gathers what the dashboard shows in one pass. The status sweep comes first, because the
 * statistics and the list of active members read afterwards depend on the statuses it updates. A
 * failed sweep throws, so no partly filled result is returned.
 */
#include "features/dashboard/screens/dashboard_data.h"

#include <QSet>

#include <optional>

#include "core/database/database_error.h"
#include "core/database/settings.h"
#include "core/utils/formatters.h"
#include "features/attendance/repositories/attendance_repository.h"
#include "features/fees/repositories/payment_repository.h"

namespace {

void runSweep(const MemberRepository &members)
{
    // Both callbacks fire before updateStatuses returns.
    std::optional<QString> failure;
    // The lambda holds a reference to a local, which is valid only because the call is
    // synchronous. Storing the error and throwing afterwards keeps the exception from passing
    // through updateStatuses().
    members.updateStatuses({}, [&failure](const QString &error) { failure = error; });
    if (failure)
        throw DatabaseError(*failure);
}

} // namespace

DashboardData DashboardData::load(const MemberRepository &members, const AttendanceRepository &attendance,
                                  const PaymentRepository &payments)
{
    runSweep(members);
    DashboardData data;
    data.stats = members.getMemberStats();
    data.todayRevenue = payments.getTodayRevenue();
    data.gymName = Settings::gymName.shown();
    data.todayCheckins = loadTodayCheckins(members, attendance);
    return data;
}

QList<Member> DashboardData::loadTodayCheckins(const MemberRepository &members, const AttendanceRepository &attendance)
{
    const QList<qint64> ids = attendance.getCheckedInMemberIds(DateHelper::nowIso());
    // With nobody checked in, the member list is not loaded at all.
    if (ids.isEmpty())
        return {};
    // Expired and inactive members who came in are left out.
    const QSet<qint64> present(ids.cbegin(), ids.cend());
    QList<Member> result;
    // The result follows the order of getAllMembers(), not of the check-ins, and a repeated id
    // adds nobody twice: ids 4, 9, 4 against active members 9, 2, 4 give 9, 4.
    for (const Member &member : members.getAllMembers(QString::fromLatin1(Member::kActive))) {
        if (member.id && present.contains(*member.id))
            result.append(member);
    }
    return result;
}

#pragma once

#include <QList>
#include <QString>

#include "members/member.h"
#include "members/member_repository.h"

class PaymentRepository;

// What the dashboard shows after one load: the headline numbers, the gym's
// name and the active members who came in today.
struct DashboardData
{
    MemberStats stats;
    double todayRevenue = 0.0;
    QString gymName = QStringLiteral("Travik Gym");
    // Roll-number order; checked out or not. Of each only the id, roll
    // number, name, phone, photo, plan, fee, expiry and status.
    QList<Member> todayCheckins;

    // The bell's count: due and expiring members, dismissed ones left out.
    int attentionCount() const { return stats.overdue + stats.expiring; }

    // Runs the status sweep first, so the numbers see today's statuses, then
    // reads the rest. Returns as soon as the statuses are written: the sweep's
    // paced alert hooks follow on the event loop. A sweep that fails (it
    // writes; the data folder may be read-only) is logged and the numbers are
    // read as stored. Throws DatabaseError when a read fails.
    static DashboardData load(const MemberRepository &members, const PaymentRepository &payments);
    // The active members with a visit today, checked out or not, in
    // roll-number order; expired and inactive visitors are left out.
    static QList<Member> loadTodayCheckins(const MemberRepository &members);
};

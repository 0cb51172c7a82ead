/*
 * Builds a demo gym's past in memory from dice rolls and writes nothing to the database itself.
 * makeMember comes first, because paymentsOf, makeVisits and markersOf read the dates, status and
 * period count it settles. markersOf also needs the member's id and the payments that paymentsOf
 * returned for that same member. Draws come from the Dice the caller passes in, so adding,
 * dropping or moving one roll shifts the values drawn after it. makeVisits can change the members
 * it is given, not just read them.
 */
#include "demo_history.h"

#include "utils/clock.h"
#include "utils/database_error.h"

#include <QTime>

#include <algorithm>
#include <numeric>

namespace DemoHistory {

namespace {

using DemoNames::Gender;

// Time of day at which yesterday's sweep ran (the owner opening the app).
constexpr int kSweepMinute = 9 * 60 + 5;

// Most members take the first (cheapest) plan, fewer the longer ones.
int pickPlan(Dice &dice, int planCount)
{
    static constexpr int kWeights[] = {70, 20, 10};
    // The weights cover three plans; a longer list would read past the table, so it gets an even
    // choice instead.
    if (planCount > 3)
        return dice.below(planCount);
    int total = 0;
    for (int i = 0; i < planCount; ++i)
        total += kWeights[i];
    // Only the weights of existing plans count. With two plans the total is 90: a roll of 75 is
    // not below 70, leaves 5, and 5 is below 20, so plan 1 is picked.
    int roll = dice.below(total);
    for (int i = 0; i < planCount; ++i) {
        if (roll < kWeights[i])
            return i;
        roll -= kWeights[i];
    }
    return 0;
}

const char *pickMethod(Dice &dice)
{
    // Splits 60 / 25 / 15 between the three methods.
    const int roll = dice.below(100);
    return roll < 60 ? "cash" : roll < 85 ? "easypaisa" : "jazzcash";
}

// toHour is exclusive: 7 and 22 give times from 07:00:00 to 21:59:59.
QDateTime during(Dice &dice, const QDate &date, int fromHour, int toHour)
{
    return QDateTime(date, QTime(dice.between(fromHour, toHour - 1), dice.below(60), dice.below(60)));
}

} // namespace

// Shapes one member's history: how many periods they paid and hence their
// expiry, and their status as yesterday's sweep left it.
DemoMember makeMember(Dice &dice, const QList<Plan> &plans, const QDate &today, int days, int grace)
{
    const QDate yesterday = today.addDays(-1);
    DemoMember m;
    m.gender = dice.percent(72) ? Gender::Male : Gender::Female;
    m.plan = pickPlan(dice, static_cast<int>(plans.size()));
    // below() excludes its limit, so with 365 days the join date runs from 364 days ago up to
    // today itself.
    m.join = today.addDays(-dice.below(days));
    m.createdAt = during(dice, m.join, 7, 22);
    const int months = plans.at(m.plan).months;

    // Each end date is counted from the join date, not from the previous end, so a short month
    // does not pull later ones forward (31 January, 28 February, 31 March). Joined 10 January on a
    // one-month plan with today 15 March: 10 February and 10 March are past, 10 April is not, so
    // current is 3. A plan's months must be positive or the loop never ends.
    int current = 1; // periods that reach today
    while (m.join.addMonths(current * months) < today)
        ++current;
    const int roll = dice.below(100);
    m.kind = roll < 62 ? Kind::Regular : roll < 65 ? Kind::Deactivated : Kind::Lapsed;
    // Also keeps current - 1 above zero for the draw of paid periods below.
    if (m.kind == Kind::Lapsed && current == 1)
        m.kind = Kind::Regular; // still inside the first paid period
    m.periods = current;
    QDate deactivatedOn;
    if (m.kind == Kind::Lapsed) {
        // Nearly half of the lapsed missed only the latest renewal; the others stopped after a
        // random number of periods. With current at 4 that is 3, or anything from 1 to 3.
        m.periods = dice.percent(45) ? current - 1 : 1 + dice.below(current - 1);
    } else if (m.kind == Kind::Deactivated) {
        // Deactivated from the profile some day after joining; paid up to then.
        const int span = static_cast<int>(m.join.daysTo(yesterday));
        // Someone who joined yesterday or today has no later day up to yesterday, so the join day
        // itself is used.
        deactivatedOn = m.join.addDays(span > 0 ? dice.between(1, span) : 0);
        m.periods = 1;
        // Counts periods up to the deactivation day instead of today, so the expiry is never
        // before that day and may still lie ahead.
        while (m.join.addMonths(m.periods * months) < deactivatedOn)
            ++m.periods;
    }
    m.expiry = m.join.addMonths(m.periods * months);

    const QDate lastPeriodStart = m.join.addMonths((m.periods - 1) * months);
    m.updatedAt = m.periods > 1 ? during(dice, std::min(lastPeriodStart, today), 7, 22) : m.createdAt;
    // With today the 20th and a grace of 7, yesterday is the 19th: an expiry on the 19th or later
    // is active, the 13th to the 18th is expired, and the 12th or earlier is inactive. Manual
    // deactivation is tested first because such a member may still be paid up.
    if (m.kind == Kind::Deactivated) {
        m.status = QStringLiteral("inactive");
        // The later time wins because a deactivation on the join day could draw an hour before
        // createdAt.
        m.updatedAt = std::max(m.updatedAt, during(dice, deactivatedOn, 7, 22));
        // For a deactivation on the join day this falls before the join date, which leaves the
        // member no days to visit.
        m.lastVisitDay = m.updatedAt.date().addDays(-1);
    } else if (m.expiry >= yesterday) {
        m.status = QStringLiteral("active");
        m.lastVisitDay = today;
    } else if (m.expiry > yesterday.addDays(-grace)) {
        m.status = QStringLiteral("expired");
        m.updatedAt = QDateTime(m.expiry.addDays(1), QTime(0, 0)).addSecs(kSweepMinute * 60);
        m.lastVisitDay = m.expiry;
    } else {
        m.status = QStringLiteral("inactive");
        // An expiry on the 12th with a grace of 7 gives the 19th at 09:05, the latest this can be
        // when today is the 20th.
        m.updatedAt = QDateTime(m.expiry.addDays(grace), QTime(0, 0)).addSecs(kSweepMinute * 60);
        m.lastVisitDay = m.expiry;
    }
    if (m.status != QLatin1String("inactive") && m.expiry <= today) {
        m.dismissed = dice.percent(10) ? 1 : 0;
        m.reminded = dice.percent(30) ? 1 : 0;
    }
    m.lastVisitDay = std::min(m.lastVisitDay, today);
    m.visitRate = m.kind == Kind::Lapsed ? dice.real(0.08, 0.4) : dice.real(0.15, 0.65);
    m.evening = dice.percent(65);
    return m;
}

std::vector<Payment> paymentsOf(Dice &dice, const DemoMember &m, int index, const Plan &plan, const QDate &today)
{
    // Payments are added in period order after any joining fee; markersOf relies on the last
    // element being the latest renewal.
    std::vector<Payment> payments;
    if (plan.joiningFee > 0) {
        payments.push_back(
            {index, plan.joiningFee, "joining", pickMethod(dice), m.join, 0, dice.percent(70), m.createdAt});
    }
    for (int period = 0; period < m.periods; ++period) {
        QDate date = m.join.addMonths(period * plan.months);
        // The first period is paid on joining, so it shares the member's own creation time with
        // the joining fee.
        QDateTime created = m.createdAt;
        if (period > 0) {
            // A delay that would pass today falls back to the due date: due on the 19th with today
            // the 20th, three days late would be the 22nd, so the payment stays on the 19th.
            const QDate late = date.addDays(dice.below(4)); // some pay a few days late
            date = late <= today ? late : date;
            created = during(dice, date, 7, 22);
        }
        payments.push_back(
            {index, plan.price, "monthly", pickMethod(dice), date, plan.months, dice.percent(70), created});
    }
    return payments;
}

namespace {

// Splits the wanted number of visits across members in proportion to their
// rate and the days they could come, never more than one a day.
std::vector<qint64> visitCounts(std::vector<DemoMember> &members, const QDate &today,
                                const std::optional<qint64> &wanted)
{
    std::vector<qint64> spans(members.size());
    double weightSum = 0;
    qint64 spanSum = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        // Both end days count, so the 1st to the 10th is 10 days. The clamp handles a last visit
        // day that lies before the join date.
        spans[i] = std::max<qint64>(0, members[i].join.daysTo(members[i].lastVisitDay) + 1);
        spanSum += spans[i];
        weightSum += members[i].visitRate * spans[i];
    }
    qint64 total = wanted.value_or(static_cast<qint64>(weightSum + 0.5));
    if (total > spanSum) {
        // More rows wanted than paid-up days: let everyone come on any day since joining.
        spanSum = 0;
        for (size_t i = 0; i < members.size(); ++i) {
            // makeVisits works out its own span from lastVisitDay later, so the member has to
            // change together with spans[i].
            members[i].lastVisitDay = today;
            spans[i] = members[i].join.daysTo(today) + 1;
            spanSum += spans[i];
        }
    }
    // Must come before the top-up loop below, which could never finish once every member is full.
    if (total > spanSum)
        throw DatabaseError(QStringLiteral("%1 attendance rows do not fit: these members have at most %2 days to come.")
                                .arg(total)
                                .arg(spanSum));
    std::vector<qint64> counts(members.size(), 0);
    qint64 assigned = 0;
    // weightSum is zero when no member had a day to come; skipping the division leaves all visits
    // to the top-up loop.
    for (size_t i = 0; i < members.size() && weightSum > 0; ++i) {
        counts[i] = std::min(spans[i], static_cast<qint64>(total * (members[i].visitRate * spans[i]) / weightSum));
        assigned += counts[i];
    }
    // Shares were rounded down, so some visits may be left over. Three equal members sharing 10
    // get 3 each, and the tenth goes to the first with a free day. Full members are passed over.
    while (assigned < total) {
        for (size_t i = 0; i < members.size() && assigned < total; ++i) {
            if (counts[i] < spans[i]) {
                ++counts[i];
                ++assigned;
            }
        }
    }
    for (size_t i = 0; i < members.size(); ++i)
        counts[i] = std::min(counts[i], spans[i]);
    return counts;
}

} // namespace

std::vector<Visit> makeVisits(Dice &dice, std::vector<DemoMember> &members, const QDate &first,
                              const std::optional<qint64> &wanted)
{
    const QDateTime now = Clock::now();
    const QDate today = now.date();
    const int nowMinute = now.time().hour() * 60 + now.time().minute();
    const std::vector<qint64> counts = visitCounts(members, today, wanted);
    std::vector<Visit> visits;
    visits.reserve(static_cast<size_t>(std::accumulate(counts.begin(), counts.end(), qint64(0))));
    for (size_t i = 0; i < members.size(); ++i) {
        const DemoMember &m = members[i];
        const qint64 span = m.join.daysTo(m.lastVisitDay) + 1;
        qint64 need = counts[i];
        // A day is taken with a chance of visits still needed over days left: 2 visits in 5 days
        // start at 2/5, then 1/4 after a hit or 2/4 after a miss. Once the two numbers are equal
        // every remaining day is taken, so a count no larger than the span is always met.
        for (qint64 d = 0; d < span && need > 0; ++d) {
            // Selection sampling: exactly `need` of the remaining days.
            if (dice.below(static_cast<int>(span - d)) >= need)
                continue;
            --need;
            const QDate date = m.join.addDays(d);
            Visit v;
            v.member = static_cast<int>(i);
            v.day = static_cast<int>(first.daysTo(date));
            const int duration = dice.between(40, 120);
            if (date == today) {
                // Today's visits began within the last eight hours, but not before midnight. At
                // 10:00 (600), someone in at 550 for 70 minutes would leave at 620, so they are
                // still inside and out stays -1.
                v.in = static_cast<qint16>(std::max(0, nowMinute - dice.below(8 * 60)));
                v.out = v.in + duration <= nowMinute ? static_cast<qint16>(v.in + duration) : -1;
            } else {
                v.in = static_cast<qint16>(m.evening ? dice.between(16 * 60, 22 * 60 + 30)
                                                     : dice.between(6 * 60, 10 * 60 + 30));
                // Times are minutes of one day, so a late stay is cut at 23:59: in at 1350 for 120
                // minutes gives 1439, not 1470.
                v.out = dice.percent(3) ? -1 : static_cast<qint16>(std::min(v.in + duration, 23 * 60 + 59));
            }
            visits.push_back(v);
        }
    }
    // The gym enters visits day by day, as people walk in.
    std::sort(visits.begin(), visits.end(), [](const Visit &a, const Visit &b) {
        return a.day != b.day ? a.day < b.day : a.in != b.in ? a.in < b.in : a.member < b.member;
    });
    return visits;
}

std::vector<Marker> markersOf(Dice &dice, const DemoMember &m, const std::vector<Payment> &payments, const QDate &today)
{
    const QDate yesterday = today.addDays(-1);
    const QString id = QString::number(m.id);
    std::vector<Marker> markers;
    if (m.status == QLatin1String("active")) {
        // Dated yesterday rather than today, so the alert is due again in today's sweep.
        if (m.expiry <= yesterday.addDays(7)) {
            markers.push_back({QStringLiteral("notified_expiry_") + id, yesterday});
        } else if (m.periods > 1) {
            // Alerted daily until the last renewal was paid.
            markers.push_back({QStringLiteral("notified_expiry_") + id, std::min(payments.back().date, yesterday)});
        }
        return markers;
    }
    // Members deactivated by hand get neither the expiry nor the deactivation marker, since no
    // sweep changed their status.
    if (m.kind != Kind::Deactivated)
        markers.push_back({QStringLiteral("notified_expiry_") + id, m.expiry.addDays(1)});
    if (m.status == QLatin1String("inactive")) {
        const QDate inactiveSince = m.updatedAt.date();
        if (m.kind != Kind::Deactivated)
            markers.push_back({QStringLiteral("notified_deactivate_") + id, inactiveSince});
        // The date falls one to nine days ago, but not before the member became inactive. For
        // someone inactive for months, from is nine days ago, span is 8 and the offset runs from 0
        // to 8.
        const QDate from = std::max(inactiveSince, today.addDays(-9));
        const int span = static_cast<int>(from.daysTo(yesterday));
        markers.push_back(
            {QStringLiteral("notified_motivation_") + id, from.addDays(span > 0 ? dice.below(span + 1) : 0)});
    }
    return markers;
}

} // namespace DemoHistory

/*
 * Gathers the figures of the reports screen in one pass of synchronous queries. load() fixes the
 * moment, derives the day range from it, asks the payment and member repositories for their parts
 * and fills in the rest with its own aggregate queries. Results that may be absent leave the
 * defaults of the figures standing.
 */
#include "reports/report_repository.h"

#include <QSqlQuery>
#include <QStringList>

#include "fees/payment_repository.h"
#include "utils/clock.h"
#include "utils/formatters.h"

namespace {

QSqlQuery run(const QString &sql, const QVariantList &arguments = {})
{
    return DatabaseHelper::instance().exec(sql, arguments);
}

int count(const QString &sql, const QVariantList &arguments)
{
    QSqlQuery query = run(sql, arguments);
    return query.next() ? query.value(0).toInt() : 0;
}

} // namespace

ReportFigures ReportRepository::load(ReportPeriod period) const
{
    // One clock reading feeds the range, the month of the new members and the check-in day, so
    // these agree even if midnight passes during the load.
    const QDateTime now = Clock::now();
    const ReportRange range = ReportRange::of(period, now);
    const PaymentRepository payments;

    ReportFigures figures;
    figures.revenue = payments.getRevenueForPeriod(range.firstDay, range.lastDay);
    figures.monthlyRevenue = payments.getMonthlyRevenue(range.chartMonths);
    figures.memberStats = MemberRepository().getMemberStats();

    if (const auto top = topPlan()) {
        figures.topPlan = top->name;
        figures.topPlanCount = top->members;
    }
    if (const auto peak = peakMonth()) {
        figures.bestMonth = monthLabel(peak->month);
        figures.bestMonthTotal = peak->total;
    }
    figures.newThisMonth = membersJoinedIn(now.date().toString(QStringLiteral("yyyy-MM")));

    const int active = figures.memberStats.active;
    const int total = figures.memberStats.total;
    // Takings of all time, not of the period, over the members active now: 90000 from 30 active
    // members gives 3000. The test avoids a division by zero.
    figures.avgPerMember = active > 0 ? totalRevenue() / active : 0.0;
    // Starting with 100.0 keeps the arithmetic in floating point: 30 active of 40 gives 75, where
    // 30 / 40 in integers would give 0.
    figures.retention = total > 0 ? 100.0 * active / total : 0.0;
    figures.todayCheckIns = checkInsOn(range.lastDay);
    return figures;
}

std::optional<ReportRepository::TopPlan> ReportRepository::topPlan() const
{
    QSqlQuery query = run(QStringLiteral("SELECT plan, COUNT(*) AS cnt FROM members WHERE status='active' "
                                         "GROUP BY plan ORDER BY cnt DESC, plan ASC LIMIT 1"));
    if (!query.next())
        return std::nullopt;
    return TopPlan{query.value(0).toString(), query.value(1).toInt()};
}

std::optional<ReportRepository::PeakMonth> ReportRepository::peakMonth() const
{
    // Stored dates start "yyyy-MM": the month without strftime on every payment.
    QSqlQuery query = run(QStringLiteral("SELECT substr(payment_date, 1, 7) AS m, SUM(amount) AS total "
                                         "FROM payments GROUP BY m ORDER BY total DESC, m ASC LIMIT 1"));
    if (!query.next())
        return std::nullopt;
    return PeakMonth{query.value(0).toString(), query.value(1).toDouble()};
}

// "2025-03" splits into "2025" and "03", and "03" converts to 3. An empty month splits into a
// single part and so ends at the dash.
QString ReportRepository::monthLabel(const QString &yearMonth)
{
    const QStringList parts = yearMonth.split(QLatin1Char('-'));
    if (parts.size() == 2) {
        bool ok = false;
        const QString abbr = DateHelper::monthAbbr(parts.at(1).toInt(&ok));
        if (ok && !abbr.isEmpty())
            return abbr + QLatin1Char(' ') + parts.at(0);
    }
    return QString::fromUtf8(ReportFigures::kNone);
}

int ReportRepository::membersJoinedIn(const QString &yearMonth) const
{
    // strftime gives NULL for a date SQLite cannot read, so such members are not counted.
    return count(QStringLiteral("SELECT COUNT(*) AS cnt FROM members WHERE strftime('%Y-%m', join_date) = ?"),
                 {yearMonth});
}

double ReportRepository::totalRevenue() const
{
    QSqlQuery query = run(QStringLiteral("SELECT SUM(amount) AS total FROM payments"));
    return query.next() ? query.value(0).toDouble() : 0.0;
}

int ReportRepository::checkInsOn(const QString &date) const
{
    return count(QStringLiteral("SELECT COUNT(*) AS cnt FROM attendance WHERE date = ?"), {date});
}

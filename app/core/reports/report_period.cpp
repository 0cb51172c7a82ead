/*
 * Turns a chosen period and a moment into the inclusive day range and chart length the reports are
 * queried with, and into its caption. The moment comes from the caller, so both functions read no
 * clock.
 */
#include "reports/report_period.h"

#include "utils/formatters.h"

namespace {
constexpr qint64 kWeekSeconds = 604'800;
}

ReportRange ReportRange::of(ReportPeriod period, const QDateTime &now)
{
    const QDate today = now.date();
    ReportRange range;
    range.lastDay = DateHelper::toIso(today);
    switch (period) {
    case ReportPeriod::Week:
        // From noon on 10 March this reaches back to 3 March.
        range.firstDay = DateHelper::toIso(now.addSecs(-kWeekSeconds));
        range.chartMonths = 1;
        break;
    case ReportPeriod::Month:
        range.firstDay = DateHelper::toIso(QDate(today.year(), today.month(), 1));
        range.chartMonths = 6;
        break;
    case ReportPeriod::Year:
        range.firstDay = DateHelper::toIso(QDate(today.year(), 1, 1));
        range.chartMonths = 12;
        break;
    }
    return range;
}

QString periodLabel(ReportPeriod period, const QDate &today)
{
    switch (period) {
    case ReportPeriod::Week:
        return QStringLiteral("Last 7 days");
    case ReportPeriod::Year:
        return QStringLiteral("This year (%1)").arg(today.year());
    case ReportPeriod::Month:
        // Month shares the final return, so a value outside the enum also gets a caption.
        break;
    }
    return QStringLiteral("This month");
}

#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The period whose takings the reports show.
enum class ReportPeriod { Week, Month, Year };

// What a period covers at a moment: the days of its takings ("yyyy-MM-dd",
// both included, the last always today) and how many months its chart
// reaches back.
struct ReportRange
{
    QString firstDay;
    QString lastDay;
    int chartMonths = 6;

    // Week: the date 7 x 24 hours before now, so eight calendar dates count;
    // month: the 1st of this month; year: 1 January.
    static ReportRange of(ReportPeriod period, const QDateTime &now);
};

// The caption under the period's total: "Last 7 days", "This month",
// "This year (2025)".
QString periodLabel(ReportPeriod period, const QDate &today);

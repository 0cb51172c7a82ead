#pragma once

#include <QString>

#include <optional>

#include "reports/report_figures.h"
#include "reports/report_period.h"

// The reports' figures: the period's takings and chart months through the
// payment repository, the member counts through the member repository, and
// the insight queries of its own. "Today" is the Clock's local date.
// Stateless; every call may throw DatabaseError.
class ReportRepository final
{
public:
    // Every figure, read fresh.
    ReportFigures load(ReportPeriod period) const;

    struct TopPlan
    {
        QString name;
        int members = 0;
    };
    // The plan most active members are on; ties go to the name first in
    // alphabetical order. Absent when no member is active.
    std::optional<TopPlan> topPlan() const;

    struct PeakMonth
    {
        QString month; // "yyyy-MM", empty for payments without a readable date
        double total = 0;
    };
    // The calendar month with the highest takings of all time, every payment
    // type counted; ties go to the earlier month. Absent without payments.
    std::optional<PeakMonth> peakMonth() const;
    // "Mar 2025" for "2025-03"; "—" when the text is not a year and a month.
    static QString monthLabel(const QString &yearMonth);

    // Members of any status who joined in the month ("yyyy-MM").
    int membersJoinedIn(const QString &yearMonth) const;
    // The sum of every payment ever made.
    double totalRevenue() const;
    // Attendance records of the day, checked out or not.
    int checkInsOn(const QString &date) const;
};

#pragma once

#include <QString>

#include "database/database_helper.h"
#include "members/member_repository.h"

// Everything the reports screen shows, read together by one load. Empty
// tables give zeros and "—".
struct ReportFigures
{
    static constexpr auto kNone = "\u2014";

    double revenue = 0;
    // One row per calendar month with payments, oldest first: "month"
    // ("yyyy-MM"), "total", "count", "joining_total", "monthly_total".
    Rows monthlyRevenue;
    MemberStats memberStats;
    QString topPlan = QString::fromUtf8(kNone);
    int topPlanCount = 0;
    QString bestMonth = QString::fromUtf8(kNone); // e.g. "Mar 2025"
    double bestMonthTotal = 0;
    int newThisMonth = 0;
    double avgPerMember = 0;
    double retention = 0; // percent
    int todayCheckIns = 0;
};

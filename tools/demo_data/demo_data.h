#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

struct DemoOptions
{
    int members = 10000;
    // Days of history before today: join dates, payments and visits lie in it.
    int days = 365;
    // Exact number of attendance rows; when absent each member visits at a
    // rate of their own (roughly a third of the days they are paid up).
    std::optional<qint64> attendanceRows;
    quint32 seed = 1;
    // Called with a short line now and then ("attendance 40%").
    std::function<void(const QString &line)> progress;
};

struct DemoSummary
{
    int members = 0;
    qint64 payments = 0;
    qint64 attendance = 0;
    int expenses = 0;
    int markers = 0;
};

// Fills the database that DatabaseHelper::instance() has open (opening it by
// its usual path rule when it is not) with a plausible gym: members on the
// active plans, their joining and renewal payments, daily visits, monthly
// expenses, a gym profile (only over the defaults) and the sweep's alert
// markers.
//
// The data is laid out as if the status sweep last ran yesterday: statuses
// match yesterday's calendar, so the first sweep of today still has its daily
// work to do (memberships ending yesterday expire, grace periods ending today
// deactivate, the week's expiry alerts are due again).
//
// Everything is relative to Clock::now(); for a pinned clock and one seed the
// rows are identical. New rows are appended (roll numbers continue from the
// highest in use); each table is written in one transaction, rows in the
// order the gym would have entered them. Throws DatabaseError.
class DemoData final
{
public:
    DemoData() = delete;

    static DemoSummary generate(const DemoOptions &options);
};

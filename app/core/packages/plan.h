#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

class RowReader;

// One membership package, a row of the plans table. Members keep a copy of
// the plan's name and fees, so a plan can change or go without touching them.
struct Plan
{
    std::optional<qint64> id; // absent until inserted
    QString name;
    int durationMonths = 1;
    double joiningFee = 0; // absent in old rows: 0
    double price = 0;      // the fee for one plan period, shown as the monthly fee
    QString description;   // absent: empty
    bool isActive = true;

    static Plan fromMap(const QVariantMap &map);
    static Plan read(const RowReader &row);
    // Every column but the id, for insert and update; is_active as 1 or 0.
    QVariantMap toMap() const;

    friend bool operator==(const Plan &, const Plan &) = default;
};

#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

class QSqlQuery;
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
    // Every remaining row of a query.
    static QList<Plan> fromQuery(QSqlQuery &query);
    // Every column but the id, for insert and update; is_active as 1 or 0.
    QVariantMap toMap() const;

    friend bool operator==(const Plan &, const Plan &) = default;
};

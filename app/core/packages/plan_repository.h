#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "packages/plan.h"

// The membership packages. Stateless; every call may throw DatabaseError.
class PlanRepository final
{
public:
    // Every plan, active ones first, each group cheapest first.
    QList<Plan> getAllPlans() const;
    // The plans offered to a new member, cheapest first.
    QList<Plan> getActivePlans() const;
    // The first plan carrying this name, active or not.
    std::optional<Plan> findByName(const QString &name) const;

    // Returns the new row's id.
    qint64 addPlan(const Plan &plan) const;
    void updatePlan(qint64 id, const Plan &plan) const;
    void setActive(qint64 id, bool active) const;
    void deletePlan(qint64 id) const;
};

#include "packages/plan_repository.h"

#include "database/database_helper.h"
#include "database/row_reader.h"

namespace {

const QString kPlans = QStringLiteral("plans");
const QString kById = QStringLiteral("id = ?");

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

QList<Plan> plansOf(const Rows &rows)
{
    QList<Plan> plans;
    plans.reserve(rows.size());
    for (const Row &row : rows)
        plans.append(Plan::fromMap(row));
    return plans;
}

} // namespace

QList<Plan> PlanRepository::getAllPlans() const
{
    return plansOf(db().query(kPlans, {}, {}, QStringLiteral("is_active DESC, price ASC")));
}

QList<Plan> PlanRepository::getActivePlans() const
{
    return plansOf(db().query(kPlans, QStringLiteral("is_active = 1"), {}, QStringLiteral("price ASC")));
}

std::optional<Plan> PlanRepository::findByName(const QString &name) const
{
    const Rows rows = db().query(kPlans, QStringLiteral("name = ?"), {name}, {}, 1);
    if (rows.isEmpty())
        return std::nullopt;
    return Plan::fromMap(rows.first());
}

qint64 PlanRepository::addPlan(const Plan &plan) const
{
    return db().insert(kPlans, plan.toMap());
}

void PlanRepository::updatePlan(qint64 id, const Plan &plan) const
{
    db().update(kPlans, plan.toMap(), kById, {id});
}

void PlanRepository::setActive(qint64 id, bool active) const
{
    db().update(kPlans, {{QStringLiteral("is_active"), active ? 1 : 0}}, kById, {id});
}

void PlanRepository::deletePlan(qint64 id) const
{
    db().remove(kPlans, kById, {id});
}

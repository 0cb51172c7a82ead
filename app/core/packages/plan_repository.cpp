#include "packages/plan_repository.h"

#include "database/database_helper.h"
#include "database/row_reader.h"
#include "database/sql.h"

#include <QSqlQuery>

namespace {

const QString kPlans = QStringLiteral("plans");
const QString kById = QStringLiteral("id = ?");

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

QList<Plan> plansOf(const QString &sql, const QVariantList &arguments = {})
{
    QSqlQuery query = db().exec(sql, arguments);
    return Plan::fromQuery(query);
}

} // namespace

QList<Plan> PlanRepository::getAllPlans() const
{
    return plansOf(QStringLiteral("SELECT * FROM plans ORDER BY is_active DESC, price ASC"));
}

QList<Plan> PlanRepository::getActivePlans() const
{
    return plansOf(QStringLiteral("SELECT * FROM plans WHERE is_active = 1 ORDER BY price ASC"));
}

std::optional<Plan> PlanRepository::findByName(const QString &name) const
{
    const QList<Plan> plans = plansOf(QStringLiteral("SELECT * FROM plans WHERE name = ? LIMIT ?"), {name, 1});
    if (plans.isEmpty())
        return std::nullopt;
    return plans.first();
}

qint64 PlanRepository::addPlan(const Plan &plan) const
{
    return db().exec(Sql::insertOrReplace(kPlans, plan.toMap())).lastInsertId().toLongLong();
}

void PlanRepository::updatePlan(qint64 id, const Plan &plan) const
{
    db().exec(Sql::update(kPlans, plan.toMap(), kById, {id}));
}

void PlanRepository::setActive(qint64 id, bool active) const
{
    db().exec(QStringLiteral("UPDATE plans SET is_active = ? WHERE id = ?"), {active ? 1 : 0, id});
}

void PlanRepository::deletePlan(qint64 id) const
{
    db().exec(QStringLiteral("DELETE FROM plans WHERE id = ?"), {id});
}

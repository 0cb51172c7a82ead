/*
 * Reads and writes the plans table and records changes in the activity log. Reads go through
 * plansOf(), which runs the SQL and turns the rows into Plan values. The writers run their
 * statement and their log entry inside one transaction, so that a change and its record belong
 * together. An exception from either step leaves the method and reaches the caller.
 */
#include "packages/plan_repository.h"

#include "activity/activity_log.h"
#include "database/database_helper.h"
#include "database/row_reader.h"
#include "database/sql.h"
#include "utils/formatters.h"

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
    // fromQuery() takes a non-const reference, so the result needs a named variable.
    QSqlQuery query = db().exec(sql, arguments);
    return Plan::fromQuery(query);
}

QString described(const Plan &plan)
{
    // One arg() call with three texts fills the markers in a single pass, so a plan name
    // containing "%2" is printed as it is. Chained calls would substitute into the name.
    return QStringLiteral("%1 (%2, %3)")
        .arg(plan.name, TextFormat::plural(plan.durationMonths, QStringLiteral("month")),
             CurrencyFormatter::format(plan.price));
}

void log(const char *action, qint64 id, const QString &detail)
{
    ActivityLog::append(QLatin1String(action), std::nullopt, id, detail);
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
    return db().transaction([&] {
        // The map holds no id, so the database assigns one. It is read from this query's result
        // and serves both the log entry and the return value.
        const qint64 id = db().exec(Sql::insertOrReplace(kPlans, plan.toMap())).lastInsertId().toLongLong();
        log(ActivityLog::Action::PackageAdd, id, QStringLiteral("Added package ") + described(plan));
        return id;
    });
}

void PlanRepository::updatePlan(qint64 id, const Plan &plan) const
{
    db().transaction([&] {
        // The map carries is_active too, so a plan passed in with isActive left at its default of
        // true is written as active.
        db().exec(Sql::update(kPlans, plan.toMap(), kById, {id}));
        log(ActivityLog::Action::PackageEdit, id, QStringLiteral("Edited package ") + described(plan));
    });
}

void PlanRepository::setActive(qint64 id, bool active) const
{
    db().transaction([&] {
        db().exec(QStringLiteral("UPDATE plans SET is_active = ? WHERE id = ?"), {active ? 1 : 0, id});
        // Only the id is passed in, so the name is read back for the log. An id without a row
        // changes nothing in the table, and the entry then shows the number instead of a name.
        const QList<Plan> plans = plansOf(QStringLiteral("SELECT * FROM plans WHERE id = ?"), {id});
        log(ActivityLog::Action::PackageEdit, id,
            (active ? QStringLiteral("Turned on package ") : QStringLiteral("Turned off package ")) +
                (plans.isEmpty() ? QString::number(id) : plans.first().name));
    });
}

void PlanRepository::deletePlan(qint64 id) const
{
    db().transaction([&] {
        // Read before the delete, because the log text needs the name, duration and price, which
        // are gone afterwards. An unknown id leaves no log entry here, unlike in setActive().
        const QList<Plan> plans = plansOf(QStringLiteral("SELECT * FROM plans WHERE id = ?"), {id});
        db().exec(QStringLiteral("DELETE FROM plans WHERE id = ?"), {id});
        if (!plans.isEmpty())
            log(ActivityLog::Action::PackageDelete, id, QStringLiteral("Deleted package ") + described(plans.first()));
    });
}

/*
 * Runs the plan repository against a database and checks the order of plans, lookup by name,
 * defaults for NULL columns and the write operations. init() builds a TestEnv before a test and
 * cleanup() drops it afterwards, so a test may deactivate or delete plans without disturbing the
 * next. The tests count on three default plans being present at the start.
 */
#include <memory>

#include <QTest>

#include "database/database_helper.h"
#include "packages/plan_repository.h"
#include "support/test_env.h"

// The packages: their order, lookup by name, and rows written by older versions.
class TestPlanRepository final : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void defaultPlansInOrder();
    void inactivePlansGoLastAndLeaveTheChoice();
    void findByNameIncludesInactive();
    void oldRowsReadWithDefaults();
    void addUpdateDelete();

private:
    static QStringList names(const QList<Plan> &plans);
    std::unique_ptr<TestEnv> m_env;
    PlanRepository m_plans;
};

QStringList TestPlanRepository::names(const QList<Plan> &plans)
{
    QStringList result;
    for (const Plan &plan : plans)
        result.append(plan.name);
    return result;
}

void TestPlanRepository::defaultPlansInOrder()
{
    const QList<Plan> plans = m_plans.getAllPlans();
    QCOMPARE(names(plans), (QStringList{"Basic Monthly", "Quarterly Plan", "Yearly Premium"}));
    QCOMPARE(plans.at(1).durationMonths, 3);
    QCOMPARE(plans.at(1).joiningFee, 500.0);
    QCOMPARE(plans.at(1).price, 6500.0);
    QCOMPARE(plans.at(1).description, QString());
    QVERIFY(plans.at(1).isActive);
}

void TestPlanRepository::inactivePlansGoLastAndLeaveTheChoice()
{
    const QList<Plan> before = m_plans.getAllPlans();
    // Basic Monthly moves from first to last, while the other two keep their order.
    m_plans.setActive(*before.first().id, false);
    QCOMPARE(names(m_plans.getAllPlans()), (QStringList{"Quarterly Plan", "Yearly Premium", "Basic Monthly"}));
    QCOMPARE(names(m_plans.getActivePlans()), (QStringList{"Quarterly Plan", "Yearly Premium"}));
    QVERIFY(!m_plans.getAllPlans().last().isActive);
}

void TestPlanRepository::findByNameIncludesInactive()
{
    const qint64 id = *m_plans.findByName("Quarterly Plan")->id;
    m_plans.setActive(id, false);
    // The id has to stay the same, since deactivating changes the existing row.
    QCOMPARE(m_plans.findByName("Quarterly Plan")->id, std::optional<qint64>(id));
    // The lookup is case-sensitive.
    QCOMPARE(m_plans.findByName("quarterly plan"), std::nullopt);
    // The quote must be taken as part of a name; as SQL text it would change the condition.
    QCOMPARE(m_plans.findByName("' OR 1=1 --"), std::nullopt);
}

void TestPlanRepository::oldRowsReadWithDefaults()
{
    // Goes past the repository to store NULLs, which must read back as an empty description and an
    // active plan.
    DatabaseHelper::instance().exec(
        "INSERT INTO plans (name, duration_months, price, joining_fee, description, is_active) "
        "VALUES ('Old', 4, 1000, 0, NULL, NULL)");
    const Plan old = *m_plans.findByName("Old");
    QCOMPARE(old.durationMonths, 4);
    QCOMPARE(old.description, QString());
    QVERIFY(old.isActive);
}

void TestPlanRepository::addUpdateDelete()
{
    // The emoji lies outside the 16-bit range and needs a surrogate pair in QString, so storing
    // and lookup must keep both halves.
    Plan plan{std::nullopt, "Students 🎓", 6, 0, 12000, "Card at the desk", true};
    const qint64 id = m_plans.addPlan(plan);
    QCOMPARE(m_plans.findByName("Students 🎓")->id, std::optional<qint64>(id));

    plan.name = "Students";
    plan.isActive = false;
    // plan.id is still nullopt here; the id argument picks the row.
    m_plans.updatePlan(id, plan);
    const Plan stored = *m_plans.findByName("Students");
    QCOMPARE(stored.id, std::optional<qint64>(id));
    QCOMPARE(stored.description, QStringLiteral("Card at the desk"));
    QVERIFY(!stored.isActive);

    m_plans.deletePlan(id);
    QCOMPARE(m_plans.findByName("Students"), std::nullopt);
    QCOMPARE(m_plans.getAllPlans().size(), 3);
}

QTEST_GUILESS_MAIN(TestPlanRepository)
#include "tst_plan_repository.moc"

#include "database/migration.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>

#include "database/database_helper.h"
#include "database/schema.h"
#include "database/settings.h"
#include "database/sql.h"
#include "utils/database_error.h"

namespace Migration {

namespace {

// A null QString binds as SQL NULL; settings values are NOT NULL text.
QString settingText(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

template<typename Body> void inTransaction(const QSqlDatabase &db, Body &&body)
{
    run(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        body();
        run(db, QStringLiteral("COMMIT"));
    } catch (...) {
        Sql::execIgnoringFailure(db, QStringLiteral("ROLLBACK"));
        throw;
    }
}

bool hasTable(const QSqlDatabase &db, const QString &name)
{
    QSqlQuery query =
        Sql::exec(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {name});
    return query.next();
}

void insertDefaultPlans(const QSqlDatabase &db)
{
    for (const auto &plan : Schema::defaultPlans())
        Sql::exec(db,
                  QStringLiteral("INSERT INTO plans (name, duration_months, joining_fee, price, is_active) "
                                 "VALUES (?, ?, ?, ?, 1)"),
                  {plan.name, plan.durationMonths, plan.joiningFee, plan.price});
}

void createVersion3Tables(const QSqlDatabase &db)
{
    for (const QString &statement : Schema::createVersion3Tables())
        run(db, statement);
}

void createSchema(const QSqlDatabase &db)
{
    for (const QString &statement : Schema::createTables())
        run(db, statement);
    createVersion3Tables(db);
    insertDefaultPlans(db);
    for (const auto &[key, value] : Schema::defaultSettings())
        Sql::exec(db, QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?)"), {key, settingText(value)});
}

void addVersion1Columns(const QSqlDatabase &db)
{
    for (const QString &statement : Schema::upgradeFromVersion1())
        Sql::execIgnoringFailure(db, statement);
}

void upgradeFromVersion1(const QSqlDatabase &db)
{
    addVersion1Columns(db);
    for (const auto &[key, value] : Schema::defaultSettings()) {
        if (key.contains(QLatin1String("template")) || key.contains(QLatin1String("message")))
            Sql::exec(db, QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"),
                      {key, settingText(value)});
    }
}

// Tables without a version stamp: their rows and settings stay; what is
// missing is added.
void adoptUnversioned(const QSqlDatabase &db)
{
    for (const QString &statement : Schema::createTables())
        run(db, statement);
    addVersion1Columns(db);
    QSqlQuery plans = Sql::exec(db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM plans)"));
    const bool hasPlans = plans.next() && plans.value(0).toInt() == 1;
    plans.finish();
    if (!hasPlans) {
        insertDefaultPlans(db);
    }
    for (const auto &[key, value] : Schema::defaultSettings())
        Sql::exec(db, QStringLiteral("INSERT OR IGNORE INTO settings (key, value) VALUES (?, ?)"),
                  {key, settingText(value)});
}

// Receipt numbers, voids, freezes and the activity log. Existing payments
// are numbered in id order.
void upgradeToVersion3(const QSqlDatabase &db)
{
    for (const QString &statement : Schema::upgradeToVersion3())
        Sql::execIgnoringFailure(db, statement);
    createVersion3Tables(db);
    for (const QString &statement : Schema::numberPayments())
        run(db, statement);
    // A gym that never changed its receipt text gets the one with the number;
    // a text of its own stays as it is.
    const QString receipt = QStringLiteral("receipt_template");
    Sql::exec(db, QStringLiteral("UPDATE settings SET value = ? WHERE key = ? AND value = ?"),
              {Schema::defaultTemplate(receipt), receipt, Schema::previousReceiptTemplate()});
}

} // namespace

void run(const QSqlDatabase &db, const QString &sql)
{
    Sql::exec(db, sql);
}

int userVersion(const QSqlDatabase &db)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("PRAGMA user_version"));
    return query.next() ? query.value(0).toInt() : 0;
}

QString newerVersionMessage(int version)
{
    return QStringLiteral("This database was made by a newer version of Travik (version %1).").arg(version);
}

void migrate(const QSqlDatabase &db)
{
    // Read before any write: a newer file is never touched.
    const int version = userVersion(db);
    if (version == DatabaseHelper::kSchemaVersion)
        return;
    if (version > DatabaseHelper::kSchemaVersion)
        throw DatabaseError(newerVersionMessage(version));
    inTransaction(db, [&] {
        if (version == 0 && !hasTable(db, QStringLiteral("members"))) {
            createSchema(db);
        } else {
            if (version == 1)
                upgradeFromVersion1(db);
            else if (version == 0)
                adoptUnversioned(db);
            upgradeToVersion3(db);
        }
        run(db, QStringLiteral("PRAGMA user_version = %1").arg(DatabaseHelper::kSchemaVersion));
    });
}

void repair(const QSqlDatabase &db)
{
    // The check below reads the counter, so a file that lost a table (a
    // version-3 file edited elsewhere) gets it back first.
    if (!hasTable(db, QStringLiteral("counters")) || !hasTable(db, QStringLiteral("activity_log")))
        inTransaction(db, [&] { createVersion3Tables(db); });
    QSqlQuery done = Sql::exec(db, Schema::repairsDone());
    if (done.next() && done.value(0).toInt() == 1)
        return;
    done.finish();
    for (const QString &statement : Schema::repairColumns())
        Sql::execIgnoringFailure(db, statement);
    inTransaction(db, [&] {
        for (const QString &statement : Schema::createIndexes() + Schema::lookupIndexes())
            run(db, statement);
        run(db, Schema::createExpensesTable());
        run(db, Schema::backfillJoiningPayments());
        // Rows written by something other than this program's payment code
        // (an import, an older build, a tool) are numbered here.
        for (const QString &statement : Schema::numberPayments())
            run(db, statement);
        run(db, QStringLiteral("INSERT OR IGNORE INTO settings (key, value) "
                               "VALUES ('motivation_reminder_interval_days', '3')"));
        Sql::exec(db, QStringLiteral("INSERT OR IGNORE INTO settings (key, value) VALUES (?, ?)"),
                  {Settings::motivationTemplate.name(), Settings::motivationTemplate.defaultText()});
    });
}

} // namespace Migration

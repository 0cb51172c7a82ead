#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The statements and default rows of schema version 3.
namespace Schema {

struct DefaultPlan
{
    QString name;
    int durationMonths;
    double joiningFee;
    double price;
};

using Setting = std::pair<QString, QString>;

// members, attendance, payments, plans, settings, in that order.
QStringList createTables();
QString createExpensesTable();
// activity_log and counters.
QStringList createVersion3Tables();
QStringList createIndexes();
// The indexes the lists, the dashboard and the reports look rows up by, made
// on every file when it is opened (and so on an older file the first time).
QStringList lookupIndexes();

QList<DefaultPlan> defaultPlans();
// The nine rows a new database starts with, in order.
QList<Setting> defaultSettings();
QString defaultTemplate(const QString &key);
// The receipt template's default before it named the receipt number: a
// stored text still equal to it becomes the current default on upgrade.
QString previousReceiptTemplate();

// Version 1 to 2; each statement may fail when its change is already there.
QStringList upgradeFromVersion1();
// Version 2 to 3: the columns of receipt numbers, voids and freezes; each
// statement may fail when its column is already there.
QStringList upgradeToVersion3();
// Gives every payment without a receipt number one, in id order, above every
// number handed out so far; an expiry adjustment (no money taken) gets none.
QStringList numberPayments();
// Moves the receipt counter one past every number handed out or stored;
// takenReceiptNumber then reads it. Both inside the payment's own write
// transaction, the counter first, so that two connections never share one.
QString takeReceiptNumber();
QString takenReceiptNumber();
// Columns older files may lack; run on every opening, failures ignored.
QStringList repairColumns();
// One joining payment for every member with a joining fee and none yet.
QString backfillJoiningPayments();
// One row, one value: 1 when every repair above has nothing left to do, so an
// opening need not take the write lock.
QString repairsDone();
// The tables every Travik database has, whatever its version.
QStringList requiredTables();

} // namespace Schema

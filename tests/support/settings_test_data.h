#pragma once

#include <QString>

// Rows the settings tests set their figures up with.
namespace SettingsTestData {

// A payment of amount on date (a member is made for it on first use).
void addPayment(double amount, const QString &date);
// An expense row written as stored, category text included.
qint64 addExpense(const QString &title, double amount, const QString &date, const QString &category);

} // namespace SettingsTestData

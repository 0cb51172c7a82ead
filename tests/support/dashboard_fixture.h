#pragma once

#include <QString>

#include "members/member.h"

// A small gym for the dashboard's tests, relative to the pinned clock
// (today 2025-03-05 unless a test moves it).
namespace DashboardFixture {

QString daysFromToday(int days);

// A member whose expiry lies expiryOffset days from today; roll numbers in
// the order added. Fee 2500 on "Basic Monthly".
Member addMember(const QString &name, int expiryOffset, const QString &status = QStringLiteral("active"),
                 bool dismissed = false);
// A visit today (or dayOffset days away), checked out when asked.
void checkIn(const Member &member, bool checkedOut = false, int dayOffset = 0);
void addPayment(const Member &member, double amount, int dayOffset = 0);

// The stored mark of a member.
bool isDismissed(const Member &member);
bool isReminded(const Member &member);

} // namespace DashboardFixture

#pragma once

#include <QDate>
#include <QString>

#include <optional>

#include "members/member.h"

// Pausing a membership: from today for a number of days, the expiry moving
// out by as many. While frozen the member cannot check in, the sweep neither
// expires nor alerts them and the due lists leave them out. The freeze ends
// by itself after its last day, or early by unfreeze, which gives the unused
// days back. Each freeze and unfreeze is recorded as an amount-0 adjustment
// payment carrying its reason, like an expiry adjustment.
namespace MembershipFreeze {

inline constexpr int kMinDays = 1;
inline constexpr int kMaxDays = 90;

// An SQL condition over members with one "?" for today ("yyyy-MM-dd"): the
// member is not frozen that day.
QString notFrozenCondition();

// What a freeze of `days` from today would write.
struct FreezeDates
{
    QString from;      // today
    QString until;     // the last frozen day: today + days - 1
    QString newExpiry; // the expiry + days
};

// Why the member cannot be frozen today for `days`, in the words the sheet
// shows; nullopt when it can.
std::optional<QString> refusal(const Member &member, int days);
// The dates of the freeze; nullopt when refusal() refuses it.
std::optional<FreezeDates> freezeDates(const Member &member, int days);

// What an unfreeze today would write.
struct UnfreezeDates
{
    int unusedDays = 0; // today to the last frozen day, both included
    QString newExpiry;  // the expiry moved back by the unused days
};
// nullopt when the member is not frozen today or the expiry is unreadable.
std::optional<UnfreezeDates> unfreezeDates(const Member &member);

// Freezes the stored member for `days` with the reason (trimmed, required):
// freeze columns, expiry, status active, both alert marks cleared and the
// adjustment row, in one transaction. Reads the member as stored at that
// moment. Throws TravikError with the refusal, DatabaseError on failure.
// Returns the member as stored after it.
Member freeze(qint64 memberId, int days, const QString &reason);
// Ends the freeze today: the unused days come off the expiry, the freeze
// columns are cleared, the status follows the new expiry (expired before
// today, else active), with its adjustment row, in one transaction. Throws
// as freeze() does, also when the member is not frozen.
Member unfreeze(qint64 memberId, const QString &reason);

// "Frozen until 15 Jan 2027"; empty when not frozen.
QString frozenUntilText(const Member &member);
// "NAME — membership frozen until 15 Jan 2027"
QString checkInRefusal(const Member &member);

} // namespace MembershipFreeze

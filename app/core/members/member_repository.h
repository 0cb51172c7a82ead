#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

#include "members/member.h"

enum class PaymentMethod;

// The counts behind the dashboard and the notification center.
struct MemberStats
{
    int total = 0;
    int active = 0;
    int expired = 0;
    int overdue = 0;      // due, not inactive, not dismissed
    int overdueTotal = 0; // due, not inactive, dismissed or not
    int expiring = 0;     // active, 1 to 7 days left, not dismissed

    // Under the keys "total", "active", "expired", "overdue", "overdue_total"
    // and "expiring".
    QMap<QString, int> toMap() const;

    friend bool operator==(const MemberStats &, const MemberStats &) = default;
};

// The only writer of member rows, and the counting and listing queries over
// them. Stateless; every call may throw DatabaseError. "Today" is the local
// date of the Clock, "in 7 days" the local date 7 x 24 hours from now.
class MemberRepository final
{
public:
    MemberRepository() = default;

    // Ordered by roll number; only the given status when one is given.
    QList<Member> getAllMembers(const std::optional<QString> &status = std::nullopt) const;
    std::optional<Member> getMemberById(qint64 id) const;

    // Stores a new member: a roll number below 1 takes the next free one, an
    // empty uuid a fresh one; both timestamps become now. Returns the stored
    // member with its id.
    Member addMember(const Member &member) const;
    // A registration: stores the member (as addMember) with its joining
    // payment (only when the member's joining fee is above 0) and its first
    // monthly payment of monthlyFee for months, paid by method, in one
    // transaction. The payments are dated today, the day the money is taken,
    // whatever the membership's start date (its joinDate). Returns the
    // stored member.
    Member registerMember(const Member &draft, PaymentMethod method, int months) const;
    // One above the highest roll number; 1 for an empty gym.
    int nextRollNo() const;
    // Writes every column of the member, its status and expiry included, and
    // raises the inactive alert when the edit made it inactive. Throws when
    // the member has no id.
    void updateMember(const Member &member) const;

    MemberStats getMemberStats() const;

    // Runs the status sweep; onDone fires once its statuses and markers are
    // written (the paced alert hooks follow on the event loop), onFailed with
    // the error when a statement failed. Both fire before this returns.
    void updateStatuses(std::function<void()> onDone = {},
                        std::function<void(const QString &error)> onFailed = {}) const;

    // Active members expiring after today and within 7 days, soonest first.
    QList<Member> getExpiringMembers(bool includeDismissed = false) const;
    // Members not inactive whose expiry is today or earlier, oldest first.
    QList<Member> getDueMembers(bool includeDismissed = false) const;

    void dismissNotification(qint64 id) const;
    void restoreNotification(qint64 id) const;
    // Dismisses every member the notification center lists (due and expiring).
    void dismissAllNotifications() const;
    void updateFeeReminded(qint64 id) const;

    // A renewal: the new expiry, status active, both marks cleared.
    void updateMemberExpiry(qint64 id, const QString &newExpiry) const;
    void deactivateMember(qint64 id) const;
    // Undoes a deactivation: the status follows the expiry (active when it is
    // today or later, expired before), and nothing else changes, the alert
    // marks included. Returns the status written; throws when there is no
    // member with the id.
    MemberStatus reactivateMember(qint64 id) const;
    // Sets a new expiry (status expired when it lies before today, else
    // active), clears both marks and records an amount-0 "adjustment" payment
    // naming both dates and the reason, all in one transaction.
    void adjustMemberExpiry(qint64 id, const QString &newExpiry, const QString &oldExpiry, const QString &reason) const;

    // Active members with an attendance row on date ("yyyy-MM-dd"), checked
    // out or not, by roll number: getAllMembers("active") narrowed to that
    // day's visitors in one statement.
    QList<Member> getActiveMembersCheckedInOn(const QString &date) const;
};

#include "members/due_member_order.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QDate>

#include "utils/clock.h"

namespace {

// Member::daysLeft, without its general date reader for the stored form
// "yyyy-MM-dd" (a calendar date: whole days from today).
int daysLeftOf(const Member &member, const QDate &today)
{
    if (member.expiresOn.size() == 10) {
        const QDate expiry = QDate::fromString(member.expiresOn, Qt::ISODate);
        if (expiry.isValid())
            return static_cast<int>(today.daysTo(expiry));
    }
    return member.daysLeft();
}

} // namespace

QList<Member> DueMemberOrder::sorted(const QList<Member> &members)
{
    // Days left once per member, not per comparison.
    struct Key
    {
        bool reminded;
        int daysLeft;
        qsizetype at;
    };
    std::vector<Key> keys;
    keys.reserve(std::size_t(members.size()));
    const QDate today = Clock::today();
    for (qsizetype i = 0; i < members.size(); ++i)
        keys.push_back({members.at(i).reminderSent == 1, daysLeftOf(members.at(i), today), i});
    // Stable, so members alike keep the loaded order (oldest expiry first).
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        return std::pair(a.reminded, a.daysLeft) < std::pair(b.reminded, b.daysLeft);
    });
    QList<Member> result;
    result.reserve(members.size());
    for (const Key &key : keys)
        result.append(members.at(key.at));
    return result;
}

QList<Member> DueMemberOrder::search(const QList<Member> &members, const QString &query)
{
    const QString wanted = query.trimmed().toLower();
    if (wanted.isEmpty())
        return members;
    QList<Member> result;
    for (const Member &member : members) {
        if (member.fullName.toLower().contains(wanted) || member.rollNoDisplay().contains(wanted) ||
            member.phone.toLower().contains(wanted))
            result.append(member);
    }
    return result;
}

QList<Member> DueMemberOrder::filtered(const QList<Member> &members, const QString &query)
{
    return search(sorted(members), query);
}

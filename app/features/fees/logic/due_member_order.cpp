/*
 * Orders members for fee reminders and narrows them by a search text. filtered() sorts first and
 * then searches; search() keeps the order it is given, so the matches stay sorted.
 */
#include "features/fees/logic/due_member_order.h"

#include <algorithm>
#include <utility>
#include <vector>

QList<Member> DueMemberOrder::sorted(const QList<Member> &members)
{
    // daysLeft parses the expiry date: once per member, not per comparison.
    struct Key
    {
        bool reminded;
        int daysLeft;
        qsizetype at;
    };
    std::vector<Key> keys;
    keys.reserve(std::size_t(members.size()));
    // Only a reminderSent of exactly 1 counts as reminded. The index leads back to the member, so
    // the sort moves small keys instead of whole members.
    for (qsizetype i = 0; i < members.size(); ++i)
        keys.push_back({members.at(i).reminderSent == 1, members.at(i).daysLeft(), i});
    // Stable, so members alike keep the loaded order (oldest expiry first).
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        // false sorts before true, so members not yet reminded come first, then those with fewer
        // days left: (true, 2), (false, 5), (false, -1) become (false, -1), (false, 5), (true, 2).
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
    // A blank query means no search and returns the whole list.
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

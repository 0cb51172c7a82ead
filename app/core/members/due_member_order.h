#pragma once

#include <QList>
#include <QString>

#include "members/member.h"

// The due list's order and search: members not yet reminded before the
// reminded ones, each group the longest overdue first; the search keeps the
// members whose name, roll number or phone contains the trimmed text,
// whatever its case.
class DueMemberOrder final
{
public:
    DueMemberOrder() = delete;

    static QList<Member> sorted(const QList<Member> &members);
    static QList<Member> search(const QList<Member> &members, const QString &query);
    // sorted, then search: what the Due tab lists.
    static QList<Member> filtered(const QList<Member> &members, const QString &query);
};

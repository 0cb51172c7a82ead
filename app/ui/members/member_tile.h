#pragma once

#include <QColor>
#include <QString>

struct Member;

// What a member's tile in the list shows, apart from the avatar: the status
// pill and the plan-and-phone line. Plain functions so the list model, the
// screenshots and the tests agree on one wording.
class MemberTile final
{
public:
    MemberTile() = delete;

    struct StatusBadge
    {
        QString text;
        QColor color;

        friend bool operator==(const StatusBadge &, const StatusBadge &) = default;
    };

    // By the member's standing, in its colour: "Inactive"; "Overdue Nd"
    // (fewer than 1 day left); "Nd left" for expiring and active.
    static StatusBadge badge(const Member &member, int daysLeft);
    static StatusBadge badge(const Member &member);
    // "plan • phone".
    static QString subtitle(const Member &member);
};

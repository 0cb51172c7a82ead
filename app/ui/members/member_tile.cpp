/*
 * Turns a member into the badge and subtitle of a list tile. The standing picks both the colour
 * and the wording, and the shorter badge() fills in the member's own day count.
 */
#include "members/member_tile.h"

#include "kit/app_theme.h"
#include "members/member.h"
#include "members/membership_freeze.h"

MemberTile::StatusBadge MemberTile::badge(const Member &member, int daysLeft)
{
    const MemberStanding standing = member.standing(daysLeft);
    const QColor color = AppColors::standing(standing);
    switch (standing) {
    case MemberStanding::Inactive:
        return {memberStandingWord(standing), color};
    case MemberStanding::Frozen:
        return {MembershipFreeze::frozenUntilText(member), color};
    case MemberStanding::Overdue:
        // The count is negative or zero here, so the sign is turned: -3 reads as 3d, and 0 as 0d.
        return {QStringLiteral("%1 %2d").arg(memberStandingWord(standing)).arg(-daysLeft), color};
    case MemberStanding::Expiring:
    case MemberStanding::Active:
        break;
    }
    return {QStringLiteral("%1d left").arg(daysLeft), color};
}

MemberTile::StatusBadge MemberTile::badge(const Member &member)
{
    return badge(member, member.daysLeft());
}

QString MemberTile::subtitle(const Member &member)
{
    return member.plan + QStringLiteral(" \u2022 ") + member.phone;
}

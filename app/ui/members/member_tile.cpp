#include "members/member_tile.h"

#include "kit/app_theme.h"
#include "members/member.h"

MemberTile::StatusBadge MemberTile::badge(const Member &member, int daysLeft)
{
    if (member.isInactive())
        return {QStringLiteral("Inactive"), AppColors::textHint()};
    if (daysLeft < 1)
        return {QStringLiteral("Overdue %1d").arg(-daysLeft), AppColors::error()};
    const QString left = QStringLiteral("%1d left").arg(daysLeft);
    return {left, daysLeft <= 7 ? AppColors::amber() : AppColors::accent()};
}

MemberTile::StatusBadge MemberTile::badge(const Member &member)
{
    return badge(member, member.daysLeft());
}

QString MemberTile::subtitle(const Member &member)
{
    return member.plan + QStringLiteral(" \u2022 ") + member.phone;
}

/*
 * Builds printable member cards by trimming and formatting a member's fields. The list overload
 * calls the single one for each member and keeps their order.
 */
#include "printing/card_data.h"

#include "utils/formatters.h"

CardData CardData::from(const Member &member, const QString &gymName)
{
    CardData card;
    card.gymName = gymName.trimmed().isEmpty() ? QStringLiteral("My Gym") : gymName.trimmed();
    card.fullName = member.fullName.trimmed();
    // An empty path counts as no photo, so a photoPath that is set is never empty.
    if (member.photoPath && !member.photoPath->isEmpty())
        card.photoPath = member.photoPath;
    card.rollLabel = member.rollLabel();
    card.plan = member.plan;
    card.validUntil = DateHelper::toDisplay(member.expiresOn);
    // Roll number 7 gets the payload "#0007". For 0 the payload stays empty, although rollLabel is
    // filled all the same.
    if (member.rollNo >= 1)
        card.payload = member.rollLabel();
    return card;
}

QList<CardData> CardData::from(const QList<Member> &members, const QString &gymName)
{
    QList<CardData> cards;
    cards.reserve(members.size());
    for (const Member &member : members)
        cards.append(from(member, gymName));
    return cards;
}

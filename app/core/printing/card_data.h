#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "members/member.h"

// Everything a printed member card carries, as it is printed.
struct CardData
{
    QString gymName;
    QString fullName;
    std::optional<QString> photoPath; // the member's photo, when one is set
    QString rollLabel;                // "#0007"
    QString plan;
    QString validUntil; // "21 Jan 2027"
    // What the card's QR code and barcode hold: the roll label, which the
    // attendance roll field takes as typed by a scanner. Empty for a roll
    // number the field refuses (0 or less): such a card carries no codes.
    QString payload;

    // gymName blank or empty: "My Gym", as the other printouts say.
    static CardData from(const Member &member, const QString &gymName);
    static QList<CardData> from(const QList<Member> &members, const QString &gymName);
};

/*
 * Turns a member's standing and days left into the words, colours and message choices on display.
 * The functions keep no state and work everything out from the member passed in, so a caller must
 * ask again after the member changes. daysLeft() and reminderOptions() read the day count once and
 * pass it on to standing(), so the text and its colour rest on the same number.
 */
#include "members/profile_rules.h"

#include <QObject>

#include "kit/app_theme.h"
#include "members/member.h"
#include "members/membership_freeze.h"
#include "utils/formatters.h"

namespace ProfileRules {

Tone statusBadge(const Member &member)
{
    const MemberStanding standing = member.standing();
    // Frozen is the one standing whose badge shows something other than its standing word: the
    // text about the end of the freeze.
    if (standing == MemberStanding::Frozen)
        return {MembershipFreeze::frozenUntilText(member), AppColors::standing(standing)};
    return {memberStandingWord(standing), AppColors::standing(standing)};
}

DaysTile daysLeft(const Member &member)
{
    const int d = member.daysLeft();
    const QColor color = AppColors::standing(member.standing(d));
    // The last day still counts as left: d = 0 gives "Days Left" over "0d", while d = -12 gives
    // "Expired" with the count turned positive, "12 days ago".
    if (d < 0)
        return {QObject::tr("Expired"), {dayCountText(-d) + QObject::tr(" ago"), color}};
    return {QObject::tr("Days Left"), {QString::number(d) + QStringLiteral("d"), color}};
}

QList<ReminderOption> reminderOptions(const Member &member)
{
    const int d = member.daysLeft();
    const MemberStanding standing = member.standing(d);
    const Tone inactive{memberStandingWord(MemberStanding::Inactive), AppColors::standing(MemberStanding::Inactive)};
    QList<ReminderOption> options;
    options.append(
        {Reminder::Welcome,
         QObject::tr("Welcome Message"),
         QStringLiteral("person_add"),
         {QObject::tr("Onboarding"), AppColors::secondary()},
         QObject::tr("Send plan registration details, paid fee breakdown, and roll number to new members.")});
    // Exactly one of the two fee cards is added. At d = -3 the alert is tagged "3d Overdue", but
    // an inactive member gets the "Inactive" tag instead.
    if (d < 0) {
        options.append({Reminder::Overdue, QObject::tr("Overdue Alert"), QStringLiteral("warning"),
                        standing == MemberStanding::Inactive
                            ? inactive
                            : Tone{QString::number(-d) + QObject::tr("d Overdue"), AppColors::standing(standing)},
                        QObject::tr("Notify member that their active package expired ") + dayCountText(-d) +
                            QObject::tr(" ago.")});
    } else {
        // Here d is 0 or more, so an overdue standing can only mean the last day. An expiring
        // member with d = 5 gets "Due in 5d". Only the text changes in those cases; the colour
        // already follows the standing.
        Tone tag{QObject::tr("Paid/Active"), AppColors::standing(standing)};
        if (standing == MemberStanding::Inactive)
            tag = inactive;
        else if (standing == MemberStanding::Overdue)
            tag.text = QObject::tr("Due today");
        else if (standing == MemberStanding::Expiring)
            tag.text = QObject::tr("Due in ") + QString::number(d) + QStringLiteral("d");
        options.append(
            {Reminder::ExpiryReminder, QObject::tr("Fee Expiry Reminder"), QStringLiteral("schedule"), tag,
             QObject::tr("Remind member that their package will expire in ") + dayCountText(d) + QStringLiteral(".")});
    }
    // Independent of the expiry, so this card can follow either fee card.
    if (member.isInactive()) {
        options.append({Reminder::Motivation, QObject::tr("Motivation Comeback"), QStringLiteral("fitness_center"),
                        inactive,
                        QObject::tr("Send a motivational message to encourage this inactive member to return. "
                                    "No fee talk — just inspiration!")});
    }
    options.append({Reminder::DirectChat,
                    QObject::tr("Open Direct Chat"),
                    QStringLiteral("chat"),
                    {QObject::tr("Quick Chat"), AppColors::accent()},
                    QObject::tr("Open a blank standard WhatsApp chat to send personalized messages.")});
    return options;
}

} // namespace ProfileRules

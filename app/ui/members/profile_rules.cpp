#include "members/profile_rules.h"

#include <QObject>

#include "kit/app_theme.h"
#include "members/member.h"
#include "utils/formatters.h"

namespace ProfileRules {

Tone statusBadge(const Member &member)
{
    const int d = member.daysLeft();
    if (d <= 0)
        return {QObject::tr("Overdue"), AppColors::error()};
    if (member.isExpiringSoon())
        return {QObject::tr("Expiring"), AppColors::amber()};
    return {member.status.toUpper(), AppColors::accent()};
}

Tone daysLeft(const Member &member)
{
    const int d = member.daysLeft();
    const QColor color = d < 1 ? AppColors::error() : d <= 7 ? AppColors::amber() : AppColors::accent();
    return {QString::number(d) + QStringLiteral("d"), color};
}

QList<ReminderOption> reminderOptions(const Member &member)
{
    const int d = member.daysLeft();
    QList<ReminderOption> options;
    options.append(
        {Reminder::Welcome,
         QObject::tr("Welcome Message"),
         QStringLiteral("person_add"),
         {QObject::tr("Onboarding"), AppColors::secondary()},
         QObject::tr("Send plan registration details, paid fee breakdown, and roll number to new members.")});
    if (d < 0) {
        options.append({Reminder::Overdue,
                        QObject::tr("Overdue Alert"),
                        QStringLiteral("warning"),
                        {QString::number(-d) + QObject::tr("d Overdue"), AppColors::error()},
                        QObject::tr("Notify member that their active package expired ") + TextFormat::days(-d) +
                            QObject::tr(" ago.")});
    } else {
        const Tone tag =
            member.isExpiringSoon()
                ? Tone{QObject::tr("Due in ") + QString::number(d) + QStringLiteral("d"), AppColors::amber()}
                : Tone{QObject::tr("Paid/Active"), AppColors::accent()};
        options.append({Reminder::ExpiryReminder, QObject::tr("Fee Expiry Reminder"), QStringLiteral("schedule"), tag,
                        QObject::tr("Remind member that their package will expire in ") + TextFormat::days(d) +
                            QStringLiteral(".")});
    }
    if (member.isInactive()) {
        options.append({Reminder::Motivation,
                        QObject::tr("Motivation Comeback"),
                        QStringLiteral("fitness_center"),
                        {QObject::tr("Inactive"), AppColors::orange()},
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

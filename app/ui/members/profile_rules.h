#pragma once

#include <QColor>
#include <QList>
#include <QString>

struct Member;

// What the member profile and its reminder dialog show for a member, by
// its days left (d) and status: the header's badge, the colour of the
// days-left figure and the message choices.
namespace ProfileRules {

struct Tone
{
    QString text;
    QColor color;
};

// d <= 0 "Overdue" red; 1..7 "Expiring" amber; above 7 the status in capitals, green.
Tone statusBadge(const Member &member);
// "12d", red below 1, amber 1..7, green from 8.
Tone daysLeft(const Member &member);

enum class Reminder { Welcome, Overdue, ExpiryReminder, Motivation, DirectChat };

struct ReminderOption
{
    Reminder kind;
    QString title;
    QString iconName;
    Tone tag; // also the card's accent colour
    QString description;
};

// The dialog's cards in order: the welcome, either the overdue alert (d < 0)
// or the expiry reminder, the comeback for an inactive member, the direct chat.
QList<ReminderOption> reminderOptions(const Member &member);

} // namespace ProfileRules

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

// The member's standing word in its colour: "Inactive" whatever the expiry,
// else "Overdue" (d <= 0), "Expiring" (1..7) or "Active".
Tone statusBadge(const Member &member);

// The days-left tile: "Days Left" over "12d", or, once the expiry has
// passed, "Expired" over "12 days ago"; in the standing's colour.
struct DaysTile
{
    QString caption;
    Tone value;
};
DaysTile daysLeft(const Member &member);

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
// The fee card's tag never contradicts the standing: "Inactive" for an
// inactive member, "Due today" on the last day, "Paid/Active" only while active.
QList<ReminderOption> reminderOptions(const Member &member);

} // namespace ProfileRules

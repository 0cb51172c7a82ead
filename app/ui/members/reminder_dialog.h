#pragma once

#include <QList>
#include <QPointer>

#include "kit/dialog_frame.h"
#include "members/member.h"
#include "members/profile_rules.h"

class ReminderOptionCard;

// "Send Reminder": the WhatsApp messages the profile can send to one
// member, as cards. Choosing a card closes the dialog, then composes the
// message from the member as loaded when the dialog opened and hands the
// chat link to the system. A fee reminder that was handed over marks the
// member reminded; a link that could not be opened shows a red bar and
// marks nothing. "Cancel" or Esc closes it without sending.
class ReminderDialog final : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReminderDialog)

public:
    ReminderDialog(const Member &member, const QString &gymName, QWidget *anyWidgetInWindow);

    QList<ReminderOptionCard *> cards() const { return m_cards; }
    ReminderOptionCard *card(ProfileRules::Reminder kind) const;

    // Composes and opens the message of the card (what choosing it does
    // after the dialog closed). True once the link was handed to the system;
    // every failure is shown in a red bar.
    bool send(ProfileRules::Reminder kind) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<QWidget> m_opener;
    Member m_member;
    QString m_gymName;
    QList<ReminderOptionCard *> m_cards;
};

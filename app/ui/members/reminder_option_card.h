#pragma once

#include "kit/clickable_card.h"
#include "members/profile_rules.h"

class Badge;
class QLabel;

// One choice of the reminder dialog: the icon in the card's accent colour,
// the title with a small tag, and a description line. Takes the keyboard
// focus; Space or Enter chooses it, as a click does.
class ReminderOptionCard final : public ClickableCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReminderOptionCard)

public:
    explicit ReminderOptionCard(const ProfileRules::ReminderOption &option, QWidget *parent = nullptr);

    const ProfileRules::ReminderOption &option() const { return m_option; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ProfileRules::ReminderOption m_option;
};

#pragma once

#include "kit/clickable_card.h"

// A quick action of the dashboard: a card with an emoji over a bold label
// (side by side when the card is too low for both lines). Space or Enter
// presses it when it has the focus.
class QuickActionButton final : public ClickableCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickActionButton)

public:
    QuickActionButton(const QString &emoji, const QString &label, QWidget *parent = nullptr);

    QString emoji() const { return m_emoji; }
    QString label() const { return text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont emojiFont() const;
    QFont labelFont() const;

    QString m_emoji;
};

#pragma once

#include "kit/app_theme.h"
#include "kit/clickable_card.h"

class QVariantAnimation;

// One choice of a row of tiles (a payment method, a renewal mode): a top
// line over a bottom line in a rounded box, highlighted in the accent when
// checked, the highlight fading in. A click checks it and never unchecks it;
// the row's owner unchecks the others. Tab stops at every tile (unlike an
// exclusive button group, which Tab enters only at its checked button);
// Space or Enter chooses the focused one.
class ChoiceTile final : public ClickableCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoiceTile)

public:
    explicit ChoiceTile(QWidget *parent = nullptr);

    void setLines(const QString &top, const QString &bottom);
    QString topText() const { return m_top; }
    QString bottomText() const { return m_bottom; }
    void setLineStyles(TextStyle top, TextStyle bottom);

    // 0 unselected … 1 selected (in between while the highlight fades).
    double highlight() const { return m_highlight; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void fadeTo(double target);
    void updateAccessibleName();

    QVariantAnimation *m_fade = nullptr;
    QString m_top;
    QString m_bottom;
    TextStyle m_topStyle = TextStyle::TitleLarge;
    TextStyle m_bottomStyle = TextStyle::BodySmall;
    double m_highlight = 0.0;
};

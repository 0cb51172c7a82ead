#pragma once

#include "kit/clickable_card.h"
#include "packages/plan.h"

class QVariantAnimation;

// One package in the member form: name, duration, description and fee
// pills at the left; the joining fee, the price "/month" and, when chosen,
// a check mark at the right. Chosen, it gets a 2-px accent border and accent
// name and price, eased in over 200 ms. Takes the keyboard focus: Space or
// Enter chooses it, the arrow keys ask for the previous or next card. In
// an exclusive group a click never takes the choice away.
class PlanCard final : public ClickableCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanCard)

public:
    static constexpr int kSelectionMs = 200;

    explicit PlanCard(const Plan &plan, QWidget *parent = nullptr);

    const Plan &plan() const { return m_plan; }
    // 0 unchosen, 1 chosen, in between while the change animates.
    double selection() const { return m_selection; }

    // "1 month", "3 months".
    static QString durationText(int months);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // -1 for the previous card (Left, Up), +1 for the next (Right, Down).
    void stepRequested(int step);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void animateTo(double target);
    int contentHeight() const;

    Plan m_plan;
    QVariantAnimation *m_animation = nullptr;
    double m_selection = 0.0;
};

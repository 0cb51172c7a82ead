#pragma once

#include <QList>
#include <QWidget>

#include <optional>

#include "packages/plan.h"

class PlanCard;
class QButtonGroup;
class QVBoxLayout;
class Spinner;

// The member form's package choice: one PlanCard per plan in the order
// given, one chosen at a time; a spinner while there are no plans. The
// arrow keys move the focus along the cards; Space or Enter chooses.
class PlanPicker final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanPicker)

public:
    explicit PlanPicker(QWidget *parent = nullptr);

    void setPlans(const QList<Plan> &plans);
    const QList<PlanCard *> &cards() const { return m_cards; }
    bool isEmpty() const { return m_cards.isEmpty(); }

    // Shows the plan of this id as chosen, without emitting planChosen.
    void setSelectedId(std::optional<qint64> id);
    std::optional<qint64> selectedId() const;

signals:
    // The user chose a card.
    void planChosen(const Plan &plan);

private:
    void step(PlanCard *from, int step);

    QVBoxLayout *m_layout = nullptr;
    Spinner *m_spinner = nullptr;
    QButtonGroup *m_group = nullptr;
    QList<PlanCard *> m_cards;
};

/*
 * Keeps a column of cards matching a list of plans and reports the user's choice. The choice is
 * not stored separately: selectedId reads it from the checked card, and setPlans carries it over
 * by id when it rebuilds the cards. Clicks go out as planChosen, while arrow keys go through step,
 * which moves only the focus.
 */
#include "members/plan_picker.h"

#include <QButtonGroup>
#include <QScrollArea>
#include <QVBoxLayout>

#include "kit/app_theme.h"
#include "kit/progress.h"
#include "members/plan_card.h"

PlanPicker::PlanPicker(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_spinner(new Spinner(28, this))
    , m_group(new QButtonGroup(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(AppMetrics::kSpaceS - 2);
    m_layout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_group->setExclusive(true);
}

void PlanPicker::setPlans(const QList<Plan> &plans)
{
    // Must be read before the cards go, since their checks are the only record. If the new list
    // lacks this id, nothing ends up chosen.
    const std::optional<qint64> selected = selectedId();
    // The cards are deleted at once, so a slot called directly by planChosen must not call
    // setPlans: the emitting card and the plan it passes by reference would be destroyed during
    // the signal.
    for (PlanCard *card : std::as_const(m_cards))
        delete card;
    m_cards.clear();
    for (const Plan &plan : plans) {
        auto *card = new PlanCard(plan, this);
        card->setObjectName(QStringLiteral("planCard_%1").arg(plan.id.value_or(0)));
        m_group->addButton(card);
        m_layout->addWidget(card);
        m_cards.append(card);
        connect(card, &PlanCard::clicked, this, [this, card] { emit planChosen(card->plan()); });
        connect(card, &PlanCard::stepRequested, this, [this, card](int by) { step(card, by); });
    }
    for (qsizetype i = 1; i < m_cards.size(); ++i)
        setTabOrder(m_cards.at(i - 1), m_cards.at(i));
    m_spinner->setVisible(m_cards.isEmpty());
    setSelectedId(selected);
}

void PlanPicker::setSelectedId(std::optional<qint64> id)
{
    for (PlanCard *card : std::as_const(m_cards)) {
        if (id && card->plan().id == id) {
            // The group unchecks the previous card. setChecked emits toggled, which animates the
            // card, but not clicked, so planChosen stays quiet.
            card->setChecked(true);
            return;
        }
    }
    // Nothing chosen: an exclusive group keeps one checked, so lift it for a moment.
    m_group->setExclusive(false);
    for (PlanCard *card : std::as_const(m_cards))
        card->setChecked(false);
    m_group->setExclusive(true);
}

std::optional<qint64> PlanPicker::selectedId() const
{
    for (PlanCard *card : m_cards) {
        if (card->isChecked())
            return card->plan().id;
    }
    return std::nullopt;
}

void PlanPicker::step(PlanCard *from, int by)
{
    const qsizetype at = m_cards.indexOf(from);
    // There is no wrapping: with three cards, stepping by 1 from index 2 gives 3 and does nothing.
    const qsizetype to = at + by;
    if (at < 0 || to < 0 || to >= m_cards.size())
        return;
    PlanCard *card = m_cards.at(to);
    card->setFocus(Qt::TabFocusReason);
    // A scroll area follows Tab by itself but not a focus moved here.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
            scroll->ensureWidgetVisible(card);
            break;
        }
    }
}

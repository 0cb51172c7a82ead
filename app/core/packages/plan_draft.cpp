/*
 * Turns a plan into editable form texts and back, with an error check for the name and for each
 * fee. of() fills the draft, the error methods return an empty string for acceptable input, and
 * toPlan() builds the row without checking. Callers therefore need isValid() first, or a refused
 * fee becomes 0.
 */
#include "packages/plan_draft.h"

#include <cmath>

#include "utils/money.h"

PlanDraft PlanDraft::forNew()
{
    PlanDraft draft;
    draft.fee = QStringLiteral("2500");
    draft.joiningFee = QStringLiteral("1000");
    return draft;
}

PlanDraft PlanDraft::of(const Plan &plan)
{
    PlanDraft draft;
    draft.name = plan.name;
    draft.description = plan.description;
    draft.fee = wholeNumber(plan.price);
    draft.joiningFee = wholeNumber(plan.joiningFee);
    draft.durationMonths = plan.durationMonths;
    return draft;
}

QString PlanDraft::nameError() const
{
    return name.trimmed().isEmpty() ? QStringLiteral("Name required") : QString();
}

QString PlanDraft::feeError() const
{
    const std::optional<double> value = Money::parseNumber(fee);
    // Text that is no number gets its own message here; a number goes on to Money::feeError(),
    // which judges its range.
    if (!value)
        return QStringLiteral("Required");
    // A price below 0 would book negative money at every registration.
    return Money::feeError(fee);
}

QString PlanDraft::joiningFeeError() const
{
    if (joiningFee.trimmed().isEmpty())
        return {};
    return Money::feeError(joiningFee);
}

Plan PlanDraft::toPlan() const
{
    Plan plan;
    plan.name = name.trimmed();
    plan.durationMonths = durationMonths;
    plan.joiningFee = Money::parseFee(joiningFee).value_or(0.0);
    plan.price = Money::parseFee(fee).value_or(0.0);
    plan.description = description.trimmed();
    plan.isActive = true;
    return plan;
}

QString PlanDraft::wholeNumber(double amount)
{
    if (!std::isfinite(amount))
        return {};
    const double whole = std::round(amount);
    // Rounding -0.4 gives negative zero, which could print as "-0". It compares equal to 0, so
    // plain 0.0 is printed instead.
    return QString::number(whole == 0 ? 0.0 : whole, 'f', 0);
}

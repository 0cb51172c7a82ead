#include "packages/plan_draft.h"

#include <QLocale>

#include <cmath>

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
    return readAmount(fee) ? QString() : QStringLiteral("Required");
}

Plan PlanDraft::toPlan() const
{
    Plan plan;
    plan.name = name.trimmed();
    plan.durationMonths = durationMonths;
    plan.joiningFee = readAmount(joiningFee).value_or(0.0);
    plan.price = readAmount(fee).value_or(0.0);
    plan.description = description.trimmed();
    plan.isActive = true;
    return plan;
}

std::optional<double> PlanDraft::readAmount(const QString &text)
{
    static const QLocale numbers = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    bool ok = false;
    const double value = numbers.toDouble(text.trimmed(), &ok);
    // An overflow or a spelled-out infinity or NaN would reach the database
    // as a non-finite REAL.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString PlanDraft::wholeNumber(double amount)
{
    if (!std::isfinite(amount))
        return {};
    const double whole = std::round(amount);
    return QString::number(whole == 0 ? 0.0 : whole, 'f', 0);
}

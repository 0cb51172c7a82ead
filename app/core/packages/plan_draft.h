#pragma once

#include <QString>

#include <array>
#include <optional>

#include "packages/plan.h"

// The package form's values as the user typed them, and the plan row they
// make. Kept apart from the sheet so the rules are tested without widgets.
struct PlanDraft
{
    // The durations the form offers, in months.
    static constexpr std::array<int, 5> kDurations{1, 2, 3, 6, 12};

    QString name;
    QString description;
    QString fee;
    QString joiningFee;
    // May hold a stored value the form does not offer (4); kept unless the
    // user chooses another.
    int durationMonths = 1;

    // A new package: empty texts, fee "2500", joining fee "1000", 1 month.
    static PlanDraft forNew();
    // An existing package, its fees as rounded whole numbers.
    static PlanDraft of(const Plan &plan);

    // "Name required" for a name of blanks only, else empty.
    QString nameError() const;
    // "Required" when the fee does not read as an amount (Money::parseFee:
    // "2,500" and "Rs. 2,500" do), "Enter 0 or more" below 0, else empty.
    QString feeError() const;
    // Empty for no joining fee (0) or one that reads as 0 or more, else
    // Money::feeError's message.
    QString joiningFeeError() const;
    bool isValid() const { return nameError().isEmpty() && feeError().isEmpty() && joiningFeeError().isEmpty(); }

    // The row to write: trimmed texts, the fees read by Money::parseFee (0
    // when refused), active.
    Plan toPlan() const;

    // The amount rounded to a whole number, halves away from zero: 2499.5
    // gives "2500". Empty for a non-finite amount.
    static QString wholeNumber(double amount);
};

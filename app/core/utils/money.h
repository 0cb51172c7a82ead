#pragma once

#include <QString>

#include <optional>

// Amounts of money typed into a field, in rupees. Every reading accepts the
// forms people type: blanks around, a leading "Rs", "Rs." or "₨" (any case),
// thousands separators where they belong ("2,500", "1,250,000"), decimals
// and an exponent. "2,500", "Rs 2,500", "Rs. 2,500" and " 2500 " are all
// 2500. Refused: empty, letters, misplaced separators ("12,34"), overflow,
// NaN, infinity, digits of other scripts.
namespace Money {

// An amount to record (a payment, an expense): above 0.
std::optional<double> parseAmount(const QString &text);

// A filter bound: any finite number, also 0 and negative.
std::optional<double> parseBound(const QString &text);

// Any finite number, also 0 and negative.
std::optional<double> parseNumber(const QString &text);

// A price on a form (a package fee): 0 or more.
std::optional<double> parseFee(const QString &text);

// The message to show beside a field, empty when the text reads.
// For parseAmount: "Enter an amount, e.g. 2,500" or "Enter an amount above 0".
QString amountError(const QString &text);
// For parseFee: "Enter an amount, e.g. 2,500" or "Enter 0 or more".
QString feeError(const QString &text);
// For parseBound, where an empty field means no bound.
QString boundError(const QString &text);

} // namespace Money

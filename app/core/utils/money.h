#pragma once

#include <QString>

#include <optional>

// Amounts of money typed into a field, in rupees.
namespace Money {

// An amount to record (a fee, an expense): a finite decimal number above 0,
// blanks around it allowed ("2500", " 2500.75 ", "1e3"). Anything else is
// nullopt: empty, letters, 0, negative, "2,500", overflow, NaN, infinity,
// digits of other scripts.
std::optional<double> parseAmount(const QString &text);

// A filter bound: any finite decimal number, also 0 and negative, with the
// thousands separators the screen writes ("1,500"); nullopt for anything else.
std::optional<double> parseBound(const QString &text);

// A price on a form: any finite decimal number, also 0 and negative, without
// thousands separators; nullopt for anything else.
std::optional<double> parseNumber(const QString &text);

} // namespace Money

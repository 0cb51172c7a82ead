#pragma once

#include <QByteArray>
#include <QList>
#include <QStringView>

#include <optional>

// Code 128, code set B: every printable ASCII character, which is all a
// member card's roll label ("#0007") needs. Pure: the painter turns the
// modules into bars and adds the quiet zones.
namespace Code128 {

inline constexpr int kStartB = 104;
inline constexpr int kStop = 106;
// Modules of one symbol character; the stop takes 13.
inline constexpr int kSymbolModules = 11;
inline constexpr int kStopModules = 13;
// Blank modules a reader needs on either side of the bars.
inline constexpr int kQuietZoneModules = 10;

// The symbol values: start B, one value per character, the checksum (the
// start plus each value times its position, modulo 103) and the stop.
// nullopt for an empty text or any character outside space … tilde.
std::optional<QList<int>> encode(QStringView text);

// The widths of one symbol value's bars and spaces, bar first ("211214" for
// start B), or empty for a value outside 0 … 106.
QByteArray widths(int value);

// Every module from the first bar to the last, true for a dark one.
QList<bool> modules(const QList<int> &values);

// encode() and modules() together; nullopt as encode().
std::optional<QList<bool>> modulesFor(QStringView text);

} // namespace Code128

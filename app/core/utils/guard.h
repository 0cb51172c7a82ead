#pragma once

#include <QString>

#include <functional>

// Work started from a slot, a timer or a callback runs inside guarded(): no
// exception may reach Qt's event loop, where it would end the program.
namespace Guard {

// Inside a catch block: the text of the exception being handled.
QString currentErrorMessage();

// Runs body. On failure writes logPrefix + the error to the debug log, then
// hands the error to onError (which must not throw). True when body ran to
// its end.
bool guarded(const QString &logPrefix, const std::function<void()> &body,
             const std::function<void(const QString &error)> &onError = {});

} // namespace Guard

#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

#include "utils/guard.h"

// Long file work (a copy of a large database) off the GUI thread: the work
// runs on a pooled thread, and what it gave, or the text of what it threw
// (logged with logPrefix), comes back to the GUI thread. The result is
// delivered even when the screen that started it has gone, so that the
// service calls that must follow still happen; done checks its own screen.
namespace WorkerCall {

template<typename Value> struct Outcome
{
    std::optional<Value> value; // set when the work ran to its end
    QString error;              // otherwise why not
};

template<typename Value>
void run(const QString &logPrefix, std::function<Value()> work, std::function<void(Outcome<Value>)> done)
{
    QThreadPool::globalInstance()->start([logPrefix, work = std::move(work), done = std::move(done)] {
        auto outcome = std::make_shared<Outcome<Value>>();
        Guard::guarded(
            logPrefix, [&outcome, &work] { outcome->value = work(); },
            [&outcome](const QString &error) { outcome->error = error; });
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done, outcome] { done(std::move(*outcome)); }, Qt::QueuedConnection);
    });
}

// Hands a call from any thread to the GUI thread.
inline void toGuiThread(std::function<void()> call)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

} // namespace WorkerCall

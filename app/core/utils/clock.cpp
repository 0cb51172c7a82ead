/*
 * Serves the current time from one optional pinned moment, falling back to the system clock while
 * none is set.
 */
#include "utils/clock.h"

#include <optional>

namespace {
std::optional<QDateTime> &pinned()
{
    static std::optional<QDateTime> value;
    return value;
}
} // namespace

QDateTime Clock::now()
{
    return pinned() ? *pinned() : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::pin(const QDateTime &moment)
{
    pinned() = moment.toLocalTime();
}

void Clock::advance(qint64 msecs)
{
    // Without a pin there is nothing to move, so the call is ignored.
    if (pinned())
        pinned() = pinned()->addMSecs(msecs);
}

void Clock::unpin()
{
    pinned().reset();
}

bool Clock::isPinned()
{
    return pinned().has_value();
}

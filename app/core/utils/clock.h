#pragma once

#include <QDate>
#include <QDateTime>

// The one place the application reads the current date and time, so that
// every rule about "today" can be pinned and advanced in tests.
class Clock final
{
public:
    Clock() = delete;

    static QDateTime now();
    static QDate today();

    static void pin(const QDateTime &moment);
    static void advance(qint64 msecs);
    static void unpin();
    static bool isPinned();
};

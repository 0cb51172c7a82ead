#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A screen's reading off the GUI thread. The read runs on the readers'
// worker thread with a connection of its own to the database file (every
// DatabaseHelper call there goes to it, so the repositories read as they
// do on the GUI thread), and its result comes back to the GUI thread while
// the screen shows what it had, or its loading view. Reads run one after
// another, so two status sweeps never meet; the GUI thread's writes keep
// their own connection and transactions. A result that comes back after the
// same reader was asked for a newer one is dropped, as is one whose owner
// has gone.
class BackgroundReader final
{
public:
    // Results are delivered only while owner lives.
    explicit BackgroundReader(QObject *owner);
    Q_DISABLE_COPY_MOVE(BackgroundReader)

    // Starts read; loaded gets its value, failed the text of what it threw
    // (logged with logPrefix). Either runs on the GUI thread, never after a
    // newer start() of this reader.
    template<typename Value>
    void start(const QString &logPrefix, std::function<Value()> read, std::function<void(Value &&)> loaded,
               std::function<void(const QString &)> failed)
    {
        auto outcome = std::make_shared<Outcome<Value>>();
        const quint64 ticket = ++m_ticket;
        dispatch(
            logPrefix, [outcome, read = std::move(read)] { outcome->value = read(); },
            [outcome](const QString &error) { outcome->error = error; },
            [this, ticket, outcome, loaded = std::move(loaded), failed = std::move(failed)] {
                if (ticket != m_ticket)
                    return;
                m_busy = false;
                if (outcome->value)
                    loaded(std::move(*outcome->value));
                else
                    failed(outcome->error);
            });
    }

    // A read asked and its result not yet handed over.
    bool isReading() const { return m_busy; }
    // Drops the result of the read under way, if any.
    void cancel()
    {
        ++m_ticket;
        m_busy = false;
    }

    // Reads run on the calling thread and report before start() returns:
    // for tests, as the sweep's pause of zero is.
    static void setInline(bool inlineReads);
    static bool isInline();
    // Waits, turning the event loop, until every read started so far has
    // handed its result over; false after timeoutMs.
    static bool waitForIdle(int timeoutMs = 10'000);
    // Reads started and not yet handed over, by every reader.
    static int pendingReads();

private:
    template<typename Value> struct Outcome
    {
        std::optional<Value> value;
        QString error;
    };

    void dispatch(const QString &logPrefix, std::function<void()> work, std::function<void(const QString &)> onError,
                  std::function<void()> deliver);

    QPointer<QObject> m_owner;
    quint64 m_ticket = 0;
    bool m_busy = false;
};

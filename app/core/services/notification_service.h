#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <utility>

// Keeps membership statuses in step with the calendar and hands members to
// the alert hooks at most once per member, kind and day.
class NotificationService final
{
public:
    using Done = std::function<void(int handovers)>;
    using Failed = std::function<void(const QString &error)>;

    // One handover to an alert hook, as seen by an observer.
    struct Alert
    {
        enum class Kind { Expiry, MemberInactive, Motivation };

        Kind kind = Kind::Expiry;
        QString fullName;
        QString rollLabel;
        QString reason;   // MemberInactive only
        int daysLeft = 0; // Expiry only
    };
    using AlertObserver = std::function<void(const Alert &alert)>;

    static NotificationService &instance();

    // The status sweep. Completes through onDone with the number of alert
    // handovers, or through onFailed with the database error; statements
    // already run stay applied. Between handovers it waits pause() on the
    // event loop, never blocking it; with a pause of zero it completes
    // before returning.
    void checkAndNotifyAll(Done onDone, Failed onFailed = {});

    // The alert hooks: no visible effect.
    void showExpiryAlert(int daysLeft, const QString &fullName, const QString &rollLabel);
    void showMemberInactiveAlert(const QString &fullName, const QString &reason, const QString &rollLabel);
    void showMotivationAlert(const QString &fullName, const QString &rollLabel);

    // Sees every call of the hooks above; an empty observer removes it.
    void setAlertObserver(AlertObserver observer) { m_observer = std::move(observer); }

    std::chrono::milliseconds pause() const { return m_pause; }
    void setPause(std::chrono::milliseconds pause) { m_pause = pause; }

private:
    NotificationService() = default;

    void notify(const Alert &alert) const;

    std::chrono::milliseconds m_pause{200};
    AlertObserver m_observer;
};

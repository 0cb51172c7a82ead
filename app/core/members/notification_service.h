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

    // The status sweep. Runs its statements first (statuses and the markers
    // of the members it will hand over) and reports that through onApplied
    // with the number of handovers to come; then hands them over, waiting
    // pause() on the event loop after each, never blocking it, and completes
    // through onDone with the same number. A database error ends the run
    // through onFailed before any handover; the steps already committed stay
    // applied. With a pause of zero the whole run completes before returning.
    void checkAndNotifyAll(Done onDone, Failed onFailed = {}, Done onApplied = {});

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

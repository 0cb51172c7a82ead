#include "core/services/notification_service.h"

// Placeholder until the sweep lands.
NotificationService &NotificationService::instance()
{
    static NotificationService service;
    return service;
}

void NotificationService::checkAndNotifyAll(Done onDone, Failed)
{
    if (onDone)
        onDone(0);
}

void NotificationService::showExpiryAlert(int, const QString &, const QString &) {}
void NotificationService::showMemberInactiveAlert(const QString &, const QString &, const QString &) {}
void NotificationService::showMotivationAlert(const QString &, const QString &) {}

QString NotificationService::rollLabel(qint64 rollNo)
{
    return QStringLiteral("#") + QString::number(rollNo).rightJustified(4, QLatin1Char('0'));
}

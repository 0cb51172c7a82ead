// The dashboard's dialogs over the shell: the notification center as it
// opens, with every alert shown, with nothing left to do, and the "Dismiss
// All" question.

#include "dashboard/dashboard_screen.h"
#include "dashboard/notification_center_dialog.h"
#include "kit/dialog_frame.h"
#include "members/member_repository.h"
#include "shell/main_nav.h"
#include "shell/travik_app.h"
#include "shot_support.h"

#include <QPixmap>

namespace {

// Returns null when the dashboard is not a DashboardScreen, and otherwise whatever center the
// dashboard holds once the loop has settled. Callers check for null and close the center with
// closeCenter.
NotificationCenterDialog *openCenter(ShotContext &c)
{
    auto *dashboard = qobject_cast<DashboardScreen *>(c.nav.dashboard());
    if (dashboard == nullptr)
        return nullptr;
    // Read afresh before the center opens, because a shot may have changed the notifications
    // through the repository, behind the dashboard's back.
    dashboard->reload();
    dashboard->showNotificationCenter();
    settle();
    return dashboard->notificationCenter();
}

// Accepts null, and settles in either case so that the closing is finished before the next step.
void closeCenter(NotificationCenterDialog *center)
{
    if (center != nullptr)
        center->reject();
    settle();
}

const ShotRegistration opened{"dashboard_notifications", [](ShotContext &c) {
                                  NotificationCenterDialog *center = openCenter(c);
                                  if (center == nullptr)
                                      return;
                                  // The dialog is painted at its place on the screen relative to
                                  // the window, and left out if it is not visible.
                                  c.shooter.save(grabWithOverlays(c.app, {center}),
                                                 QStringLiteral("40_dashboard_notifications"), c.size);
                                  closeCenter(center);
                              }};

const ShotRegistration everyAlert{"dashboard_notifications_all", [](ShotContext &c) {
                                      NotificationCenterDialog *center = openCenter(c);
                                      if (center == nullptr)
                                          return;
                                      // The list has to be expanded and settled before the
                                      // picture, or it would repeat the one of the center as it
                                      // opens.
                                      center->viewAll();
                                      settle();
                                      c.shooter.save(grabWithOverlays(c.app, {center}),
                                                     QStringLiteral("41_dashboard_notifications_all"), c.size);
                                      closeCenter(center);
                                  }};

const ShotRegistration question{"dashboard_dismiss_all", [](ShotContext &c) {
                                    NotificationCenterDialog *center = openCenter(c);
                                    if (center == nullptr)
                                        return;
                                    center->confirmDismissAll();
                                    settle();
                                    // Fetched only after settling and possibly null;
                                    // grabWithOverlays skips a null entry, so the picture is then
                                    // of the center alone.
                                    DialogFrame *confirmation = center->dismissAllConfirmation();
                                    // List order is painting order: the question lies over the
                                    // center, and the center over the window.
                                    c.shooter.save(grabWithOverlays(c.app, {center, confirmation}),
                                                   QStringLiteral("42_dashboard_dismiss_all"), c.size);
                                    // The question is closed before the center beneath it, and by
                                    // rejecting, so the alerts are not dismissed.
                                    if (confirmation != nullptr)
                                        confirmation->reject();
                                    closeCenter(center);
                                }};

// Everything dismissed for the picture, then put back as it was.
const ShotRegistration upToDate{"dashboard_notifications_empty", [](ShotContext &c) {
                                    const MemberRepository members;
                                    // The ids are noted before anything is dismissed, since the
                                    // loop at the end needs them to undo it. A member who is both
                                    // due and expiring is listed twice and simply restored twice.
                                    QList<qint64> listed;
                                    for (const Member &member :
                                         members.getDueMembers(false) + members.getExpiringMembers(false))
                                        listed.append(*member.id);
                                    // Comes before openCenter, whose reload then picks up the
                                    // dismissals.
                                    members.dismissAllNotifications();
                                    NotificationCenterDialog *center = openCenter(c);
                                    if (center != nullptr) {
                                        c.shooter.save(grabWithOverlays(c.app, {center}),
                                                       QStringLiteral("43_dashboard_notifications_empty"), c.size);
                                        closeCenter(center);
                                    }
                                    // Outside the check for the center, so the notifications are
                                    // restored even when no picture could be made.
                                    for (const qint64 id : listed)
                                        members.restoreNotification(id);
                                    // Without this reload the dashboard would go on showing what
                                    // it read while everything was dismissed, and later shots
                                    // would picture that.
                                    if (auto *dashboard = qobject_cast<DashboardScreen *>(c.nav.dashboard()))
                                        dashboard->reload();
                                }};

} // namespace

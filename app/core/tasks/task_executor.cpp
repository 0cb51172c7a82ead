/*
 * Turns a task name into work, either the backup check alone or the status sweep followed by it,
 * and reports the result through one done callback. The sweep may finish after run() has returned,
 * so its callbacks capture what they need by value. Failures, thrown or handed over as text, end
 * in a logged line and done(false).
 */
#include "tasks/task_executor.h"

#include "backup/auto_backup_service.h"
#include "members/notification_service.h"
#include "utils/database_error.h"
#include "utils/guard.h"
#include "utils/log.h"

#include <memory>

namespace {
void log(const QString &line)
{
    qCDebug(lcTravik).noquote() << line;
}
} // namespace

TaskExecutor::Executor TaskExecutor::callbackDispatcher()
{
    return [](const QString &taskName, const QVariantMap &, Done done) {
        run(taskName, std::move(done));
    };
}

void TaskExecutor::run(const QString &taskName, Done done)
{
    TravikLog::install();
    // Completes exactly once, whichever path ends the task.
    auto finish = std::make_shared<Done>(std::move(done));
    const auto complete = [finish](bool ran) {
        if (*finish) {
            // Emptied before the call, so when the callback itself throws and guarded() goes on to
            // failed, complete(false) finds nothing left to run.
            const Done callback = std::move(*finish);
            *finish = nullptr;
            callback(ran);
        }
    };
    const QString errorPrefix = QStringLiteral("Background task error: ");
    // The text is dropped because guarded() has already logged it with the prefix.
    const auto failed = [complete](const QString &) {
        complete(false);
    };
    // A copy that was due and not made is a failed task: a scheduler's
    // monitoring must see it.
    const auto backUp = [] {
        const AutoBackupService::Outcome outcome = AutoBackupService::instance().checkAndRunBackup();
        if (outcome.kind == AutoBackupService::Outcome::Kind::Failed)
            throw TravikError(outcome.error);
    };
    Guard::guarded(
        errorPrefix,
        [&] {
            if (taskName == QLatin1String("autoBackupTask") || taskName == QLatin1String("travik_auto_backup")) {
                backUp();
                log(QStringLiteral("Background task completed: Auto backup check."));
                complete(true);
                return;
            }
            NotificationService::instance().checkAndNotifyAll(
                [complete, errorPrefix, failed, backUp](int notified) {
                    // Needs its own guard: after a pause this runs from the event loop, when the
                    // outer guarded() has already returned.
                    Guard::guarded(
                        errorPrefix,
                        [&] {
                            log(QStringLiteral("Background task completed: Expiry check. Notified %1 members.")
                                    .arg(notified));
                            // A failed backup reports false even though the sweep succeeded.
                            backUp();
                            complete(true);
                        },
                        failed);
                },
                [complete, errorPrefix](const QString &error) {
                    log(errorPrefix + error);
                    complete(false);
                });
        },
        failed);
}

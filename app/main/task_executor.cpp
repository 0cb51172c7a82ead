/*
 * Runs a named background task and reports its outcome through a callback. The backup names run
 * only the backup check; any other name runs the expiry check first and the backup check from its
 * completion callback. Failures are logged and end in done(false).
 */
#include "main/task_executor.h"

#include "core/database/database_error.h"
#include "core/services/auto_backup_service.h"
#include "core/services/notification_service.h"
#include "core/utils/log.h"

#include <exception>
#include <memory>

namespace {
void reportFailure(const QString &error, const TaskExecutor::Done &done)
{
    qCDebug(lcTravik).noquote() << QStringLiteral("Background task error: ") + error;
    done(false);
}
} // namespace

TaskExecutor::Executor TaskExecutor::callbackDispatcher()
{
    return [](const QString &taskName, const QVariantMap &, Done done) { run(taskName, std::move(done)); };
}

void TaskExecutor::run(const QString &taskName, Done done)
{
    TravikLog::install();
    // Completes exactly once, whichever path ends the task.
    auto finish = std::make_shared<Done>(std::move(done));
    const auto complete = [finish](bool ran) {
        if (*finish) {
            // The callback is moved out and cleared before the call. If it throws, the catch
            // blocks below call complete(false), which then finds nothing left to run. Copies of
            // this lambda share the same pointer, so one call silences them all.
            const Done callback = std::move(*finish);
            *finish = nullptr;
            callback(ran);
        }
    };
    try {
        if (taskName == QLatin1String("autoBackupTask") || taskName == QLatin1String("travik_auto_backup")) {
            AutoBackupService::instance().checkAndRunBackup();
            qCDebug(lcTravik).noquote() << QStringLiteral("Background task completed: Auto backup check.");
            complete(true);
            return;
        }
        NotificationService::instance().checkAndNotifyAll(
            [complete](int notified) {
                // This needs its own try: if the callback runs after run() has returned, the outer
                // catch blocks can no longer see its exceptions.
                try {
                    qCDebug(lcTravik).noquote()
                        << QStringLiteral("Background task completed: Expiry check. Notified %1 members.").arg(notified);
                    AutoBackupService::instance().checkAndRunBackup();
                    complete(true);
                } catch (const TravikError &error) {
                    reportFailure(error.message(), complete);
                } catch (const std::exception &error) {
                    reportFailure(QString::fromUtf8(error.what()), complete);
                }
            },
            [complete](const QString &error) { reportFailure(error, complete); });
    } catch (const TravikError &error) {
        reportFailure(error.message(), complete);
    } catch (const std::exception &error) {
        reportFailure(QString::fromUtf8(error.what()), complete);
    }
}

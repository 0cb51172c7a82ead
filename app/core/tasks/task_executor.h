#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

// The background task entry: what an outside scheduler (cron, the Windows
// Task Scheduler) reaches through "travik_app --task NAME". Runs without any
// window.
class TaskExecutor final
{
public:
    using Done = std::function<void(bool ran)>;
    using Executor = std::function<void(const QString &taskName, const QVariantMap &input, Done done)>;

    TaskExecutor() = delete;

    // The executor a scheduler calls; the input map is ignored.
    static Executor callbackDispatcher();

    // Runs one task: "autoBackupTask" and "travik_auto_backup" run the backup
    // check alone; any other name runs the status sweep and then the backup
    // check. Completes through done with true when the task ran.
    static void run(const QString &taskName, Done done);
};

#include "module_entry.h"

#include "main.h"
#include "tasks/task_executor.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {
QStringList decodeArguments(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));
    return arguments;
}
} // namespace

extern "C" int travikRunTask(int argc, const char *const *argv)
{
    const QStringList arguments = decodeArguments(argc, argv);
    const qsizetype at = arguments.indexOf(QStringLiteral("--task"));
    if (at < 0 || at + 1 >= arguments.size()) {
        std::fputs("travik_app: --task needs a task name, for example --task travik_auto_backup\n", stderr);
        return 1;
    }
    if (QCoreApplication::instance() == nullptr) {
        std::fputs("travik_app: the task entry needs an application object\n", stderr);
        return 1;
    }
    int exitCode = 1;
    bool finished = false;
    QEventLoop loop;
    TaskExecutor::callbackDispatcher()(arguments.at(at + 1), {}, [&](bool ran) {
        exitCode = ran ? 0 : 1;
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec();
    return exitCode;
}

extern "C" int travikSetUp(QWidget *window, int argc, const char *const *argv, const TravikPlatform *platform)
{
    // Before the database opens: a second window on the same data would
    // only compete for it.
    switch (TravikMain::claimDataFolder(window)) {
    case TravikMain::Start::Own:
        break;
    case TravikMain::Start::HandedOver:
        return kTravikHandedOver;
    case TravikMain::Start::Failed:
        std::fputs("travik_app: another start holds this data folder and does not answer\n", stderr);
        return 1;
    }
    const QString failure =
        TravikMain::setUp(window, decodeArguments(argc, argv), platform != nullptr ? *platform : TravikPlatform{});
    if (failure.isEmpty())
        return 0;
    std::fprintf(stderr, "travik_app: %s\n", failure.toLocal8Bit().constData());
    return 1;
}

extern "C" void travikTearDown()
{
    TravikMain::tearDown();
}

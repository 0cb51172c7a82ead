// travik_app: loads the application module from data/app.so and hands it the
// command line. "--task NAME" runs a background task with no window at all,
// so a scheduler can start it without a display.

#include "module_loader.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
using RunTask = int (*)(int, const char *const *);

int fail(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    return 1;
}

bool wantsTask(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--task") == 0)
            return true;
    }
    return false;
}

int runTask(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    const Utf8Arguments arguments(QCoreApplication::arguments());
    ModuleLoader module;
    if (!module.load())
        return fail(module.errorText());
    const auto run = module.resolve<RunTask>("travikRunTask");
    if (run == nullptr)
        return fail(module.errorText());
    return run(arguments.count(), arguments.data());
}
} // namespace

int main(int argc, char **argv)
{
    if (wantsTask(argc, argv))
        return runTask(argc, argv);
    return fail(QStringLiteral("travik_app: start with --task NAME to run a background task"));
}

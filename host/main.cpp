// travik_app: loads the application module from data/app.so and hands it the
// command line. "--task NAME" runs a background task with no window at all,
// so a scheduler can start it without a display; otherwise the module gets
// the main window and the desktop services.

#include "desktop_platform.h"
#include "host_window.h"
#include "module_loader.h"

#include "main/module_entry.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>

#ifdef _WIN32
#include "win32/win32_host.h"
#endif

namespace {
int fail(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    return 1;
}

bool hasArgument(int argc, char **argv, const char *argument)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], argument) == 0)
            return true;
    }
    return false;
}

Utf8Arguments programArguments()
{
#ifdef _WIN32
    return Utf8Arguments(Win32Host::utf8Arguments());
#else
    return Utf8Arguments(QCoreApplication::arguments());
#endif
}

// Without a display Qt would abort inside QApplication; say what is missing
// instead.
QString missingDisplay(int argc, char **argv)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || hasArgument(argc, argv, "-platform"))
        return {};
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("travik_app: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are "
                              "unset); start it in a desktop session, or without a screen as: xvfb-run %1")
            .arg(QString::fromLocal8Bit(argv[0]));
#else
    Q_UNUSED(argc)
    Q_UNUSED(argv)
#endif
    return {};
}

int runTask(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    const Utf8Arguments arguments = programArguments();
    ModuleLoader module;
    if (!module.load())
        return fail(module.errorText());
    const auto run = module.resolve<TravikRunTaskFunction>("travikRunTask");
    if (run == nullptr)
        return fail(module.errorText());
    return run(arguments.count(), arguments.data());
}

int runWindow(int argc, char **argv)
{
    if (const QString missing = missingDisplay(argc, argv); !missing.isEmpty())
        return fail(missing);
    QApplication app(argc, argv);
    const Utf8Arguments arguments = programArguments();
    ModuleLoader module;
    if (!module.load())
        return fail(module.errorText());
    const auto setUp = module.resolve<TravikSetUpFunction>("travikSetUp");
    const auto tearDown = module.resolve<TravikTearDownFunction>("travikTearDown");
    if (setUp == nullptr || tearDown == nullptr)
        return fail(module.errorText());

    HostWindow window;
    DesktopPlatform platform(&window);
    const TravikPlatform services = platform.services();
    if (setUp(&window, arguments.count(), arguments.data(), &services) != 0) {
        // The module has said on standard error what is missing.
        tearDown();
        return 1;
    }
    // Shown only now, with the module's first frame ready to paint.
    window.show();
    const int exitCode = QApplication::exec();
    tearDown();
    return exitCode;
}
} // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
    Win32Host::attachConsole();
    const Win32Host::ComApartment com;
#endif
    if (hasArgument(argc, argv, "--task"))
        return runTask(argc, argv);
    return runWindow(argc, argv);
}

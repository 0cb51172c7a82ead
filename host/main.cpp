// travik_app: loads the application module from data/app.so and hands it the
// command line. "--task NAME" runs a background task with no window at all,
// so a scheduler can start it without a display; otherwise the module gets
// the main window and the desktop services. --help and --version answer
// without loading anything; "--import FILE" brings members in, also
// without a window.

#include "command_line.h"
#include "desktop_platform.h"
#include "host_window.h"
#include "module_loader.h"
#include "travik_version.h"

#include "module_entry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>

#ifdef _WIN32
#include "win32/win32_host.h"
#endif

namespace {
void printLine(std::FILE *stream, const QString &text)
{
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stream);
}

int fail(const QString &line)
{
    printLine(stderr, line);
    return 1;
}

// The command line as typed, before Qt takes its own options out of argv.
Utf8Arguments typedArguments(int argc, char **argv)
{
#ifdef _WIN32
    Q_UNUSED(argc)
    Q_UNUSED(argv)
    QList<QByteArray> texts;
    for (const std::string &argument : Win32Host::utf8Arguments())
        texts.append(QByteArray::fromStdString(argument));
    return Utf8Arguments(std::move(texts));
#else
    // Unix hands the bytes over untouched; the module reads them as UTF-8.
    QList<QByteArray> texts;
    for (int i = 1; i < argc; ++i)
        texts.append(QByteArray(argv[i]));
    return Utf8Arguments(std::move(texts));
#endif
}

void warnUnknown(const QStringList &options)
{
    for (const QString &option : options)
        printLine(stderr, CommandLineText::unknownOption(option));
}

bool hasArgument(int argc, char **argv, const char *argument)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], argument) == 0)
            return true;
    }
    return false;
}

// Without a display Qt would abort inside QApplication; say what is missing
// instead.
QString missingDisplay(int argc, char **argv)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt takes its options with one dash or two.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || hasArgument(argc, argv, "-platform") ||
        hasArgument(argc, argv, "--platform"))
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

// Names the window after the desktop entry, so that the menu and the task
// bar find one another (X11's WM_CLASS, Wayland's app id).
void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral(TRAVIK_WINDOW_CLASS));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRAVIK_VERSION_TEXT));
    QGuiApplication::setDesktopFileName(QStringLiteral(TRAVIK_DESKTOP_ID));
}

int runTask(int argc, char **argv, const Utf8Arguments &arguments)
{
    const QCoreApplication app(argc, argv);
    ModuleLoader module;
    if (!module.load())
        return fail(module.errorText());
    const auto run = module.resolve<TravikRunTaskFunction>("travikRunTask");
    if (run == nullptr)
        return fail(module.errorText());
    return run(arguments.count(), arguments.data());
}

int runImport(int argc, char **argv, const Utf8Arguments &arguments)
{
    const QCoreApplication app(argc, argv);
    ModuleLoader module;
    if (!module.load())
        return fail(module.errorText());
    const auto run = module.resolve<TravikRunImportFunction>("travikRunImport");
    if (run == nullptr)
        return fail(module.errorText());
    return run(arguments.count(), arguments.data());
}

int runWindow(int argc, char **argv, const Utf8Arguments &arguments)
{
    if (const QString missing = missingDisplay(argc, argv); !missing.isEmpty())
        return fail(missing);
    QApplication app(argc, argv);
    // What Qt did not take as its own (-platform, -style …) and we do not know.
    warnUnknown(CommandLine::parse(QCoreApplication::arguments().mid(1)).unknownOptions);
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
    const int setUpResult = setUp(&window, arguments.count(), arguments.data(), &services);
    if (setUpResult == kTravikHandedOver) {
        // The window already open on this data has come to the front.
        tearDown();
        return 0;
    }
    if (setUpResult != 0) {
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
    const Utf8Arguments arguments = typedArguments(argc, argv);
    const CommandLine commandLine = CommandLine::parse(arguments.texts());
    switch (commandLine.action) {
    case CommandLine::Action::Help:
        printLine(stdout, CommandLineText::help().chopped(1));
        return 0;
    case CommandLine::Action::Version:
        printLine(stdout, CommandLineText::version());
        return 0;
    case CommandLine::Action::Task:
        nameApplication();
        warnUnknown(commandLine.unknownOptions);
        return runTask(argc, argv, arguments);
    case CommandLine::Action::Import:
        nameApplication();
        warnUnknown(commandLine.unknownOptions);
        return runImport(argc, argv, arguments);
    case CommandLine::Action::Window:
        break;
    }
    nameApplication();
    return runWindow(argc, argv, arguments);
}

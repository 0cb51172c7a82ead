// Stands in for data/app.so: writes what travik_app handed it to the file
// named by TRAVIK_PROBE_OUTPUT, one UTF-8 line each, then ends the run.

#include "module_entry.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

namespace {
void record(const QByteArrayList &lines)
{
    QFile file(qEnvironmentVariable("TRAVIK_PROBE_OUTPUT"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(lines.join('\n') + '\n');
}

QByteArrayList arguments(int argc, const char *const *argv)
{
    QByteArrayList lines;
    for (int i = 0; i < argc; ++i)
        lines.append(QByteArray("arg=") + argv[i]);
    return lines;
}
} // namespace

extern "C" int travikRunTask(int argc, const char *const *argv)
{
    QByteArrayList lines{"entry=task"};
    lines += arguments(argc, argv);
    record(lines);
    return 0;
}

extern "C" int travikSetUp(QWidget *window, int argc, const char *const *argv, const TravikPlatform *platform)
{
    QByteArrayList lines{"entry=window"};
    lines.append("title=" + window->windowTitle().toUtf8());
    // What names the window to the desktop: X11's WM_CLASS, Wayland's app id.
    lines.append("application=" + QCoreApplication::applicationName().toUtf8());
    lines.append("desktop=" + QGuiApplication::desktopFileName().toUtf8());
    lines.append(QByteArray("visible=") + (window->isVisible() ? "1" : "0"));
    lines.append(QByteArray("services=") + ((platform != nullptr && platform->urlOpener != nullptr &&
                                             platform->fileDialogs != nullptr && platform->imagePicker != nullptr &&
                                             platform->clipboard != nullptr && platform->shareFacility != nullptr)
                                                ? "all"
                                                : "missing"));
    lines += arguments(argc, argv);
    record(lines);
    // Close the window once it is up: a normal end of the program.
    QTimer::singleShot(0, window, &QWidget::close);
    return 0;
}

extern "C" void travikTearDown()
{
    QFile file(qEnvironmentVariable("TRAVIK_PROBE_OUTPUT"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write("teardown\n");
}

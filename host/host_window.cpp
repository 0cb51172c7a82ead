#include "host_window.h"

#include <QIcon>

#ifdef _WIN32
#include "win32/win32_host.h"
#endif

namespace {
// The theme's darkest background; the host links no theme of its own.
constexpr QRgb kFirstFrameBackground = 0x07070D;
} // namespace

HostWindow::HostWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("travikMainWindow"));
    setWindowTitle(title());
    setWindowIcon(QIcon(QStringLiteral(":/host/travik.png")));
    setGeometry(kX, kY, kWidth, kHeight);
    // Painted dark from the first frame, before the module's theme is in.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor::fromRgb(kFirstFrameBackground));
    setPalette(dark);
    setAutoFillBackground(true);
#ifdef _WIN32
    // The native window exists (hidden) from here on, so its title bar can be
    // themed before it is first shown.
    Win32Host::applyTitleBarTheme(reinterpret_cast<void *>(winId()));
#endif
}

QString HostWindow::title()
{
    return QStringLiteral("Travik \u2014 Gym Management");
}

bool HostWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
#ifdef _WIN32
    if (eventType == "windows_generic_MSG" && Win32Host::isColorizationChange(message))
        Win32Host::applyTitleBarTheme(reinterpret_cast<void *>(winId()));
#endif
    return QWidget::nativeEvent(eventType, message, result);
}

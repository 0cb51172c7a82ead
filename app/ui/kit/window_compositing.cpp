#include "kit/window_compositing.h"

#include <QGuiApplication>
#include <QString>
#include <qguiapplication_platform.h>

#if defined(TRAVIK_HAVE_XCB) && !QT_CONFIG(xcb)
#undef TRAVIK_HAVE_XCB // a Qt built without X11
#endif

#ifdef TRAVIK_HAVE_XCB
#include <QByteArray>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace WindowCompositing {

namespace {
std::optional<bool> &forced()
{
    static std::optional<bool> value;
    return value;
}

#ifdef TRAVIK_HAVE_XCB
// The X screen number of DISPLAY (":0.1" is screen 1).
int screenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    return dot < 0 ? 0 : std::atoi(display.constData() + dot + 1);
}

// A compositing manager owns the _NET_WM_CM_S<screen> selection.
bool x11CompositorRuns()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber());
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
    if (atom == nullptr)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false; // nobody ever claimed it
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (owner == nullptr)
        return false;
    const bool owned = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}
#endif
} // namespace

bool isActive()
{
    if (forced().has_value())
        return *forced();
    const QString platform = QGuiApplication::platformName();
    // Windows and macOS always composite; Wayland is a compositor; offscreen
    // draws everything in one process.
    if (platform == QLatin1String("windows") || platform == QLatin1String("cocoa") ||
        platform.startsWith(QLatin1String("wayland")) || platform == QLatin1String("offscreen") ||
        platform == QLatin1String("minimal"))
        return true;
#ifdef TRAVIK_HAVE_XCB
    if (platform == QLatin1String("xcb"))
        return x11CompositorRuns();
#endif
    // Unknown or frame-buffer platforms: the safe answer.
    return false;
}

void setForced(std::optional<bool> active)
{
    forced() = active;
}

} // namespace WindowCompositing

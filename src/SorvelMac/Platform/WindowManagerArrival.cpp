/*
 * Sends a new map request for each Qt window that is shown but not exposed, once the check
 * property on a root window gets a new value. installOnce() looks up the property's atom and
 * registers one filter. That filter sees the raw xcb events Qt receives and calls
 * mapShownWindowsAgain() on a match. It works on Qt's own connection, which it borrows and does
 * not close.
 */
#include "SorvelMac/Platform/WindowManagerArrival.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace sorvel {

namespace {

xcb_atom_t internedAtom(xcb_connection_t* connection, const char* name)
{
    // The 0 has the server create a missing atom, so the name has a value even before a window
    // manager uses it. The reply is the caller's to free.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

bool isRootWindow(xcb_connection_t* connection, xcb_window_t window)
{
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem; xcb_screen_next(&screen))
        if (screen.data->root == window)
            return true;
    return false;
}

} // namespace

WindowManagerArrival::WindowManagerArrival(void* connection, std::uint32_t supportingCheck)
    : connection_(connection), supportingCheck_(supportingCheck)
{
}

void WindowManagerArrival::installOnce()
{
    static bool installed = false;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // `installed` is set only further down, so a call made before the application or its
    // connection exists can be repeated.
    if (installed || !x11 || !x11->connection())
        return;
    const xcb_atom_t check = internedAtom(x11->connection(), "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE)
        return;
    installed = true;
    // Lives as long as the program: the application keeps its filters to its end, and its event
    // dispatcher, which held the one pointer to it, goes before.
    static WindowManagerArrival* const filter = new WindowManagerArrival(x11->connection(), check);
    qGuiApp->installNativeEventFilter(filter);
}

bool WindowManagerArrival::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; masking it leaves the type.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* changed = static_cast<const xcb_property_notify_event_t*>(message);
    auto* connection = static_cast<xcb_connection_t*>(connection_);
    if (changed->atom == supportingCheck_ && changed->state == XCB_PROPERTY_NEW_VALUE && isRootWindow(connection, changed->window))
        mapShownWindowsAgain();
    return false;
}

void WindowManagerArrival::mapShownWindowsAgain() const
{
    auto* connection = static_cast<xcb_connection_t*>(connection_);
    bool asked = false;
    // A map request would bring a minimized window back, and winId() would create a platform
    // window where handle() is null.
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && !window->isExposed() && !(window->windowStates() & Qt::WindowMinimized) && window->handle()) {
            // A window already mapped is left as it is: mapping it again does nothing.
            xcb_map_window(connection, xcb_window_t(window->winId()));
            asked = true;
        }
    // xcb buffers requests; without a flush they could wait there unsent.
    if (asked)
        xcb_flush(connection);
}

} // namespace sorvel

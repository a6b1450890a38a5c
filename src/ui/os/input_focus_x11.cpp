#include "core/os/input_focus.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

namespace pindrel::platform {

void force_keyboard_focus(std::uintptr_t native) {
    // The offscreen platform answers the X11 interface too, without a connection.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb") || !native)
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* conn = x11 ? x11->connection() : nullptr;
    if (!conn)
        return;
    // Through xcb, so a window that is not mapped yet only earns an error event that
    // Qt reads and drops, never the fatal default handler of Xlib.
    xcb_set_input_focus(conn, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(native),
                        XCB_CURRENT_TIME);
    xcb_flush(conn);
}

} // namespace pindrel::platform

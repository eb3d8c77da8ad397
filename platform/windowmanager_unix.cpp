#include "platform/windowmanager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

// The X server's connection, or none off X11.
xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

bool windowShapeCanBeCut()
{
    // Wayland has no request that cuts a window's shape.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return false;
    static const char name[] = "SHAPE";
    xcb_query_extension_reply_t *reply =
        xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof name - 1, name), nullptr);
    const bool present = reply && reply->present;
    std::free(reply);
    return present;
}

bool startWindowManagerMove(QWidget *window, QPoint pressedAt)
{
    xcb_connection_t *connection = x11Connection();
    QWindow *handle = window->windowHandle();
    if (!connection || !handle || !handle->screen())
        return false;
    const auto atom = [connection](const char *name) {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, true, qstrlen(name), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    };
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Only a window manager that says it moves windows on request is asked.
    const xcb_atom_t moveResize = atom("_NET_WM_MOVERESIZE");
    xcb_get_property_reply_t *supported = xcb_get_property_reply(
        connection, xcb_get_property(connection, false, root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool moves = false;
    if (supported && supported->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(supported));
        moves = moveResize != XCB_ATOM_NONE
                && std::find(atoms, atoms + xcb_get_property_value_length(supported) / 4, moveResize)
                       != atoms + xcb_get_property_value_length(supported) / 4;
    }
    std::free(supported);
    if (!moves)
        return false;
    // The press point in the X server's pixels; the screen stands at the
    // same place in both measures.
    const QPoint screenOrigin = handle->screen()->geometry().topLeft();
    const QPoint at = screenOrigin + (pressedAt - screenOrigin) * handle->devicePixelRatio();
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(handle->winId());
    message.type = moveResize;
    message.data.data32[0] = uint32_t(at.x());
    message.data.data32[1] = uint32_t(at.y());
    message.data.data32[2] = 8;  // _NET_WM_MOVERESIZE_MOVE
    message.data.data32[3] = XCB_BUTTON_INDEX_1;
    message.data.data32[4] = 1;  // asked for by an application
    // The window manager grabs the pointer for its move.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_send_event(connection, false, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
    return true;
}

}  // namespace platform

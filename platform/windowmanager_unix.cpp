#include "platform/windowmanager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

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

namespace {

// The X server's time now, and the end of a start's startup notification,
// over a connection of our own: Qt's reads its events on a thread of its
// own, and the answer that carries the time is an event.
class X11Helper {
public:
    X11Helper() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_window = xcb_generate_id(m_connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }
    ~X11Helper()
    {
        // A round trip first: the server drops what a client that hangs up
        // at once has sent last, the request to come forward among it.
        if (!xcb_connection_has_error(m_connection))
            std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        xcb_disconnect(m_connection);
    }
    bool isValid() const { return m_window != 0; }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, false, qstrlen(name), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    // A property change on our window comes back stamped with the time.
    xcb_timestamp_t serverTime()
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(m_connection);
        while (xcb_generic_event_t *event = xcb_wait_for_event(m_connection)) {
            const bool changed = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            const xcb_timestamp_t time = changed ? reinterpret_cast<xcb_property_notify_event_t *>(event)->time : 0;
            std::free(event);
            if (changed)
                return time;
        }
        return XCB_CURRENT_TIME;
    }

    // The message a desktop's launch feedback waits for, in 20-byte pieces.
    void endStartupNotification(const QByteArray &startupId)
    {
        QByteArray text = "remove: ID=\"";
        for (const char c : startupId) {
            if (c == '"' || c == '\\')
                text += '\\';
            text += c;
        }
        text += "\"";
        text += '\0';
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 8;
        message.window = m_window;
        message.type = atom("_NET_STARTUP_INFO_BEGIN");
        const xcb_atom_t more = atom("_NET_STARTUP_INFO");
        for (qsizetype at = 0; at < text.size(); at += 20) {
            std::memset(message.data.data8, 0, 20);
            std::memcpy(message.data.data8, text.constData() + at, size_t(qMin<qsizetype>(20, text.size() - at)));
            xcb_send_event(m_connection, false, m_root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                           reinterpret_cast<const char *>(&message));
            message.type = more;
        }
    }

    void activate(xcb_window_t window, xcb_timestamp_t time)
    {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("_NET_ACTIVE_WINDOW");
        // As a taskbar asks: the user has just started the program to
        // have it, which window managers' focus stealing prevention would
        // otherwise refuse an application.
        message.data.data32[0] = 2;
        message.data.data32[1] = time;
        xcb_send_event(m_connection, false, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
};

}  // namespace

bool activateOnX11(QWidget *window, const QByteArray &startupId)
{
    QWindow *handle = window->windowHandle();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !handle)
        return false;
    X11Helper x11;
    if (!x11.isValid())
        return false;
    // The time of the user's action that made the start, as the desktop
    // wrote it into the id; else now: the user has just asked for it.
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    if (const qsizetype at = startupId.lastIndexOf("_TIME"); at >= 0) {
        bool ok = false;
        time = xcb_timestamp_t(startupId.mid(at + 5).toULong(&ok));
        if (!ok)
            time = XCB_CURRENT_TIME;
    }
    if (time == XCB_CURRENT_TIME)
        time = x11.serverTime();
    if (!startupId.isEmpty())
        x11.endStartupNotification(startupId);
    x11.activate(xcb_window_t(handle->winId()), time);
    return true;
}

}  // namespace platform

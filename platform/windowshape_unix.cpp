/*
 * Asks the X server itself whether it has the SHAPE extension, over Qt's own connection; every Qt
 * platform but xcb, or a missing connection, answers false.
 */
#include "platform/windowmanager.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace platform {

bool windowShapeCanBeCut()
{
    // Wayland has no request that cuts a window's shape.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // The protocol wants the length without the closing zero: 6 - 1 = 5.
    static const char name[] = "SHAPE";
    xcb_query_extension_reply_t *reply =
        xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof name - 1, name), nullptr);
    const bool present = reply && reply->present;
    std::free(reply);
    return present;
}

}  // namespace platform

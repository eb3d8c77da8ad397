#pragma once

#include <QByteArray>

namespace platform {

// What the desktop gave a start of the program so that its window may come
// forward: an xdg-activation token (Wayland) and a startup notification id
// (X11, "…_TIME<server time>"); either may be empty.
struct ActivationHints {
    QByteArray activationToken;
    QByteArray startupId;
};

}  // namespace platform

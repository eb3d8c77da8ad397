#pragma once

#include <QByteArray>

namespace platform {

// Asks the Wayland compositor for an activation token for the program whose
// desktop entry is `appId`, on a connection of its own, and waits at most
// `timeoutMs` for it. Asked without an input event to vouch for it, the
// token lets the compositor decide: bring the window forward, or mark it as
// wanting attention. Empty off Wayland, where the compositor has no
// xdg-activation, or when it does not answer in time. Blocks: call it off
// the window's thread.
QByteArray requestActivationToken(const QByteArray &appId, int timeoutMs);

}  // namespace platform

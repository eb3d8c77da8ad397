#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// Reading the X server's view of a window with the standard X tools.
namespace x11 {

// Output of a command run to completion (standard output only).
QByteArray run(const QString &program, const QStringList &arguments, int timeoutMs = 10000);

// A property as xprop prints it, e.g. "_NET_WM_STATE(ATOM) = _NET_WM_STATE_ABOVE".
QByteArray property(quint64 window, const QString &name);

// The first top-level window whose title matches exactly, or 0; with a
// process id, only that process's windows count.
quint64 findWindowByTitle(const QString &title, qint64 pid = 0, int timeoutMs = 10000);

// The managed windows from bottom to top, as the window manager stacks them.
QList<quint64> stackingOrder();

// Whether the window manager stacks `upper` above `lower`.
bool isAbove(quint64 upper, quint64 lower);

}  // namespace x11

#pragma once

#include <QByteArray>

#include <sys/types.h>

namespace platform {

// Starts xdg-open with the target as its one argument, without a shell, in a
// session of its own, its input and error output on /dev/null; -1 when it
// cannot be started. The caller reaps it.
pid_t spawnXdgOpen(QByteArray target);

// xdg-open's exit status when no method can open the target.
inline constexpr int kXdgOpenNoMethodAvailable = 3;

}  // namespace platform

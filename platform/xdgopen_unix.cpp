// xdg-open, the freedesktop opener: a shell script, started as a process.

#include "platform/xdgopen_unix.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char **environ;

namespace platform {

pid_t spawnXdgOpen(QByteArray target)
{
    char opener[] = "xdg-open";
    char *argv[] = {opener, target.data(), nullptr};

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session: the player outlives the launcher and ignores signals
    // sent to the launcher's terminal.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Nothing may wait for input from the launcher's terminal. xdg-open names
    // the target in its complaints, password included; the launcher's own
    // report replaces them.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Descriptors of the launcher (the X connection among them) stay behind.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    pid_t pid = 0;
    const int error = posix_spawnp(&pid, opener, &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return error == 0 ? pid : -1;
}

}  // namespace platform

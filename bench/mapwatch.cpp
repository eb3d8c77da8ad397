// mapwatch: time from starting a program to its first top-level window being
// mapped on the X server.
//
//   mapwatch [-u USER] [-s SETTLE_MS] [-t TIMEOUT_MS] [-m FILE] [-v] -- PROGRAM [ARGS...]
//
// Selects SubstructureNotify on the root window before the program starts, so
// the server reports every MapNotify of a root child as it happens (no
// polling). The clock starts just before fork() and stops when the first
// MapNotify of a window that is not override-redirect arrives; nothing else
// runs on the benchmark's X server, so that window belongs to the program.
//
// After the map the program is left running for SETTLE_MS (default 0), then
// the process that owns the window (_NET_WM_PID) receives SIGTERM; a program
// that has not ended 5 s later is killed with its whole process group. The
// direct child is always waited for, so a /usr/bin/time wrapper gets to print.
//
// Prints one line on standard output: "map_ms=<ms>" (with -v, also the
// window, its geometry and owning pid). Exit status 0 when a window was
// mapped, 2 on a timeout, 1 on other errors.
//
// -m FILE writes, just before the SIGTERM, the owner's resident memory by
// mapping (/proc/PID/smaps, Rss summed per file; "[anon]" for anonymous
// memory other than heap and stack): "kB<TAB>mapping" lines.
//
// -u USER runs the program as USER (root only): its groups, uid, gid, HOME,
// USER and LOGNAME; the rest of the environment is passed through.

#include <xcb/xcb.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void usage()
{
    std::fprintf(stderr,
                 "usage: mapwatch [-u USER] [-s SETTLE_MS] [-t TIMEOUT_MS] [-m FILE] [-v] -- PROGRAM [ARGS...]\n");
}

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

pid_t windowPid(xcb_connection_t *c, xcb_window_t window, xcb_atom_t netWmPid)
{
    if (netWmPid == XCB_ATOM_NONE)
        return 0;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    pid_t pid = 0;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        pid = pid_t(*static_cast<uint32_t *>(xcb_get_property_value(reply)));
    std::free(reply);
    return pid;
}

// Resident memory of `pid` by mapping, summed per name.
void writeResidentByMapping(pid_t pid, const char *path)
{
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::map<std::string, long> kb;
    std::string line, name;
    while (std::getline(smaps, line)) {
        if (line.empty())
            continue;
        // A mapping's header: "start-end perms offset dev inode [name]".
        const auto dash = line.find('-');
        if (dash != std::string::npos && dash > 0 && line.find(' ') > dash
            && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find(':') > line.find(' ')) {
            std::istringstream fields(line);
            std::string range, perms, offset, dev, inode;
            fields >> range >> perms >> offset >> dev >> inode;
            std::getline(fields >> std::ws, name);
            if (name.empty())
                name = "[anon]";
        } else if (line.rfind("Rss:", 0) == 0) {
            kb[name] += std::strtol(line.c_str() + 4, nullptr, 10);
        }
    }
    FILE *out = std::fopen(path, "w");
    if (!out)
        return;
    for (const auto &[mapping, value] : kb)
        std::fprintf(out, "%ld\t%s\n", value, mapping.c_str());
    std::fclose(out);
}

// Waits for `child` up to `timeoutMs`; true once it has been reaped.
bool waitChild(pid_t child, int timeoutMs)
{
    const double deadline = nowMs() + timeoutMs;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(child, &status, WNOHANG);
        if (r == child || (r < 0 && errno == ECHILD))
            return true;
        if (nowMs() >= deadline)
            return false;
        usleep(2000);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    const char *user = nullptr;
    const char *mappingsPath = nullptr;
    int settleMs = 0;
    int timeoutMs = 30000;
    bool verbose = false;
    int opt;
    while ((opt = getopt(argc, argv, "+u:s:t:m:v")) != -1) {
        switch (opt) {
        case 'u': user = optarg; break;
        case 's': settleMs = std::atoi(optarg); break;
        case 't': timeoutMs = std::atoi(optarg); break;
        case 'm': mappingsPath = optarg; break;
        case 'v': verbose = true; break;
        default: usage(); return 1;
        }
    }
    if (optind >= argc) {
        usage();
        return 1;
    }
    char **command = argv + optind;

    struct passwd *pw = nullptr;
    if (user) {
        pw = getpwnam(user);
        if (!pw) {
            std::fprintf(stderr, "mapwatch: no user %s\n", user);
            return 1;
        }
    }

    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "mapwatch: cannot connect to the X server\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;
    const xcb_atom_t netWmPid = internAtom(c, "_NET_WM_PID");

    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t *error = xcb_request_check(c, cookie)) {
        std::fprintf(stderr, "mapwatch: cannot select SubstructureNotify on the root (error %d)\n",
                     error->error_code);
        std::free(error);
        return 1;
    }
    // The selection is in force from here on (request_check round-tripped).

    const double start = nowMs();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("mapwatch: fork");
        return 1;
    }
    if (child == 0) {
        setpgid(0, 0);
        if (pw) {
            if (initgroups(pw->pw_name, pw->pw_gid) != 0 || setgid(pw->pw_gid) != 0
                || setuid(pw->pw_uid) != 0) {
                std::perror("mapwatch: switching user");
                _exit(127);
            }
            setenv("HOME", pw->pw_dir, 1);
            setenv("USER", pw->pw_name, 1);
            setenv("LOGNAME", pw->pw_name, 1);
            if (chdir(pw->pw_dir) != 0)
                (void)chdir("/");
        }
        execvp(command[0], command);
        std::fprintf(stderr, "mapwatch: cannot run %s: %s\n", command[0], std::strerror(errno));
        _exit(127);
    }
    setpgid(child, child);

    const int fd = xcb_get_file_descriptor(c);
    const double deadline = start + timeoutMs;
    double mappedAt = -1;
    xcb_window_t mapped = XCB_WINDOW_NONE;
    bool childGone = false;
    while (mappedAt < 0) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const double t = nowMs();
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (map->event == root && !map->override_redirect && mappedAt < 0) {
                    mappedAt = t;
                    mapped = map->window;
                }
            }
            std::free(event);
        }
        if (mappedAt >= 0)
            break;
        if (xcb_connection_has_error(c)) {
            std::fprintf(stderr, "mapwatch: X connection lost\n");
            break;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            childGone = true;
            std::fprintf(stderr, "mapwatch: the program ended before mapping a window\n");
            break;
        }
        const double left = deadline - nowMs();
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        // Short slices so a program that dies early is noticed.
        poll(&p, 1, left < 50 ? int(left) + 1 : 50);
    }

    pid_t owner = 0;
    if (mappedAt >= 0) {
        owner = windowPid(c, mapped, netWmPid);
        if (verbose) {
            xcb_get_geometry_reply_t *g =
                xcb_get_geometry_reply(c, xcb_get_geometry(c, mapped), nullptr);
            std::printf("map_ms=%.3f window=0x%x size=%dx%d pid=%d\n", mappedAt - start, mapped,
                        g ? g->width : 0, g ? g->height : 0, int(owner));
            std::free(g);
        } else {
            std::printf("map_ms=%.3f\n", mappedAt - start);
        }
        std::fflush(stdout);
        if (settleMs > 0)
            usleep(useconds_t(settleMs) * 1000);
        if (mappingsPath && owner > 0)
            writeResidentByMapping(owner, mappingsPath);
    } else if (!childGone) {
        std::fprintf(stderr, "mapwatch: no window mapped within %d ms\n", timeoutMs);
    }

    if (!childGone) {
        // The window's owner only, so a wrapper in between (/usr/bin/time)
        // survives to report; the whole group when the owner is unknown.
        if (owner > 0 && getpgid(owner) == child)
            kill(owner, SIGTERM);
        else
            kill(-child, SIGTERM);
        if (!waitChild(child, 5000)) {
            kill(-child, SIGKILL);
            waitChild(child, 5000);
        }
    }
    // Whatever the program left behind in its group.
    kill(-child, SIGKILL);
    xcb_disconnect(c);
    return mappedAt >= 0 ? 0 : (childGone ? 1 : 2);
}

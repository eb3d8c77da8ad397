// mapwatch: time from starting a program to its first top-level window being
// mapped on the X server, and to the last change of that window's pixels.
//
//   mapwatch [-u USER] [-s SETTLE_MS] [-t TIMEOUT_MS] [-m FILE] [-v]
//            [-d DAMAGE_MS [-x X,Y,W,H]...] -- PROGRAM [ARGS...]
//
// Selects SubstructureNotify on the root window before the program starts, so
// the server reports every MapNotify of a root child as it happens (no
// polling). The clock starts just before fork() and stops when the first
// MapNotify of a window that is not override-redirect arrives; nothing else
// runs on the benchmark's X server, so that window belongs to the program.
//
// -d DAMAGE_MS also watches what the window shows: a DAMAGE object on the
// root window, created before fork(), reports every drawing on the screen as
// a rectangle (RawRectangles), in the server's order together with the
// MapNotify and ConfigureNotify events. The object exists before the program
// does, so no paint can slip past it, however quickly the program paints
// after its map. A rectangle counts when it meets the mapped window (its
// place known from CreateNotify and ConfigureNotify) and arrives within
// DAMAGE_MS of the map. Areas that keep changing on their own (animations)
// are left out with -x, in window coordinates: a rectangle entirely inside
// one of them does not count; one that only partly overlaps it does, since
// it changed pixels outside too. Drawing before the map cannot touch the
// window (an unmapped window is not drawn).
//
// After the map the program is left running for SETTLE_MS (default 0; at
// least DAMAGE_MS with -d), then the process that owns the window
// (_NET_WM_PID) receives SIGTERM; a program that has not ended 5 s later is
// killed with its whole process group. The direct child is always waited
// for, so a /usr/bin/time wrapper gets to print.
//
// Prints one line on standard output: "map_ms=<ms>"; with -d, once the watch
// is over, "map_ms=<ms> final_ms=<ms> damage_events=<n>", final_ms being the
// arrival of the last counted rectangle (map_ms when none counted). With -v
// the line also gives the window, its place and size and its owner's pid,
// and with -d each rectangle comes first on a line of its own:
// "damage t_ms=<ms> x=.. y=.. w=.. h=.. <counted|excluded|outside|late|unmapped>"
// (window coordinates once mapped, root coordinates before). Exit status 0
// when a window was mapped, 2 on a timeout, 1 on other errors.
//
// -m FILE writes, just before the SIGTERM, the owner's resident memory by
// mapping (/proc/PID/smaps, Rss summed per file; "[anon]" for anonymous
// memory other than heap and stack): "kB<TAB>mapping" lines.
//
// -u USER runs the program as USER (root only): its groups, uid, gid, HOME,
// USER and LOGNAME; the rest of the environment is passed through.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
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
#include <vector>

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
    std::fprintf(stderr, "usage: mapwatch [-u USER] [-s SETTLE_MS] [-t TIMEOUT_MS] [-m FILE] [-v]\n"
                         "                [-d DAMAGE_MS [-x X,Y,W,H]...] -- PROGRAM [ARGS...]\n");
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

bool parseRect(const char *text, Rect &r)
{
    char tail = 0;
    return std::sscanf(text, "%d,%d,%d,%d%c", &r.x, &r.y, &r.w, &r.h, &tail) == 4 && r.w > 0 && r.h > 0;
}

bool contains(const Rect &outer, const Rect &inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w
        && inner.y + inner.h <= outer.y + outer.h;
}

bool intersects(const Rect &a, const Rect &b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// A root child's place on the screen; damage comes in root coordinates.
struct Placement {
    Rect outer;  // the border's outer edge
    int border = 0;
};

// What the event stream has told so far.
struct Watch {
    xcb_window_t root = XCB_WINDOW_NONE;
    uint8_t damageEvent = 0;  // 0: damage not watched
    std::vector<Rect> excluded;
    bool verbose = false;
    double start = 0;
    int damageMs = 0;
    double damageUntil = 0;  // counted damage arrives before this time (set at the map)

    std::map<xcb_window_t, Placement> placements;
    double mappedAt = -1;
    xcb_window_t mapped = XCB_WINDOW_NONE;
    double lastCounted = -1;
    int counted = 0;

    void place(xcb_window_t window, int16_t x, int16_t y, uint16_t w, uint16_t h, uint16_t border)
    {
        placements[window] = {{x, y, w + 2 * border, h + 2 * border}, border};
    }

    void onDamage(const xcb_damage_notify_event_t *event, double t)
    {
        Rect area{event->area.x, event->area.y, event->area.width, event->area.height};
        const char *verdict = "unmapped";
        if (mappedAt >= 0) {
            // Into the window's own coordinates, inside its border.
            const Placement &p = placements[mapped];
            const Rect window{0, 0, p.outer.w - 2 * p.border, p.outer.h - 2 * p.border};
            area.x -= p.outer.x + p.border;
            area.y -= p.outer.y + p.border;
            if (!intersects(area, window)) {
                verdict = "outside";
            } else if (t > damageUntil) {
                verdict = "late";
            } else if (std::any_of(excluded.begin(), excluded.end(),
                                   [&](const Rect &e) { return contains(e, area); })) {
                verdict = "excluded";
            } else {
                verdict = "counted";
                lastCounted = t;
                ++counted;
            }
        }
        if (verbose)
            std::printf("damage t_ms=%.3f x=%d y=%d w=%d h=%d %s\n", t - start, area.x, area.y, area.w, area.h,
                        verdict);
    }

    void handle(const xcb_generic_event_t *event, double t)
    {
        const uint8_t type = event->response_type & 0x7f;
        if (damageEvent != 0 && type == damageEvent) {
            onDamage(reinterpret_cast<const xcb_damage_notify_event_t *>(event), t);
        } else if (type == XCB_CREATE_NOTIFY) {
            auto *e = reinterpret_cast<const xcb_create_notify_event_t *>(event);
            if (e->parent == root)
                place(e->window, e->x, e->y, e->width, e->height, e->border_width);
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            if (e->event == root)
                place(e->window, e->x, e->y, e->width, e->height, e->border_width);
        } else if (type == XCB_MAP_NOTIFY) {
            auto *e = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            if (e->event == root && !e->override_redirect && mappedAt < 0) {
                mappedAt = t;
                mapped = e->window;
                damageUntil = t + damageMs;
            }
        }
    }
};

// Reads events until `until` (CLOCK_MONOTONIC ms), until the first map when
// `untilMapped`, or until the child ends or the connection breaks.
void pumpEvents(xcb_connection_t *c, Watch &watch, pid_t child, double until, bool untilMapped, bool &childGone)
{
    const int fd = xcb_get_file_descriptor(c);
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            watch.handle(event, nowMs());
            std::free(event);
        }
        if (untilMapped && watch.mappedAt >= 0)
            return;
        if (xcb_connection_has_error(c)) {
            std::fprintf(stderr, "mapwatch: X connection lost\n");
            return;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            childGone = true;
            return;
        }
        const double left = until - nowMs();
        if (left <= 0)
            return;
        pollfd p{fd, POLLIN, 0};
        // Short slices so a program that dies early is noticed.
        poll(&p, 1, left < 50 ? int(left) + 1 : 50);
    }
}

// Asks the server to report every drawing on the screen, from now on.
bool watchDamage(xcb_connection_t *c, xcb_window_t root, uint8_t &damageEvent)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_damage_id);
    if (!extension || !extension->present) {
        std::fprintf(stderr, "mapwatch: the X server has no DAMAGE extension\n");
        return false;
    }
    // The version must be asked before any other DAMAGE request.
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const xcb_damage_damage_t damage = xcb_generate_id(c);
    xcb_void_cookie_t cookie =
        xcb_damage_create_checked(c, damage, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    if (xcb_generic_error_t *error = xcb_request_check(c, cookie)) {
        std::fprintf(stderr, "mapwatch: cannot create a DAMAGE object (error %d)\n", error->error_code);
        std::free(error);
        return false;
    }
    damageEvent = uint8_t(extension->first_event + XCB_DAMAGE_NOTIFY);
    return true;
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
    int damageMs = -1;
    Watch watch;
    int opt;
    while ((opt = getopt(argc, argv, "+u:s:t:m:vd:x:")) != -1) {
        switch (opt) {
        case 'u': user = optarg; break;
        case 's': settleMs = std::atoi(optarg); break;
        case 't': timeoutMs = std::atoi(optarg); break;
        case 'm': mappingsPath = optarg; break;
        case 'v': watch.verbose = true; break;
        case 'd': damageMs = std::max(0, std::atoi(optarg)); break;
        case 'x': {
            Rect r;
            if (!parseRect(optarg, r)) {
                std::fprintf(stderr, "mapwatch: -x wants X,Y,W,H, not %s\n", optarg);
                return 1;
            }
            watch.excluded.push_back(r);
            break;
        }
        default: usage(); return 1;
        }
    }
    if (optind >= argc || (!watch.excluded.empty() && damageMs < 0)) {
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
    watch.root = root;
    watch.damageMs = std::max(0, damageMs);
    const xcb_atom_t netWmPid = internAtom(c, "_NET_WM_PID");

    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t *error = xcb_request_check(c, cookie)) {
        std::fprintf(stderr, "mapwatch: cannot select SubstructureNotify on the root (error %d)\n",
                     error->error_code);
        std::free(error);
        return 1;
    }
    if (damageMs >= 0 && !watchDamage(c, root, watch.damageEvent))
        return 1;
    // The selections are in force from here on (request_check round-tripped).

    watch.start = nowMs();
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

    bool childGone = false;
    pumpEvents(c, watch, child, watch.start + timeoutMs, true, childGone);
    if (childGone && watch.mappedAt < 0)
        std::fprintf(stderr, "mapwatch: the program ended before mapping a window\n");

    pid_t owner = 0;
    if (watch.mappedAt >= 0) {
        const double mappedAt = watch.mappedAt;
        if (damageMs >= 0) {
            pumpEvents(c, watch, child, watch.damageUntil, false, childGone);
            if (childGone)
                std::fprintf(stderr, "mapwatch: the program ended while its window was watched\n");
        }
        // Asked only now: events that queue during a round trip would be
        // timed late.
        owner = windowPid(c, watch.mapped, netWmPid);
        std::printf("map_ms=%.3f", mappedAt - watch.start);
        if (damageMs >= 0)
            std::printf(" final_ms=%.3f damage_events=%d",
                        (watch.counted > 0 ? watch.lastCounted : mappedAt) - watch.start, watch.counted);
        if (watch.verbose) {
            const Rect &g = watch.placements[watch.mapped].outer;
            std::printf(" window=0x%x at=%d,%d outer=%dx%d pid=%d", watch.mapped, g.x, g.y, g.w, g.h, int(owner));
        }
        std::printf("\n");
        std::fflush(stdout);
        const double settleLeft = mappedAt + settleMs - nowMs();
        if (!childGone && settleLeft > 0)
            usleep(useconds_t(settleLeft * 1000));
        if (!childGone && mappingsPath && owner > 0)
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
    return watch.mappedAt >= 0 ? 0 : (childGone ? 1 : 2);
}

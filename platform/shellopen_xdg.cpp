// The shell's open operation on freedesktop systems. Under a UTF-8 locale GIO
// opens the target in process by the desktop's own rules (mimeapps.list,
// desktop entries, the shared MIME database by extension): no shell script
// in between, and an immediate answer when nothing is registered. Under any
// other locale (zh_CN.GBK) only xdg-open carries the locale's bytes unchanged
// to the handler, so it gets them. GIO is loaded on the first open, not with
// the program: the window needs none of it, and every start would pay for it.

#include "platform/shellopen.h"

#include "platform/localecharset.h"
#include "platform/openfailure.h"

#include <QLibrary>
#include <QMimeDatabase>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>


#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <unistd.h>

// GLib names a struct member "signals", which Qt defines as a keyword; no
// Qt object is declared below.
#undef signals
#include <gio/gio.h>

extern char **environ;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Queued opens still handed on when the program ends, for at most this long.
constexpr auto kExitGrace = std::chrono::seconds(1);
// xdg-open's exit status when no method can open the target.
constexpr int kNoMethodAvailable = 3;

struct Request {
    enum class Kind { Address, File };
    Kind kind;
    QByteArray bytes;  // exactly what the handler is to receive
    bool throughGio;
};

// The few GIO functions the opener calls, resolved from the library when the
// first target is opened.
struct Gio {
    decltype(&g_content_type_guess) contentTypeGuess = nullptr;
    decltype(&g_free) free = nullptr;
    decltype(&g_clear_error) clearError = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_file_new_for_path) fileNewForPath = nullptr;
    decltype(&g_app_info_get_default_for_uri_scheme) defaultForUriScheme = nullptr;
    decltype(&g_app_info_get_default_for_type) defaultForType = nullptr;
    decltype(&g_app_info_launch_default_for_uri) launchDefaultForUri = nullptr;
    decltype(&g_app_info_launch) launch = nullptr;
};

template <typename Function>
bool resolve(QLibrary &library, Function &function, const char *name)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

// GIO as loaded once for the whole program; nullptr where it cannot be
// loaded, and xdg-open does all the opening. The library stays loaded: GLib
// keeps threads and types of its own once used.
const Gio *gio()
{
    static const std::optional<Gio> loaded = []() -> std::optional<Gio> {
        QLibrary library(QStringLiteral("gio-2.0"), 0);
        Gio g;
        // GLib's own functions come through GIO, which depends on them.
        const bool complete = resolve(library, g.contentTypeGuess, "g_content_type_guess")
                              && resolve(library, g.free, "g_free")
                              && resolve(library, g.clearError, "g_clear_error")
                              && resolve(library, g.objectUnref, "g_object_unref")
                              && resolve(library, g.fileNewForPath, "g_file_new_for_path")
                              && resolve(library, g.defaultForUriScheme, "g_app_info_get_default_for_uri_scheme")
                              && resolve(library, g.defaultForType, "g_app_info_get_default_for_type")
                              && resolve(library, g.launchDefaultForUri, "g_app_info_launch_default_for_uri")
                              && resolve(library, g.launch, "g_app_info_launch");
        return complete ? std::optional<Gio>(g) : std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}

// The content type of a file by its name alone (the shared MIME database's
// globs), as desktops type a playlist: "c1.asx" is audio/x-ms-asx whatever
// its first bytes look like.
QString contentTypeOf(const QByteArray &path)
{
    const Gio *g = gio();
    if (!g)
        return QMimeDatabase().mimeTypeForFile(QString::fromLocal8Bit(path), QMimeDatabase::MatchExtension).name();
    gboolean uncertain = false;
    gchar *type = g->contentTypeGuess(path.constData(), nullptr, 0, &uncertain);
    const QString result = QString::fromUtf8(type);
    g->free(type);
    return result;
}

// What a report names: the scheme of an address, else the type of the file.
QString whatToName(const Request &request)
{
    if (request.kind == Request::Kind::Address) {
        const QString scheme = schemeOf(request.bytes);
        if (!scheme.isEmpty())
            return scheme;
    }
    return contentTypeOf(request.bytes);
}

// A target an opener would take as an option, or would receive cut short at
// the NUL, is refused rather than passed on as something else.
bool isRefused(const QByteArray &bytes)
{
    return bytes.isEmpty() || bytes.startsWith('-') || bytes.contains('\0');
}

// GLib ends the program when it cannot start a thread it needs, and GIO's
// first look at the registry starts one (as its first launch with a session
// bus does). Under a process limit that would end the launcher, so GIO is
// used only while one more thread can be had.
bool threadAvailable()
{
    try {
        std::thread([] {}).join();
    } catch (const std::system_error &) {
        return false;
    }
    return true;
}

// Whether the desktop has a program registered for the target's scheme or
// file type: the rules xdg-open follows too.
bool anythingRegisteredFor(const Request &request)
{
    const Gio *g = gio();
    GAppInfo *application = nullptr;
    const QString scheme = request.kind == Request::Kind::Address ? schemeOf(request.bytes) : QString();
    // Unable to look, the launcher goes by xdg-open's word.
    if (!g || !threadAvailable())
        return false;
    if (!scheme.isEmpty())
        application = g->defaultForUriScheme(scheme.toLatin1().constData());
    else
        application = g->defaultForType(contentTypeOf(request.bytes).toUtf8().constData(), false);
    if (!application)
        return false;
    g->objectUnref(application);
    return true;
}

bool openThroughGio(const Gio &g, const Request &request)
{
    if (!threadAvailable())
        return false;
    GError *error = nullptr;
    bool opened = false;
    if (request.kind == Request::Kind::Address) {
        opened = g.launchDefaultForUri(request.bytes.constData(), nullptr, &error);
    } else {
        const QByteArray type = contentTypeOf(request.bytes).toUtf8();
        if (GAppInfo *application = g.defaultForType(type.constData(), false)) {
            GFile *file = g.fileNewForPath(request.bytes.constData());
            GList files = {file, nullptr, nullptr};
            opened = g.launch(application, &files, nullptr, &error);
            g.objectUnref(file);
            g.objectUnref(application);
        }
    }
    // The message may hold the target; only the fact is reported.
    g.clearError(&error);
    return opened;
}

// Starts xdg-open with the target as its one argument, without a shell;
// -1 when it cannot be started.
pid_t spawnXdgOpen(QByteArray bytes)
{
    char opener[] = "xdg-open";
    char *argv[] = {opener, bytes.data(), nullptr};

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

// What the window's thread and the worker share. The worker keeps it alive
// past the end of the program's static objects, should it still be busy then.
struct OpenerState {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Request> queue;
    int unfinished = 0;  // queued, in hand, or an xdg-open still running
    bool workerStarted = false;
    bool workerDone = false;
    bool stopping = false;
    Clock::time_point stopDeadline;
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    ~OpenerState()
    {
        if (wakeFd >= 0)
            close(wakeFd);
    }

    void wake() const
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
    }

    void finishOne()
    {
        std::lock_guard lock(mutex);
        --unfinished;
        changed.notify_all();
    }
};

// An xdg-open the worker waits for: its exit status tells whether any
// method could open the target.
struct RunningOpener {
    pid_t pid;
    int pidFd;  // -1 where the kernel gives none; such a child is polled
    Request request;
};

// The one thread that opens targets in order and reaps every xdg-open.
class Worker {
public:
    explicit Worker(std::shared_ptr<OpenerState> state) : m_state(std::move(state)) {}

    void run()
    {
        while (std::optional<Request> request = next())
            handle(*request);
        for (const RunningOpener &child : m_running) {
            if (child.pidFd >= 0)
                close(child.pidFd);
        }
        std::lock_guard lock(m_state->mutex);
        m_state->workerDone = true;
        m_state->changed.notify_all();
    }

private:
    // The next request, reaping finished openers while waiting for one; none
    // once the program is ending and the queue is empty or out of time.
    std::optional<Request> next()
    {
        for (;;) {
            reapFinished();
            {
                std::lock_guard lock(m_state->mutex);
                if (m_state->stopping && (m_state->queue.empty() || Clock::now() >= m_state->stopDeadline))
                    return std::nullopt;
                if (!m_state->queue.empty()) {
                    Request request = std::move(m_state->queue.front());
                    m_state->queue.pop_front();
                    return request;
                }
            }
            waitForWakeOrExit();
        }
    }

    void waitForWakeOrExit()
    {
        std::vector<pollfd> watched{{m_state->wakeFd, POLLIN, 0}};
        bool polling = false;
        for (const RunningOpener &child : m_running) {
            if (child.pidFd >= 0)
                watched.push_back({child.pidFd, POLLIN, 0});
            else
                polling = true;
        }
        poll(watched.data(), watched.size(), polling ? 100 : -1);
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(m_state->wakeFd, &count, sizeof count);
    }

    void handle(const Request &request)
    {
        if (isRefused(request.bytes)) {
            fail(request);
        } else if (const Gio *g = request.throughGio ? gio() : nullptr) {
            if (!openThroughGio(*g, request))
                fail(request);
        } else if (const pid_t pid = spawnXdgOpen(request.bytes); pid > 0) {
            m_running.push_back({pid, pidfd_open(pid, 0), request});
            return;
        } else {
            fail(request);
        }
        m_state->finishOne();
    }

    void reapFinished()
    {
        for (auto it = m_running.begin(); it != m_running.end();) {
            int status = 0;
            if (waitpid(it->pid, &status, WNOHANG) != it->pid) {
                ++it;
                continue;
            }
            // xdg-open also says "no method" after a registered player has
            // started and failed, having tried everything else; that failure
            // is the player's own and shows nothing.
            if (WIFEXITED(status) && WEXITSTATUS(status) == kNoMethodAvailable && !anythingRegisteredFor(it->request))
                reportNothingCanOpen(whatToName(it->request));
            if (it->pidFd >= 0)
                close(it->pidFd);
            it = m_running.erase(it);
            m_state->finishOne();
        }
    }

    static void fail(const Request &request) { reportNothingCanOpen(whatToName(request)); }

    std::shared_ptr<OpenerState> m_state;
    std::vector<RunningOpener> m_running;
};

class Opener {
public:
    ~Opener()
    {
        std::unique_lock lock(m_state->mutex);
        m_state->stopping = true;
        m_state->stopDeadline = Clock::now() + kExitGrace;
        m_state->wake();
        // Ending the program waits for queued opens a second at most; a
        // worker still busy after that ends with the process.
        m_state->changed.wait_until(lock, m_state->stopDeadline + std::chrono::milliseconds(100),
                                    [this] { return !m_state->workerStarted || m_state->workerDone; });
    }

    void open(Request request)
    {
        prepareReports();
        std::unique_lock lock(m_state->mutex);
        if (!m_state->workerStarted && !startWorker()) {
            lock.unlock();
            // No thread to be had (a process limit): as if no opener existed.
            reportNothingCanOpen(whatToName(request));
            return;
        }
        m_state->queue.push_back(std::move(request));
        ++m_state->unfinished;
        lock.unlock();
        m_state->wake();
    }

    bool waitUntilDone(int timeoutMs)
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                         [this] { return m_state->unfinished == 0; });
    }

private:
    bool startWorker()
    {
        try {
            std::thread([state = m_state] { Worker(state).run(); }).detach();
        } catch (const std::system_error &) {
            return false;
        }
        m_state->workerStarted = true;
        return true;
    }

    std::shared_ptr<OpenerState> m_state = std::make_shared<OpenerState>();
};

Opener &opener()
{
    static Opener instance;
    return instance;
}

}  // namespace

void shellOpen(const QString &target)
{
    const bool throughGio = localeIsUtf8();
    opener().open({Request::Kind::Address, throughGio ? target.toUtf8() : toLocaleCharset(target), throughGio});
}

void shellOpenFile(const QByteArray &path)
{
    // A path goes through GIO under any locale: it hands the bytes over as
    // they are, while xdg-open's typing of a file decodes its name in the
    // locale's character set and gives up on a UTF-8 name under GBK.
    opener().open({Request::Kind::File, path, true});
}

bool waitForOpens(int timeoutMs)
{
    return opener().waitUntilDone(timeoutMs);
}

}  // namespace platform

// The shell's open operation on freedesktop systems. Under a UTF-8 locale GIO
// opens the target in process by the desktop's own rules (mimeapps.list,
// desktop entries, the shared MIME database by extension): no shell script
// in between, and an immediate answer when nothing is registered. Under any
// other locale (zh_CN.GBK) only xdg-open carries the locale's bytes unchanged
// to the handler, so it gets them. One worker thread does all the opening
// and reaps every xdg-open, so the window never waits for either.

#include "platform/shellopen.h"

#include "platform/gio_unix.h"
#include "platform/localecharset.h"
#include "platform/openreports.h"
#include "platform/xdgopen_unix.h"

#include <QMimeDatabase>
#include <QPointer>
#include <QUrl>

#include <algorithm>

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
#include <sys/eventfd.h>
// glibc 2.36's header declares pidfd_open without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Queued opens still handed on when the program ends, for at most this long.
constexpr auto kExitGrace = std::chrono::seconds(1);

struct Request {
    enum class Kind { Address, File };
    Kind kind;
    QByteArray bytes;  // exactly what the handler is to receive
    bool throughGio;
    OpenOptions options = {};
    // Set for a question about the registered programs instead of an open.
    std::function<void(std::vector<Application>)> listAnswer = {};
    // A web stream's media types, tried in turn: it goes by them, not by
    // its scheme.
    QStringList mediaTypes = {};
};

// What a report names: a web stream's media type, the scheme of another
// address, else the type of the file.
QString whatToName(const Request &request)
{
    if (!request.mediaTypes.isEmpty())
        return request.mediaTypes.constFirst();
    if (request.kind == Request::Kind::Address) {
        const QString scheme = schemeOf(request.bytes);
        if (!scheme.isEmpty())
            return scheme;
    }
    return gio::contentTypeOf(request.bytes);
}

// Whether anything is registered for the target's scheme, or for the type
// of an address without one or of a file.
bool anythingRegisteredFor(const Request &request)
{
    const QString scheme = request.kind == Request::Kind::Address ? schemeOf(request.bytes) : QString();
    return scheme.isEmpty() ? gio::anythingRegisteredForFile(request.bytes) : gio::anythingRegisteredForScheme(scheme);
}

// A target an opener would take as an option, or would receive cut short at
// the NUL, is refused rather than passed on as something else.
bool isRefused(const QByteArray &bytes)
{
    return bytes.isEmpty() || bytes.startsWith('-') || bytes.contains('\0');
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
        if (request.listAnswer) {
            answerList(request);
        } else if (isRefused(request.bytes)) {
            fail(request);
        } else if (!request.options.application.isEmpty() && gio::applicationExists(request.options.application)) {
            const QString &application = request.options.application;
            const bool opened = request.kind == Request::Kind::Address
                                    ? gio::openAddressWith(application, request.bytes)
                                    : gio::openFileWith(application, request.bytes);
            if (opened)
                reportHandedOver(request.options.whenHandedOver);
            else
                fail(request);
        } else if (!request.mediaTypes.isEmpty() && gio::loaded()) {
            // Under any locale: the bytes are the locale's, as for a chosen program.
            const auto opened = std::any_of(request.mediaTypes.cbegin(), request.mediaTypes.cend(), [&](const QString &type) {
                return gio::openAddressAsType(type, request.bytes);
            });
            if (opened)
                reportHandedOver(request.options.whenHandedOver);
            else
                fail(request);
        } else if (request.throughGio && gio::loaded()) {
            const bool opened = request.kind == Request::Kind::Address ? gio::openAddress(request.bytes)
                                                                       : gio::openFile(request.bytes);
            if (opened)
                reportHandedOver(request.options.whenHandedOver);
            else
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
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                reportHandedOver(it->request.options.whenHandedOver);
            else if (WIFEXITED(status) && WEXITSTATUS(status) == kXdgOpenNoMethodAvailable
                     && !anythingRegisteredFor(it->request))
                reportNothingCanOpen(whatToName(it->request));
            if (it->pidFd >= 0)
                close(it->pidFd);
            it = m_running.erase(it);
            m_state->finishOne();
        }
    }

    static void fail(const Request &request) { reportNothingCanOpen(whatToName(request)); }

    static void answerList(const Request &request)
    {
        std::vector<Application> applications;
        if (request.kind == Request::Kind::File) {
            applications = gio::applicationsForFile(request.bytes);
        } else if (!request.mediaTypes.isEmpty()) {
            // Those of each type in turn, once each; the default of the
            // first type registered first.
            bool defaultFound = false;
            for (const QString &type : request.mediaTypes) {
                for (Application &application : gio::applicationsForType(type)) {
                    const bool listed = std::any_of(applications.begin(), applications.end(),
                                                    [&application](const Application &a) { return a.id == application.id; });
                    if (listed)
                        continue;
                    application.isDefault = application.isDefault && !defaultFound;
                    defaultFound = defaultFound || application.isDefault;
                    applications.push_back(std::move(application));
                }
            }
        } else if (const QString scheme = schemeOf(request.bytes); !scheme.isEmpty()) {
            applications = gio::applicationsForScheme(scheme);
        }
        runOnWindowThread([answer = request.listAnswer, applications = std::move(applications)] {
            answer(applications);
        });
    }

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
            if (request.listAnswer)
                runOnWindowThread([answer = request.listAnswer] { answer({}); });
            else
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
    // The opener's one thread of its own rather than a pool's: it waits on
    // the programs it starts (pidfd and poll) and must never hold up the
    // end of the launcher, which a pool waits for; detached, it outlives
    // the application and reports only while that exists.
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

namespace {

// The bytes a handler receives for an address: those of the locale's
// character set, which is what a program started under it reads.
QByteArray addressBytes(const QString &target)
{
    return localeIsUtf8() ? target.toUtf8() : toLocaleCharset(target);
}

std::function<void(std::vector<Application>)> whileExists(QObject *context,
                                                          std::function<void(std::vector<Application>)> answer)
{
    return [context = QPointer<QObject>(context), answer = std::move(answer)](std::vector<Application> list) {
        if (context)
            answer(std::move(list));
    };
}

}  // namespace

void shellOpen(const QString &target, OpenOptions options)
{
    // One chosen program is started through GIO under any locale, with the
    // same bytes xdg-open would hand over: only GIO can start a given one.
    opener().open({Request::Kind::Address, addressBytes(target), localeIsUtf8(), std::move(options)});
}

void shellOpenFile(const QByteArray &path, OpenOptions options)
{
    // A path goes through GIO under any locale: it hands the bytes over as
    // they are, while xdg-open's typing of a file decodes its name in the
    // locale's character set and gives up on a UTF-8 name under GBK.
    opener().open({Request::Kind::File, path, true, std::move(options)});
}

void shellOpenStream(const QString &address, OpenOptions options)
{
    opener().open({Request::Kind::Address, addressBytes(address), localeIsUtf8(), std::move(options), {},
                   streamMediaTypes(address)});
}

void listApplicationsForStream(const QString &address, QObject *context,
                               std::function<void(std::vector<Application>)> answer)
{
    opener().open({Request::Kind::Address, addressBytes(address), true, {}, whileExists(context, std::move(answer)),
                   streamMediaTypes(address)});
}

QString mediaTypeOfName(const QString &fileName)
{
    static const QStringList playlistTypes = {
        QStringLiteral("application/vnd.apple.mpegurl"), QStringLiteral("application/x-mpegurl"),
        QStringLiteral("application/xspf+xml"),          QStringLiteral("application/vnd.ms-asf"),
        QStringLiteral("application/ogg"),               QStringLiteral("application/vnd.rn-realmedia"),
        QStringLiteral("application/vnd.rn-realmedia-vbr"), QStringLiteral("application/x-matroska"),
        QStringLiteral("application/dash+xml"),
    };
    // Of the types a suffix may stand for, the media one: ".ts" is both
    // MPEG-TS and a translation source.
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(fileName);
    for (const QMimeType &candidate : types) {
        const QString type = candidate.name();
        if (type.startsWith(QLatin1String("video/")) || type.startsWith(QLatin1String("audio/"))
            || playlistTypes.contains(type))
            return type;
    }
    return {};
}

QStringList streamMediaTypes(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    // Live channels are HLS, some MPEG-TS, whatever the server calls them.
    static const QStringList live = {QStringLiteral("application/vnd.apple.mpegurl"), QStringLiteral("video/mp2t")};
    const QString named = mediaTypeOfName(url.fileName());
    if (named.isEmpty())
        return live;
    QStringList types{named};
    for (const QString &type : live) {
        if (type != named)
            types << type;
    }
    return types;
}

void listApplicationsForFile(const QByteArray &path, QObject *context,
                             std::function<void(std::vector<Application>)> answer)
{
    opener().open({Request::Kind::File, path, true, {}, whileExists(context, std::move(answer))});
}

bool waitForOpens(int timeoutMs)
{
    return opener().waitUntilDone(timeoutMs);
}

}  // namespace platform

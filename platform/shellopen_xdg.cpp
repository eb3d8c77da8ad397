// The shell's open operation on freedesktop systems: xdg-open.

#include "platform/shellopen.h"

#include <QByteArray>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <iconv.h>
#include <langinfo.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace platform {

QByteArray toLocaleCharset(const QString &target)
{
    const QByteArray utf8 = target.toUtf8();
    // QCoreApplication has called setlocale(LC_ALL, ""), so this is the
    // user's character set: UTF-8 on most systems, GBK under zh_CN.GBK. The
    // plain C locale counts as UTF-8, as it does for Qt's own file names;
    // taken as ASCII it would turn every Chinese address into question marks.
    const char *codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || *codeset == '\0' || qstricmp(codeset, "UTF-8") == 0
        || qstricmp(codeset, "ANSI_X3.4-1968") == 0)
        return utf8;

    iconv_t cd = iconv_open(codeset, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return utf8;

    QByteArray out(utf8.size() * 4 + 4, '\0');
    char *in = const_cast<char *>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != size_t(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // A character the locale cannot hold: one '?', as the ANSI
        // conversion does, then skip the whole UTF-8 sequence.
        if (outLeft == 0)
            break;
        *outPtr++ = '?';
        --outLeft;
        do {
            ++in;
            --inLeft;
        } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
    }
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    iconv_close(cd);
    out.truncate(int(outPtr - out.data()));
    return out;
}

namespace {

// Starts xdg-open with the target as its one argument, without a shell.
void spawnOpener(QByteArray bytes)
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
    // Descriptors of the launcher (the X connection among them) stay behind.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    pid_t pid = 0;
    const int error = posix_spawnp(&pid, opener, &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (error != 0) {
        std::fprintf(stderr, "kesmira: cannot start xdg-open: %s\n", std::strerror(error));
        return;
    }
    // xdg-open waits for the handler it starts; reap it whenever it ends so
    // that no zombie is left.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

// Starting a process waits for a free processor; one worker does it in
// order, so the window's thread hands a target over and goes on at once.
// At exit the worker finishes what it was given before the program ends.
class Opener {
public:
    Opener() : m_worker([this] { run(); }) {}
    ~Opener()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_worker.join();
    }

    void open(QByteArray bytes)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(bytes));
        }
        m_wake.notify_one();
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            QByteArray bytes = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            spawnOpener(std::move(bytes));
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QByteArray> m_queue;
    bool m_stopping = false;
    std::thread m_worker;
};

}  // namespace

void shellOpen(const QString &target)
{
    static Opener opener;
    opener.open(toLocaleCharset(target));
}

}  // namespace platform

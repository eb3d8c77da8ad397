// The channel over a Unix domain socket beside an flock(2) lock, both in
// $XDG_RUNTIME_DIR. The peer's user is told by the kernel (SO_PEERCRED), so
// neither end needs to trust what the other says about itself.

#include "platform/localchannel.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

// How long a later start may take to say what it wants.
constexpr int kReadTimeoutMs = 5000;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Who is at the other end of a connected socket; -1 when unknown.
uid_t peerUser(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // An unknown user comes back as -1, which does not match the caller's own id, so a failed
    // query is treated like a stranger.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return uid_t(-1);
    return credentials.uid;
}

// Writes the whole message; false (errno set) when the socket fails or its
// time-out passes first.
bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a peer that has gone an EPIPE error here instead of a SIGPIPE that
        // would end the program.
        const ssize_t wrote = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            // A write of zero bytes sets no errno, yet callers turn errno into a message.
            if (wrote == 0)
                errno = EIO;
            return false;
        }
        sent += wrote;
    }
    return true;
}

bool fillAddress(const QByteArray &path, sockaddr_un *address)
{
    *address = {};
    address->sun_family = AF_UNIX;
    // The path must leave room for the terminating zero, which the cleared structure supplies:
    // with a 108-byte sun_path, 107 bytes fit and 108 are refused.
    if (size_t(path.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

// One later start's connection: its message is read without blocking the
// window, bounded in size and time, then answered when the answerer has
// its answer.
class Connection : public QObject {
public:
    Connection(int fd, const LocalChannel::Answerer &answerer, QObject *parent)
        : QObject(parent), m_fd(fd), m_answerer(answerer), m_notifier(fd, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &Connection::readSome);
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, &Connection::finish);
        m_deadline.start(kReadTimeoutMs);
    }
    ~Connection() override { ::close(m_fd); }

private:
    void readSome()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                m_message.append(buffer, got);
                if (m_message.size() > LocalChannel::kMaxMessageBytes)
                    return finish();
                continue;
            }
            if (got < 0 && (errno == EINTR))
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            // The end of the message, or a broken connection.
            if (got == 0)
                return answer();
            return finish();
        }
    }

    void answer()
    {
        m_notifier.setEnabled(false);
        m_deadline.start(LocalChannel::kAnswerTimeoutMs);
        m_answerer(m_message, [connection = QPointer<Connection>(this)](const QByteArray &reply) {
            if (!connection || connection->m_done)
                return;  // past the deadline: the start has given up
            // The answer is short; a start that stopped reading loses it.
            const int flags = fcntl(connection->m_fd, F_GETFL);
            fcntl(connection->m_fd, F_SETFL, flags & ~O_NONBLOCK);
            timeval timeout{1, 0};
            setsockopt(connection->m_fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
            sendAll(connection->m_fd, reply);
            connection->finish();
        });
    }

    void finish()
    {
        m_done = true;
        m_notifier.setEnabled(false);
        deleteLater();
    }

    int m_fd;
    LocalChannel::Answerer m_answerer;
    QSocketNotifier m_notifier;
    QTimer m_deadline;
    QByteArray m_message;
    bool m_done = false;
};

}  // namespace

struct LocalChannel::Private {
    int lockFd = -1;
    int listenFd = -1;
    QByteArray socketPath;
    // Device and inode identify the socket file made by claim(), which its path alone cannot do
    // once another file stands there.
    dev_t socketDevice = 0;
    ino_t socketInode = 0;
    QSocketNotifier *notifier = nullptr;
    Answerer answerer;
};

LocalChannel::LocalChannel(QString name, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>()), m_name(std::move(name))
{
}

LocalChannel::~LocalChannel()
{
    // The socket is removed while the lock is still held. Released earlier, the lock could let the
    // next start bind its own socket in the middle of this clean-up.
    if (d->listenFd >= 0) {
        // Only the socket this start made: never one that took its place.
        struct stat now{};
        if (::lstat(d->socketPath.constData(), &now) == 0 && now.st_dev == d->socketDevice
            && now.st_ino == d->socketInode)
            ::unlink(d->socketPath.constData());
        ::close(d->listenFd);
    }
    if (d->lockFd >= 0)
        ::close(d->lockFd);
}

QString LocalChannel::runtimeFolder(QString *error)
{
    // The folder the session names is the one checked: Qt would put
    // another in place of one that is not private, where a launcher of this
    // user started with the right one would never be found.
    const QByteArray given = qgetenv("XDG_RUNTIME_DIR");
    const QString folder = given.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                           : QFile::decodeName(given);
    struct stat info{};
    if (folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &info) != 0) {
        *error = QStringLiteral("no runtime folder");
        return {};
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        *error = QStringLiteral("the runtime folder %1 is not private to this user").arg(folder);
        return {};
    }
    return folder;
}

LocalChannel::Claim LocalChannel::claim()
{
    m_error.clear();
    const QString folder = runtimeFolder(&m_error);
    if (folder.isEmpty())
        return Claim::Unusable;
    const QByteArray base = QFile::encodeName(folder + QLatin1Char('/') + m_name);
    // Set before the lock is tried, because send() needs the path after a claim that came back
    // Taken.
    d->socketPath = base + ".socket";
    sockaddr_un address{};
    if (!fillAddress(d->socketPath, &address)) {
        m_error = QStringLiteral("the socket's path is too long");
        return Claim::Unusable;
    }

    // A descriptor left by an earlier Taken claim is used again, so claim() can be repeated to see
    // whether the lock has come free.
    if (d->lockFd < 0) {
        // O_NOFOLLOW refuses a symbolic link in the lock's place. O_CLOEXEC matters because an
        // flock lock belongs to the open file: a program started from here would otherwise inherit
        // it and keep the lock after this process ends.
        d->lockFd = ::open((base + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        struct stat info{};
        if (d->lockFd < 0 || ::fstat(d->lockFd, &info) != 0 || !S_ISREG(info.st_mode)
            || info.st_uid != ::geteuid()) {
            m_error = d->lockFd < 0 ? systemError(errno) : QStringLiteral("the lock is not this user's file");
            if (d->lockFd >= 0)
                ::close(d->lockFd);
            d->lockFd = -1;
            return Claim::Unusable;
        }
    }
    // On Taken the descriptor stays open without the lock; send() uses it to notice that the
    // holder has ended.
    if (::flock(d->lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return Claim::Taken;
        m_error = systemError(errno);
        return Claim::Unusable;
    }

    // The lock is ours: whatever socket is there was left by a start that
    // ended without removing it.
    struct stat left{};
    // The old file has to go, since bind() fails on a path that exists. Holding the lock is what
    // shows that it belongs to no running holder.
    if (::lstat(d->socketPath.constData(), &left) == 0) {
        if (!S_ISSOCK(left.st_mode) || left.st_uid != ::geteuid()) {
            m_error = QStringLiteral("%1 is not a socket of this user").arg(QFile::decodeName(d->socketPath));
            return Claim::Unusable;
        }
        ::unlink(d->socketPath.constData());
    }
    // Non-blocking, so that the accept loop in serve() ends when no connection is waiting.
    d->listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    struct stat made{};
    if (d->listenFd < 0 || ::bind(d->listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(d->listenFd, 16) != 0 || ::lstat(d->socketPath.constData(), &made) != 0) {
        m_error = systemError(errno);
        if (d->listenFd >= 0)
            ::close(d->listenFd);
        d->listenFd = -1;
        return Claim::Unusable;
    }
    d->socketDevice = made.st_dev;
    d->socketInode = made.st_ino;
    return Claim::Held;
}

// Needs an earlier claim(), which sets the socket path. It connects, retrying while the holder may
// still be starting, checks who listens, sends the message, closes its sending side and reads
// until the holder closes.
QByteArray LocalChannel::send(const QByteArray &message, int timeoutMs)
{
    m_error.clear();
    sockaddr_un address{};
    if (d->socketPath.isEmpty() || !fillAddress(d->socketPath, &address)) {
        m_error = QStringLiteral("no socket to send to");
        return {};
    }
    const QDeadlineTimer deadline(timeoutMs);
    int fd = -1;
    // The holder listens a moment after it takes the lock.
    for (;;) {
        struct stat info{};
        // A missing file is no error here: connect() then reports ENOENT and the loop tries again.
        if (::lstat(d->socketPath.constData(), &info) == 0 && (!S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid())) {
            m_error = QStringLiteral("%1 is not a socket of this user").arg(QFile::decodeName(d->socketPath));
            return {};
        }
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            m_error = systemError(errno);
            return {};
        }
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            break;
        // Saved now, because close() may change errno.
        const int error = errno;
        ::close(fd);
        fd = -1;
        // ENOENT and ECONNREFUSED are what a holder that does not listen yet looks like; they are
        // retried every 20 ms until the deadline.
        if ((error != ENOENT && error != ECONNREFUSED && error != EAGAIN) || deadline.hasExpired()) {
            m_error = systemError(error);
            return {};
        }
        // A free lock means the holder has ended meanwhile: nobody is left
        // to wait for.
        if (d->lockFd >= 0 && ::flock(d->lockFd, LOCK_EX | LOCK_NB) == 0) {
            ::flock(d->lockFd, LOCK_UN);
            m_error = QStringLiteral("it has just ended; start kesmira again");
            return {};
        }
        QThread::msleep(20);
    }
    // Checked before the first byte is sent, so another user's listener does not get the message.
    if (peerUser(fd) != ::geteuid()) {
        ::close(fd);
        m_error = QStringLiteral("the socket is held by another user");
        return {};
    }
    // At least 1 ms, because a zero time-out means waiting without limit. With 1500 ms left, the
    // value is 1 s and 500000 µs.
    const qint64 left = qMax<qint64>(1, deadline.remainingTime());
    timeval timeout{time_t(left / 1000), suseconds_t(left % 1000 * 1000)};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (!sendAll(fd, message)) {
        m_error = systemError(errno);
        ::close(fd);
        return {};
    }
    ::shutdown(fd, SHUT_WR);
    // Closing the sending side is what marks the end of the message: the holder's recv() returns 0
    // and only then does it answer.
    QByteArray answer;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got > 0 && answer.size() + got <= kMaxMessageBytes) {
            answer.append(buffer, got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 0) {
            // A receive time-out shows up as EAGAIN on this blocking socket.
            m_error = got < 0 ? (errno == EAGAIN ? QStringLiteral("no answer in time") : systemError(errno))
                              : QStringLiteral("the answer is too long");
            // A partial answer is dropped, so the caller gets a whole answer or an empty array.
            answer.clear();
        } else if (answer.isEmpty()) {
            m_error = QStringLiteral("no answer");
        }
        break;
    }
    ::close(fd);
    return answer;
}

void LocalChannel::serve(Answerer answerer)
{
    // Does nothing unless claim() returned Held; on a second call the first answerer stays in
    // place.
    if (d->listenFd < 0 || d->notifier)
        return;
    d->answerer = std::move(answerer);
    d->notifier = new QSocketNotifier(d->listenFd, QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, [this] {
        // Takes in all waiting connections at one activation, until accept4() fails with something
        // other than an interruption.
        for (;;) {
            const int fd = ::accept4(d->listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Another user's start gets nothing, not even an answer.
            if (peerUser(fd) != ::geteuid()) {
                ::close(fd);
                continue;
            }
            // The connection owns the descriptor from here and deletes itself when done; as a
            // child of the channel it goes with the channel at the latest.
            new Connection(fd, d->answerer, this);
        }
    });
}

}  // namespace platform

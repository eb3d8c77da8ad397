#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// One program per user and machine, and a way for later starts to reach it:
// a lock and a local socket in the user's private runtime folder. The start
// that holds the lock is the program; it listens on the socket, and answers
// each message sent there with one of its own. The lock goes with the
// process, so a socket left by one that crashed is taken over by the next.
// Messages from another user are never read, and a socket or lock someone
// else owns is never used.
namespace platform {

class LocalChannel : public QObject {
    Q_OBJECT

public:
    // What the channel is called in the runtime folder ("<name>.lock",
    // "<name>.socket").
    explicit LocalChannel(QString name, QObject *parent = nullptr);
    ~LocalChannel() override;

    enum class Claim {
        Held,       // this start holds the lock and listens
        Taken,      // another start of this user holds it: send() reaches it
        Unusable,   // no private runtime folder, or a lock or socket not ours
    };
    // Takes the lock if it is free and listens on the socket. Costs a few
    // system calls: it runs before the window is made.
    Claim claim();
    // Why the last claim() was Unusable, or send() failed.
    QString error() const { return m_error; }

    // For a start that found the lock taken: sends one message and returns
    // the answer, or an empty array (see error()) when the program holding
    // the lock did not answer within the time-out.
    QByteArray send(const QByteArray &message, int timeoutMs);

    // For the holder: answers each message as it arrives, on this thread.
    // The answerer calls `answer` once, at once or later (within
    // kAnswerTimeoutMs; the connection is closed unanswered after that).
    using Answerer = std::function<void(const QByteArray &message, std::function<void(const QByteArray &answer)> answer)>;
    void serve(Answerer answerer);
    static constexpr int kAnswerTimeoutMs = 5000;

    // A message longer than this is not read.
    static constexpr qsizetype kMaxMessageBytes = 64 * 1024;

    // The runtime folder the channel lives in: the user's own, private to
    // them; empty (and why in *error) when there is none.
    static QString runtimeFolder(QString *error);

private:
    struct Private;
    std::unique_ptr<Private> d;
    QString m_name;
    QString m_error;
};

}  // namespace platform

#pragma once

#include "instance/request.h"

#include <QObject>
#include <QString>

namespace platform {
class LocalChannel;
}

// One launcher per user: the first start runs, later ones hand what they
// were asked to it and end. The first start is told by a lock in the user's
// runtime folder, which costs a few system calls before the window is made;
// the running launcher is reached on the session bus
// (org.freedesktop.Application), or, without one, over a socket beside the
// lock.
namespace instance {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString applicationId, QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Start {
        First,  // no launcher of this user runs: this start is it
        Later,  // one runs: forward() reaches it
        Alone,  // cannot tell (see error()): this start runs as its own
    };
    Start claim();
    QString error() const;

    // For a later start, with a QCoreApplication: the launcher's reply.
    Reply forward(const Request &request);

    // For the first start, once its window is final: answers later starts
    // and the desktop's requests with the handler, on this thread. The
    // handler answers at once and does the work afterwards. With `watch`, a
    // later start's request to come forward is answered once the window is
    // active, or with word that the desktop did not bring it.
    void serve(RequestHandler handler, ForwardWatch watch = {});

private:
    QString m_applicationId;
    platform::LocalChannel *m_channel;
    QString m_error;
};

}  // namespace instance

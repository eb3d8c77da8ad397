/*
 * Decides whether this start is the first, and carries requests between a later start and the
 * running launcher. claim() asks the channel for the lock; its result tells the caller whether to
 * use serve() or forward(). forward() tries the session bus and then the socket, while serve()
 * listens on both with the same handler and watch.
 */
#include "instance/singleinstance.h"

#include "instance/applicationservice.h"
#include "platform/localchannel.h"

namespace instance {
namespace {

constexpr int kForwardTimeoutMs = 10000;

}  // namespace

SingleInstance::SingleInstance(QString applicationId, QObject *parent)
    : QObject(parent), m_applicationId(std::move(applicationId)),
      m_channel(new platform::LocalChannel(m_applicationId, this))
{
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Start SingleInstance::claim()
{
    switch (m_channel->claim()) {
    case platform::LocalChannel::Claim::Held:
        return Start::First;
    case platform::LocalChannel::Claim::Taken:
        return Start::Later;
    case platform::LocalChannel::Claim::Unusable:
        break;
    }
    // Only the Unusable case gets here, so error() stays empty after First or Later.
    m_error = m_channel->error();
    return Start::Alone;
}

QString SingleInstance::error() const
{
    return m_error;
}

Reply SingleInstance::forward(const Request &request)
{
    // Any reply from the bus is final, a failing one included; only nullopt leads on to the
    // socket.
    if (const std::optional<Reply> reply = ApplicationService::forward(m_applicationId, request))
        return *reply;
    const QByteArray answer = m_channel->send(serialized(request), kForwardTimeoutMs);
    if (const std::optional<Reply> reply = replyFrom(answer))
        return *reply;
    // An empty answer is explained by the channel's own error, a non-empty one that replyFrom()
    // refused is called garbled.
    return {1, QStringLiteral("the running launcher did not answer: %1")
                   .arg(answer.isEmpty() ? m_channel->error() : QStringLiteral("a garbled answer"))};
}

void SingleInstance::serve(RequestHandler handler, ForwardWatch watch)
{
    // Only our own later starts use the socket: each is told whether the
    // window came forward, as over the bus.
    m_channel->serve([handler, watch](const QByteArray &message, std::function<void(const QByteArray &)> answer) {
        const std::optional<Request> request = requestFrom(message);
        const Reply reply = request ? handler(*request) : Reply{2, QStringLiteral("a garbled request")};
        // The status test must stay first: a garbled request has status 2, which keeps the empty
        // optional from being dereferenced in the last test. Open is answered at once, Activate
        // and Find wait for the watch.
        if (reply.exitStatus != 0 || !watch || request->kind == Request::Kind::Open) {
            answer(serialized(reply));
            return;
        }
        watch([answer = std::move(answer)](bool broughtForward) {
            answer(serialized(broughtForward ? Reply{} : Reply{0, QString::fromUtf16(kNotBroughtForward)}));
        });
    });
    // The socket's callback holds its own copies of the handler and the watch, so moving the watch
    // here takes nothing from it.
    auto *service = new ApplicationService(m_applicationId, handler, std::move(watch), this);
    if (!service->publish())
        delete service;
}

}  // namespace instance

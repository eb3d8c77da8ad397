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
    m_error = m_channel->error();
    return Start::Alone;
}

QString SingleInstance::error() const
{
    return m_error;
}

Reply SingleInstance::forward(const Request &request)
{
    if (const std::optional<Reply> reply = ApplicationService::forward(m_applicationId, request))
        return *reply;
    const QByteArray answer = m_channel->send(serialized(request), kForwardTimeoutMs);
    if (const std::optional<Reply> reply = replyFrom(answer))
        return *reply;
    return {1, QStringLiteral("the running launcher did not answer: %1")
                   .arg(answer.isEmpty() ? m_channel->error() : QStringLiteral("a garbled answer"))};
}

void SingleInstance::serve(RequestHandler handler, ForwardWatch watch)
{
    m_channel->serve([handler](const QByteArray &message) {
        const std::optional<Request> request = requestFrom(message);
        return serialized(request ? handler(*request) : Reply{2, QStringLiteral("a garbled request")});
    });
    auto *service = new ApplicationService(m_applicationId, handler, std::move(watch), this);
    if (!service->publish())
        delete service;
}

}  // namespace instance

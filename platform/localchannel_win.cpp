// No channel between starts on Windows yet: every start is a program of its
// own there.

#include "platform/localchannel.h"

namespace platform {

struct LocalChannel::Private {};

LocalChannel::LocalChannel(QString name, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>()), m_name(std::move(name))
{
}

LocalChannel::~LocalChannel() = default;

QString LocalChannel::runtimeFolder(QString *error)
{
    *error = QStringLiteral("not supported on this system");
    return {};
}

LocalChannel::Claim LocalChannel::claim()
{
    runtimeFolder(&m_error);
    return Claim::Unusable;
}

QByteArray LocalChannel::send(const QByteArray &, int)
{
    m_error = QStringLiteral("not supported on this system");
    return {};
}

void LocalChannel::serve(Answerer)
{
}

}  // namespace platform

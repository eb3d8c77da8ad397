/*
 * Carries requests between launcher processes over the session bus, with both ends in one class.
 * In the running launcher, publish() exports the object, and its slots check the caller's user,
 * build a Request and pass it to the handler through carryOut(), which turns the Reply into a
 * D-Bus answer. In a later start, forward() sends the same request and turns the answer back into
 * a Reply. The two ends must agree on the object path, the action names, the platform data keys
 * and the meaning of each error name, so change them together.
 */
#include "instance/applicationservice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

#include <unistd.h>

namespace instance {
namespace {

// Also bounds how long the running launcher may hold back a delayed reply before forward() gives
// up.
constexpr int kCallTimeoutMs = 10000;
const QLatin1String kInterface("org.freedesktop.Application");
const QLatin1String kOpenAction("open");
const QLatin1String kFindAction("find");
// Our own later starts ask, in the platform data, to be told whether the
// window came forward; only they are ever answered with the error.
const QLatin1String kTellForward("kesmira-tell-forward");
const QLatin1String kNotForward("example.kesmira.Kesmira.Error.NotBroughtForward");

// A variant as it came off the bus: a{sv} and av values are wrapped once more.
QVariant unwrapped(const QVariant &value)
{
    // Removes one layer only; a value that is not wrapped passes through unchanged.
    return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
}

platform::ActivationHints hintsFrom(const QVariantMap &platformData)
{
    // A missing key gives an empty hint, not an error.
    return boundedHints(unwrapped(platformData.value(QStringLiteral("activation-token"))).toString().toUtf8(),
                        unwrapped(platformData.value(QStringLiteral("desktop-startup-id"))).toString().toUtf8());
}

QVariantMap platformDataFrom(const platform::ActivationHints &hints)
{
    QVariantMap data;
    // Empty hints are left out, which hintsFrom() reads back as empty.
    if (!hints.activationToken.isEmpty())
        data.insert(QStringLiteral("activation-token"), QString::fromLatin1(hints.activationToken));
    if (!hints.startupId.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), QString::fromLatin1(hints.startupId));
    return data;
}

}  // namespace

ApplicationService::ApplicationService(QString applicationId, RequestHandler handler, ForwardWatch watch, QObject *parent)
    : QObject(parent), m_applicationId(std::move(applicationId)), m_handler(std::move(handler)), m_watch(std::move(watch))
{
}

QString ApplicationService::objectPath(const QString &applicationId)
{
    // For example, org.example.My-App becomes /org/example/My_App. A D-Bus path may not contain a
    // hyphen, hence the second replacement. publish() and forward() both use this, so they meet at
    // the same path.
    QString path = QLatin1Char('/') + applicationId;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

bool ApplicationService::publish()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The object is registered before the name is requested, so a caller that finds the name finds
    // the object behind it. A true result says only that the object is exported: the answer to the
    // name request is not looked at.
    if (!bus.registerObject(objectPath(m_applicationId), this, QDBusConnection::ExportScriptableSlots))
        return false;
    // Another launcher of this user may own it on a bus shared with another
    // runtime folder: then the name stays theirs.
    bus.interface()->asyncCall(QStringLiteral("RequestName"), m_applicationId, 4u /* DO_NOT_QUEUE */);
    return true;
}

bool ApplicationService::fromThisUser()
{
    // A direct call inside this process has no bus sender to check.
    if (!calledFromDBus())
        return true;
    // Asks the bus, not the caller, which user owns the sending connection. A failed lookup counts
    // as a refusal. The error is sent here, so the slots only have to return.
    const QDBusReply<uint> user = connection().interface()->serviceUid(message().service());
    if (user.isValid() && user.value() == uint(::geteuid()))
        return true;
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("only this user's programs may ask"));
    return false;
}

void ApplicationService::carryOut(const Request &request, const QVariantMap &platformData)
{
    // Status 2 becomes InvalidArgs and any other failure becomes Failed; forward() maps them back
    // to 2 and 1. On status 0 QtDBus sends the empty reply when the slot returns, unless it is
    // delayed below.
    const Reply reply = m_handler(request);
    if (reply.exitStatus == 2) {
        sendErrorReply(QDBusError::InvalidArgs, reply.message);
    } else if (reply.exitStatus != 0) {
        sendErrorReply(QDBusError::Failed, reply.message);
    } else if (m_watch && request.kind != Request::Kind::Open && calledFromDBus()
               && unwrapped(platformData.value(kTellForward)).toBool()) {
        // Stops the automatic reply, so the caller stays blocked until the watch reports. If it
        // never does, the caller runs into its timeout.
        setDelayedReply(true);
        // message() and connection() are valid only during the call, so copies are kept for the
        // later answer.
        m_watch([call = message(), bus = connection()](bool broughtForward) {
            bus.send(broughtForward ? call.createReply()
                                    : call.createErrorReply(kNotForward, QString::fromUtf16(kNotBroughtForward)));
        });
    }
}

void ApplicationService::Activate(const QVariantMap &platformData)
{
    if (fromThisUser())
        carryOut({Request::Kind::Activate, {}, hintsFrom(platformData)}, platformData);
}

void ApplicationService::Open(const QStringList &, const QVariantMap &)
{
    // The launcher opens no files or addresses given to it.
    if (fromThisUser())
        sendErrorReply(QDBusError::NotSupported, QStringLiteral("the launcher opens no files"));
}

void ApplicationService::ActivateAction(const QString &actionName, const QVariantList &parameter,
                                        const QVariantMap &platformData)
{
    if (!fromThisUser())
        return;
    const QString argument = parameter.isEmpty() ? QString() : unwrapped(parameter.constFirst()).toString();
    // The limit is in UTF-8 bytes, not characters: "打开" counts as 6.
    if (argument.toUtf8().size() > kMaxArgumentBytes) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("the argument is longer than %1 bytes").arg(kMaxArgumentBytes));
        return;
    }
    // Find may come without an argument, which then reads as empty; open needs exactly one. Extra
    // parameters are refused, not ignored.
    if (actionName == kFindAction && parameter.size() <= 1)
        carryOut({Request::Kind::Find, argument, hintsFrom(platformData)}, platformData);
    else if (actionName == kOpenAction && parameter.size() == 1)
        carryOut({Request::Kind::Open, argument, hintsFrom(platformData)}, platformData);
    else
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no action %1 with these parameters").arg(actionName));
}

// No value means that the bus could not deliver the request and another route may be tried. A
// Reply is final, whether it reports success or failure.
std::optional<Reply> ApplicationService::forward(const QString &applicationId, const Request &request)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    // Invalid when nobody owns the name, which is the ordinary case of no launcher on the bus.
    const QDBusReply<uint> owner = bus.interface()->serviceUid(applicationId);
    if (!owner.isValid())
        return std::nullopt;
    // Settled before the call is built, because the request's argument would travel with it.
    if (owner.value() != uint(::geteuid()))
        return Reply{1, QStringLiteral("the launcher on the session bus is another user's")};

    const QString path = objectPath(applicationId);
    QDBusMessage call;
    QVariantMap platformData = platformDataFrom(request.hints);
    // Open is left out here just as carryOut() leaves it out, so its answer comes without waiting
    // for the window.
    if (request.kind != Request::Kind::Open)
        platformData.insert(kTellForward, true);
    if (request.kind == Request::Kind::Activate) {
        call = QDBusMessage::createMethodCall(applicationId, path, kInterface, QStringLiteral("Activate"));
        call << platformData;
    } else {
        call = QDBusMessage::createMethodCall(applicationId, path, kInterface, QStringLiteral("ActivateAction"));
        // The action's parameters are an array of variants, so the argument is wrapped once; the
        // receiver's unwrapped() undoes it. An empty find argument is still sent as one parameter.
        call << QString(request.kind == Request::Kind::Open ? kOpenAction : kFindAction)
             << QVariantList{QVariant::fromValue(QDBusVariant(request.argument))} << platformData;
    }
    // Blocks this thread until the answer or the timeout, which comes back as an error message
    // like any other.
    const QDBusMessage answer = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (answer.type() == QDBusMessage::ReplyMessage)
        return Reply{};
    const QString error = answer.errorName();
    // Done, but the window stays where it was: said, not failed.
    if (error == kNotForward)
        return Reply{0, QString::fromUtf16(kNotBroughtForward)};
    // Not (yet) on the bus: the launcher exports its object once its
    // window is up, and the socket reaches it meanwhile.
    if (error == QLatin1String("org.freedesktop.DBus.Error.UnknownObject")
        || error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")
        || error == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface")
        || error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return std::nullopt;
    if (error == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs"))
        return Reply{2, answer.errorMessage()};
    // Refusals, handler failures and timeouts end here. After a timeout the request may already
    // have been carried out, so returning no value could make the caller send it a second time by
    // another route.
    return Reply{1, QStringLiteral("the running launcher did not answer: %1").arg(answer.errorMessage())};
}

}  // namespace instance

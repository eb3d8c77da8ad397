/*
 * Turns requests and replies into compact JSON objects for the socket and back, and filters the
 * startup hints that travel with a request. Writing and reading a request share one table of
 * words, so the two directions cannot drift apart. Hints pass through the same filter whether they
 * come from the environment or out of a message. A message that cannot be understood yields
 * nullopt, and the caller decides what to answer.
 */
#include "instance/request.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace instance {
namespace {

struct KindWord {
    Request::Kind kind;
    const char *word;
};
// A kind without a row here would be written with no "request" member, and requestFrom() would
// then refuse the message.
constexpr KindWord kKindWords[] = {
    {Request::Kind::Activate, "activate"},
    {Request::Kind::Open, "open"},
    {Request::Kind::Find, "find"},
};

std::optional<QJsonObject> objectFrom(const QByteArray &message)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

}  // namespace

platform::ActivationHints boundedHints(const QByteArray &activationToken, const QByteArray &startupId)
{
    const auto bounded = [](const QByteArray &hint) {
        // Space and control characters fail too. Bytes from 0x80 up fail one of the two tests
        // whether char is signed or not.
        const bool printable = std::all_of(hint.cbegin(), hint.cend(), [](char c) { return c > 0x20 && c < 0x7F; });
        // An overlong hint is dropped whole, not cut: 512 bytes pass, 513 give an empty hint.
        return printable && hint.size() <= kMaxHintBytes ? hint : QByteArray();
    };
    return {bounded(activationToken), bounded(startupId)};
}

platform::ActivationHints hintsFromEnvironment()
{
    return boundedHints(qgetenv("XDG_ACTIVATION_TOKEN"), qgetenv("DESKTOP_STARTUP_ID"));
}

QByteArray serialized(const Request &request)
{
    QJsonObject object;
    for (const KindWord &kind : kKindWords) {
        if (kind.kind == request.kind)
            object.insert(QLatin1String("request"), QLatin1String(kind.word));
    }
    object.insert(QLatin1String("argument"), request.argument);
    object.insert(QLatin1String("activation-token"), QString::fromLatin1(request.hints.activationToken));
    object.insert(QLatin1String("desktop-startup-id"), QString::fromLatin1(request.hints.startupId));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Request> requestFrom(const QByteArray &message)
{
    const std::optional<QJsonObject> object = objectFrom(message);
    if (!object)
        return std::nullopt;
    // A missing or non-string member reads as an empty string, which matches no word and ends in
    // nullopt.
    const QString word = object->value(QLatin1String("request")).toString();
    for (const KindWord &kind : kKindWords) {
        if (word == QLatin1String(kind.word)) {
            return Request{kind.kind, object->value(QLatin1String("argument")).toString(),
                           boundedHints(object->value(QLatin1String("activation-token")).toString().toUtf8(),
                                        object->value(QLatin1String("desktop-startup-id")).toString().toUtf8())};
        }
    }
    return std::nullopt;
}

QByteArray serialized(const Reply &reply)
{
    const QJsonObject object{{QLatin1String("status"), reply.exitStatus}, {QLatin1String("message"), reply.message}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Reply> replyFrom(const QByteArray &message)
{
    const std::optional<QJsonObject> object = objectFrom(message);
    // The type is checked first because toInt() turns a missing status into 0, which would pass
    // for success.
    if (!object || !object->value(QLatin1String("status")).isDouble())
        return std::nullopt;
    return Reply{object->value(QLatin1String("status")).toInt(), object->value(QLatin1String("message")).toString()};
}

}  // namespace instance

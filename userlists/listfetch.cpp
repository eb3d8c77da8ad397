/*
 * Fetches a playlist over http or https and reduces the ways a transfer can end to one Fetched
 * value. fetchList checks the address, sets the limits and starts the transfer; outcomeText then
 * turns its result into an error text, empty on success. The body is passed on only on success,
 * the content type either way.
 */
#include "userlists/listfetch.h"

#include "net/internettransfer.h"
#include "userlists/listimport.h"

#include <QUrl>

namespace userlists {
namespace {

// The whole transfer, however slowly the server answers.
constexpr int kDeadlineMs = 60000;

// Only a complete answer with status 200 gives an empty text: a 204 is told as an error just like
// a 404.
QString outcomeText(const net::InternetTransfer::Result &result)
{
    using Outcome = net::InternetTransfer::Outcome;
    switch (result.outcome) {
    case Outcome::Ok:
        return result.httpStatus == 200 ? QString() : QStringLiteral("the server answered %1").arg(result.httpStatus);
    case Outcome::HostNotFound:
        return QStringLiteral("the server's name was not found");
    case Outcome::ConnectionRefused:
        return QStringLiteral("the server refused the connection");
    case Outcome::ConnectionFailed:
        return QStringLiteral("the connection failed");
    case Outcome::TimedOut:
        return QStringLiteral("no complete answer within %1 s").arg(kDeadlineMs / 1000);
    case Outcome::Truncated:
        return QStringLiteral("the answer was cut short");
    case Outcome::TooLarge:
        return QStringLiteral("it is too large (more than %1 MiB)").arg(kMaxPlaylistBytes >> 20);
    case Outcome::ConflictingLength:
        return QStringLiteral("the server announced two different lengths");
    case Outcome::RedirectLoop:
        return QStringLiteral("redirected too often");
    case Outcome::ModuleUnusable:
        return QStringLiteral("the program's HTTP module is unusable: ") + result.moduleProblem;
    }
    return QStringLiteral("the transfer failed");
}

}  // namespace

bool isListAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

void fetchList(const QString &address, QObject *context, std::function<void(Fetched)> done)
{
    if (!isListAddress(address)) {
        // Here `done` runs before fetchList returns, so a caller must have its state ready before
        // the call.
        done({QStringLiteral("not an http or https address"), {}, {}});
        return;
    }
    // Owned by the context: deleting it ends the transfer with it.
    auto *transfer = new net::InternetTransfer(context);
    transfer->setDeadlineMs(kDeadlineMs);
    transfer->setMaxBodyBytes(kMaxPlaylistBytes);
    transfer->openUrl(address, [transfer, done = std::move(done)](const net::InternetTransfer::Result &result) {
        Fetched fetched{outcomeText(result), {}, result.contentType};
        if (fetched.error.isEmpty())
            fetched.body = result.body;
        // Deletion is put off because this code runs in the transfer's own callback. It is
        // requested before `done`, which might delete the context and the transfer with it.
        transfer->deleteLater();
        done(std::move(fetched));
    });
}

}  // namespace userlists

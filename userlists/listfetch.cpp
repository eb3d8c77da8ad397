/*
 * Downloads a list over http or https and turns each way this can fail into a ListProblem. The
 * address is checked first, then one transfer runs under a deadline and a size cap, and its result
 * is translated before the caller's function sees it. The body is passed on only when there is no
 * problem.
 */
#include "userlists/listfetch.h"

#include "net/internettransfer.h"
#include "userlists/listimport.h"

#include <QUrl>

namespace userlists {
namespace {

// The whole transfer, however slowly the server answers.
constexpr int kDeadlineMs = 60000;

std::optional<ListProblem> outcomeProblem(const net::InternetTransfer::Result &result)
{
    using Outcome = net::InternetTransfer::Outcome;
    using Kind = ListProblem::Kind;
    switch (result.outcome) {
    case Outcome::Ok:
        // A finished transfer is not yet a list: a 404 or a 204 also ends in Ok, and is reported
        // with its status as the number.
        if (result.httpStatus == 200)
            return std::nullopt;
        return ListProblem{Kind::HttpStatus, 0, {}, result.httpStatus};
    case Outcome::HostNotFound:
        return ListProblem{Kind::HostNotFound};
    case Outcome::ConnectionRefused:
        return ListProblem{Kind::Refused};
    case Outcome::ConnectionFailed:
        return ListProblem{Kind::ConnectionFailed};
    case Outcome::TimedOut:
        // The number is in seconds: 60000 / 1000 = 60.
        return ListProblem{Kind::TimedOut, 0, {}, kDeadlineMs / 1000};
    case Outcome::Truncated:
        return ListProblem{Kind::CutShort};
    case Outcome::TooLarge:
        return ListProblem{Kind::TooLarge, 0, {}, kMaxPlaylistBytes};
    case Outcome::ConflictingLength:
        return ListProblem{Kind::TwoLengths};
    case Outcome::RedirectLoop:
        return ListProblem{Kind::TooManyRedirects};
    case Outcome::InsecureRedirect:
        return ListProblem{Kind::InsecureRedirect};
    case Outcome::ModuleUnusable:
    {
        ListProblem problem{Kind::HttpModule};
        problem.module = result.moduleProblem;
        return problem;
    }
    }
    // Reached only by an outcome that no case names. Without a default label a compiler can point
    // out an enumerator added later.
    return ListProblem{Kind::TransferFailed};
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
        // Here `done` runs before fetchList returns, so a caller must have its own state ready
        // before the call.
        done({ListProblem{ListProblem::Kind::NotFetchable}, {}, {}});
        return;
    }
    // Owned by the context: deleting it ends the transfer with it.
    auto *transfer = new net::InternetTransfer(context);
    transfer->setDeadlineMs(kDeadlineMs);
    transfer->setMaxBodyBytes(kMaxPlaylistBytes);
    transfer->openUrl(address, [transfer, done = std::move(done)](const net::InternetTransfer::Result &result) {
        Fetched fetched{outcomeProblem(result), {}, result.contentType};
        if (!fetched.error)
            fetched.body = result.body;
        // deleteLater and not delete: the transfer is still in the middle of calling this
        // function.
        transfer->deleteLater();
        done(std::move(fetched));
    });
}

}  // namespace userlists

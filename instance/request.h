#pragma once

#include "platform/activation.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// What a start of the program asks of the launcher already running, and
// what the launcher answers.
namespace instance {

struct Request {
    enum class Kind {
        Activate,  // come forward
        Open,      // open an entry, by its name or menu path, as choosing it does
        Find,      // come forward with the find pop-up showing the query
    };
    Kind kind = Kind::Activate;
    QString argument;
    platform::ActivationHints hints = {};
};

struct Reply {
    // The exit status of the start that asked: 0 done, 1 not reached,
    // 2 a request that cannot be met (an unknown entry).
    int exitStatus = 0;
    QString message;
};

using RequestHandler = std::function<Reply(const Request &)>;

// What a later start is told when the desktop did not bring the window
// forward; it still ends with 0, the request carried out.
inline constexpr char16_t kNotBroughtForward[] = u"the desktop did not bring the window forward";

// Tells once whether the window came forward after a request was carried
// out: true as soon as it is active, false when it has not been for a while.
using ForwardWatch = std::function<void(std::function<void(bool broughtForward)>)>;

// The longest request argument taken (an entry's name or path, a query),
// on the bus as on the socket, whose messages are no longer.
inline constexpr qsizetype kMaxArgumentBytes = 64 * 1024;
// The longest activation token or startup id taken: desktops hand a few
// dozen bytes; anything longer is no hint of theirs.
inline constexpr qsizetype kMaxHintBytes = 512;

// The hints as given, each dropped when too long or not printable ASCII:
// they go to the window manager and the compositor as they are.
platform::ActivationHints boundedHints(const QByteArray &activationToken, const QByteArray &startupId);

// What the desktop handed this start for its window to come forward
// (XDG_ACTIVATION_TOKEN, DESKTOP_STARTUP_ID).
platform::ActivationHints hintsFromEnvironment();

// The forms the local socket carries: one JSON object each.
QByteArray serialized(const Request &request);
std::optional<Request> requestFrom(const QByteArray &message);
QByteArray serialized(const Reply &reply);
std::optional<Reply> replyFrom(const QByteArray &message);

}  // namespace instance

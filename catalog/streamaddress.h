#pragma once

#include <QString>

#include <optional>

namespace catalog {

// The parts of a stream address, "scheme://[user[:password]@]host[:port]/path".
// Addresses are stored verbatim and paths hold Chinese, brackets and '@', so
// only the authority is taken apart; the path is kept as written.
struct StreamAddress {
    QString scheme;    // lower case
    QString userInfo;  // "user:password", "user" or empty
    QString host;      // an IPv6 literal without its brackets
    int port = -1;     // -1 when the address gives none
    QString path;      // from the '/' after the authority on, possibly empty

    // nullopt when there is no "scheme://", no host or an unusable port.
    static std::optional<StreamAddress> parse(const QString &address);

    // The given port, or the scheme's usual one (-1 for schemes without one).
    int effectivePort() const;
    // "host:port" as a connection needs it, IPv6 literals in brackets.
    QString endpoint() const;
};

// The address with the password in its authority shown as "***"
// ("rtsp://user:***@host/x"); anything else comes back unchanged.
QString maskedPassword(const QString &address);

// The address as a URI: whatever a URI may not hold as it is (Chinese,
// spaces, square brackets in the path) percent-encoded as UTF-8; existing
// %XX escapes stay as they are.
QString uriForm(const QString &address);

}  // namespace catalog

/*
 * Takes stream addresses apart and rewrites them as endpoints, masked text or URIs. parse() and
 * maskedPassword() share splitAuthority(), so they agree on where the authority ends even when a
 * password holds a '/'; uriForm() works on UTF-8 bytes and finds its own bounds. parse() yields a
 * whole result or nothing, and effectivePort() and endpoint() work on its fields.
 */
#include "catalog/streamaddress.h"

#include <algorithm>

namespace catalog {
namespace {

// Offsets into the address, the end exclusive; -1 means no authority was found.
struct Split {
    qsizetype authorityStart = -1;
    qsizetype authorityEnd = -1;
};

bool isPortNumber(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// Where the authority lies: after "://", up to the first '/' (or the end).
// A password may hold a raw '/' ("rtsp://vip:se/cret@host/x"): when what
// comes before that '/' is no "host:port" and an '@' follows, the authority
// runs on to the first '/' after that '@'.
Split splitAuthority(const QString &address)
{
    const qsizetype separator = address.indexOf(QLatin1String("://"));
    if (separator <= 0)
        return {};
    const qsizetype start = separator + 3;
    qsizetype end = address.indexOf(QLatin1Char('/'), start);
    if (end < 0)
        return {start, address.size()};
    const QStringView authority = QStringView(address).mid(start, end - start);
    const qsizetype colon = authority.indexOf(QLatin1Char(':'));
    const qsizetype at = address.indexOf(QLatin1Char('@'), end);
    if (colon >= 0 && !authority.contains(QLatin1Char('@')) && !authority.startsWith(QLatin1Char('['))
        && !isPortNumber(authority.mid(colon + 1)) && at >= 0) {
        end = address.indexOf(QLatin1Char('/'), at);
        if (end < 0)
            end = address.size();
    }
    return {start, end};
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool allowedInUri(char c, bool inAuthority)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // Square brackets only enclose an IPv6 host; in a path they are escaped.
    if (c == '[' || c == ']')
        return inAuthority;
    return QByteArrayView("-._~!$&'()*+,;=:@/?#").contains(c);
}

}  // namespace

std::optional<StreamAddress> StreamAddress::parse(const QString &address)
{
    const Split split = splitAuthority(address);
    if (split.authorityStart < 0)
        return std::nullopt;
    StreamAddress parsed;
    parsed.scheme = address.left(split.authorityStart - 3).toLower();
    parsed.path = address.mid(split.authorityEnd);

    QString hostPort = address.mid(split.authorityStart, split.authorityEnd - split.authorityStart);
    // The last '@' ends the user part; passwords may hold one of their own.
    const qsizetype at = hostPort.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        parsed.userInfo = hostPort.left(at);
        hostPort = hostPort.mid(at + 1);
    }

    QString portText;
    // A bracketed IPv6 host holds colons of its own, so the port is looked for only after the ']':
    // "[::1]:554" gives host "::1" and port 554, while "[::1]x" is refused.
    if (hostPort.startsWith(QLatin1Char('['))) {
        const qsizetype close = hostPort.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        parsed.host = hostPort.mid(1, close - 1);
        const QString rest = hostPort.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':')))
            return std::nullopt;
        portText = rest.mid(1);
    } else {
        // An IPv6 host without brackets is refused in the end: "fe80::1" splits into "fe80" and
        // ":1", which is no number.
        const qsizetype colon = hostPort.indexOf(QLatin1Char(':'));
        parsed.host = colon >= 0 ? hostPort.left(colon) : hostPort;
        portText = colon >= 0 ? hostPort.mid(colon + 1) : QString();
    }
    if (parsed.host.isEmpty())
        return std::nullopt;
    // A bare trailing colon, as in "host:", counts as no port and leaves the field at its default.
    if (!portText.isEmpty()) {
        bool ok = false;
        parsed.port = portText.toInt(&ok);
        if (!ok || parsed.port < 1 || parsed.port > 65535)
            return std::nullopt;
    }
    return parsed;
}

int StreamAddress::effectivePort() const
{
    if (port > 0)
        return port;
    // The comparisons are case-sensitive and rely on parse() having lowered the scheme.
    if (scheme == QLatin1String("rtsp"))
        return 554;
    if (scheme == QLatin1String("http"))
        return 80;
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("mms") || scheme == QLatin1String("mmst"))
        return 1755;
    if (scheme == QLatin1String("pnm"))
        return 7070;
    return -1;
}

QString StreamAddress::endpoint() const
{
    const QString shownHost = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shownHost.toLower() + QLatin1Char(':') + QString::number(effectivePort());
}

QString maskedPassword(const QString &address)
{
    const Split split = splitAuthority(address);
    if (split.authorityStart < 0)
        return address;
    // Searching back from the authority's last character finds the '@' before the host and passes
    // over any in the path.
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'), split.authorityEnd - 1);
    if (at < split.authorityStart)
        return address;
    const qsizetype colon = address.indexOf(QLatin1Char(':'), split.authorityStart);
    if (colon < 0 || colon > at)
        return address;  // a user name alone is no secret
    return address.left(colon + 1) + QLatin1String("***") + address.mid(at);
}

QString uriForm(const QString &address)
{
    const QByteArray utf8 = address.toUtf8();
    const qsizetype schemeEnd = utf8.indexOf("://");
    const qsizetype authorityStart = schemeEnd < 0 ? 0 : schemeEnd + 3;
    qsizetype authorityEnd = utf8.indexOf('/', authorityStart);
    if (authorityEnd < 0)
        authorityEnd = utf8.size();

    QByteArray encoded;
    // Goes byte by byte, so one Han character becomes three escapes: "功" gives "%E5%8A%9F".
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        // An escape already there is kept, or "%20" would turn into "%2520"; a lone '%', as in
        // "100%", becomes "%25".
        const bool escapeAlready = c == '%' && i + 2 < utf8.size() && isHexDigit(utf8.at(i + 1)) && isHexDigit(utf8.at(i + 2));
        if (escapeAlready || allowedInUri(c, i >= authorityStart && i < authorityEnd))
            encoded += c;
        else
            encoded += '%' + QByteArray(1, c).toHex().toUpper();
    }
    return QString::fromLatin1(encoded);
}

}  // namespace catalog

#pragma once

#include "catalog/catalog.h"
#include "catalog/reachable.h"
#include "catalog/streamaddress.h"

#include <QHostAddress>
#include <QString>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The tests run in a network of their own with loopback alone
// (tests/support/loopback-only.sh): a test that contacts a host beyond this
// machine, such as one of the catalog's, must fail at once there rather than
// send a packet out. This tells whether that holds.
namespace support {

// Empty when this machine has no route to the IPv4 or IPv6 literal
// `address` (ENETUNREACH), as in the tests' network; otherwise what it found.
inline QString notRoutedFromHere(const QString &address)
{
    sockaddr_storage storage{};
    socklen_t length = 0;
    const QByteArray literal = address.toLatin1();
    auto *v4 = reinterpret_cast<sockaddr_in *>(&storage);
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(&storage);
    if (::inet_pton(AF_INET, literal.constData(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(9);
        length = sizeof *v4;
    } else if (::inet_pton(AF_INET6, literal.constData(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(9);
        length = sizeof *v6;
    } else {
        return QStringLiteral("%1 is no address literal").arg(address);
    }
    // A datagram socket's connect only looks the route up: nothing is sent,
    // whichever network this runs in.
    const int fd = ::socket(storage.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return QStringLiteral("no socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    const int result = ::connect(fd, reinterpret_cast<const sockaddr *>(&storage), length);
    const int error = errno;
    ::close(fd);
    if (result != 0 && error == ENETUNREACH)
        return {};
    return QStringLiteral("%1 is %2: the tests run with a network beyond loopback "
                          "(run them through tests/support/loopback-only.sh, as tools/test.sh does)")
        .arg(address, result == 0 ? QStringLiteral("routed from here") : QString::fromLocal8Bit(std::strerror(error)));
}

// The catalog's hosts given by their addresses, each once.
inline QStringList catalogHostAddresses()
{
    QStringList hosts;
    for (const catalog::ReachableEntry &entry : catalog::reachableEntries(catalog::Catalog::builtIn())) {
        const auto address = catalog::StreamAddress::parse(entry.entry->target);
        if (entry.opensTarget() && address && !QHostAddress(address->host).isNull() && !hosts.contains(address->host))
            hosts << address->host;
    }
    return hosts;
}

// Empty when none of the catalog's hosts can be reached from here: a test
// that checks or opens the whole catalog calls this first.
inline QString catalogReachableFromHere()
{
    const QStringList hosts = catalogHostAddresses();
    if (hosts.isEmpty())
        return QStringLiteral("the catalog names no host by its address");
    for (const QString &host : hosts) {
        const QString found = notRoutedFromHere(host);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

}  // namespace support

#pragma once

#include "userlists/listproblem.h"
#include "userlists/userlist.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace userlists {

// At most this much of a playlist is read, from a file or an address.
inline constexpr qint64 kMaxPlaylistBytes = 32 * 1024 * 1024;
// At most this many of its entries are kept (the largest lists in use hold
// tens of thousands): the menus, the search and the kept file stay bounded.
inline constexpr qsizetype kMaxEntries = 200'000;
// No player takes an address longer than this; the command line that would
// hand it over could not hold it either.
inline constexpr qsizetype kMaxAddressBytes = 8 * 1024;

// Where a playlist's content came from, for its relative entries and for
// what it may name.
struct ListSource {
    QString location;  // a file's absolute path, or an http(s) address
    bool isAddress = false;
    QByteArray contentType = {};  // as the server gave it
};

struct ImportResult {
    std::optional<ListProblem> error;  // why nothing was imported; none on success
    UserList list;  // named, its entries named, `updated` now
    // Every line or item skipped, in the order of the file.
    std::vector<ListProblem> skipped;
    bool ok() const { return !error; }
};

// Reads a playlist (M3U, M3U8, XSPF, PLS or ASX; UTF-8, UTF-16, or GB18030
// for a plain .m3u) into a list named `name`.
// A binary, empty, over-size or non-playlist content (a web page) is
// refused with the reason. Entries are kept when they name what a player
// opens: from an address, network streams only (http, https, rtsp, rtmp,
// mms, udp, rtp and the like); from a file, also media and playlist files
// on this computer, relative ones found beside the list. Anything else is
// skipped and told by line. Targets are kept as written.
ImportResult importPlaylist(const QByteArray &content, const ListSource &source, const QString &name);

// A list's name from where it came from: the file's name without its
// suffix, or the address's last part or host.
QString nameFromSource(const QString &location, bool isAddress);

// Why `name` cannot name a list (empty, too long, control characters);
// none when it can.
std::optional<ListProblem> nameProblem(const QString &name);

// The schemes a list may name as network streams.
bool isStreamScheme(const QString &lowerCaseScheme);

}  // namespace userlists

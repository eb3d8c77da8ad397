#pragma once

#include "catalog/reachable.h"
#include "catalogtool/listing.h"
#include "userlists/userlist.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace catalogtool {

// One playlist item per reachable entry that opens a target.
struct PlaylistItem {
    QString title;     // the menu path, "华语影视 › 《功夫》 › 地址一"
    QString group;     // the category: the first caption of the path
    OpenedTarget target;
    // What the stream's server wants to see, as a player's options.
    QString userAgent = {};
    QString referrer = {};
};

std::vector<PlaylistItem> playlistItems(const std::vector<catalog::ReachableEntry> &entries, bool showPasswords);

// A user's list as it is: each entry's own title, its group (none for one
// of no group) and what its stream wants; importing it gives the list back.
std::vector<PlaylistItem> listItems(const userlists::UserList &list, bool showPasswords);

// Extended M3U in UTF-8: "#EXTM3U", then "#EXTINF" with group-title and
// title before each location. A file's location is the bytes of its path,
// whatever they are, so that players open the very file.
QByteArray toM3u(const std::vector<PlaylistItem> &items);

// XSPF version 1, the category in <album>.
QByteArray toXspf(const std::vector<PlaylistItem> &items);

// A location as XSPF wants it, a URI: file paths become file: URIs of their
// bytes, and whatever a URI may not hold as it is (Chinese, spaces,
// brackets in the path) is percent-encoded, addresses as UTF-8. Existing
// %XX escapes in an address stay.
QString xspfLocation(const PlaylistItem &item);

}  // namespace catalogtool

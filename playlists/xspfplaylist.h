#pragma once

#include "playlists/playlist.h"

namespace playlists {

// XSPF: a <playlist> with a <trackList> of <track>s, each taking its first
// <location>, its <title>, its <album> as the group and its <image> as the
// logo. A document type
// declaration is refused, so no entity is ever expanded.
Playlist readXspf(const QByteArray &content);

// XSPF version 1, the group in <album>, a logo in <image>.
QByteArray writeXspf(const std::vector<WrittenItem> &items);

// A location as XSPF wants it, a URI: file paths become file: URIs of their
// bytes, and whatever a URI may not hold as it is (Chinese, spaces,
// brackets in the path) is percent-encoded, addresses as UTF-8. Existing
// %XX escapes in an address stay.
QString xspfLocation(const WrittenItem &item);

}  // namespace playlists

#pragma once

#include "playlists/playlist.h"

namespace playlists {

// Extended M3U and M3U8, or a plain list of addresses: "#EXTINF:-1
// tvg-id="…" tvg-name="…" tvg-logo="…" group-title="…",Title" before an
// address gives its title, group and details (values in double quotes,
// single quotes or none; quoted ones may hold blanks and commas), "#EXTGRP:"
// a group for the entries after it, "#EXTVLCOPT:" a user agent or referrer
// for the next address, and "#EXTM3U x-tvg-url="…"" the guide's addresses;
// other '#' lines and blank lines are passed over. Lines end in LF, CRLF or
// CR.
Playlist readM3u(const QString &text);

// Extended M3U in UTF-8: "#EXTM3U" with the guide's addresses, then
// "#EXTINF" with the details as attributes, group-title and title before
// each location, and a stream's User-Agent and Referer as "#EXTVLCOPT"
// lines, as VLC writes them. A file's location is the bytes of its path,
// whatever they are, so that players open the very file.
QByteArray writeM3u(const std::vector<WrittenItem> &items, const QStringList &guideAddresses = {});

}  // namespace playlists

#pragma once

#include "playlists/playlist.h"

namespace playlists {

// Extended M3U and M3U8, or a plain list of addresses: "#EXTINF:-1
// tvg-name="…" group-title="…",Title" before an address gives its title and
// group (quoted values may hold blanks and commas), "#EXTGRP:" a group for
// the entries after it; other '#' lines and blank lines are passed over.
// Lines end in LF, CRLF or CR.
Playlist readM3u(const QString &text);

}  // namespace playlists

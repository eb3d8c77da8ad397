#pragma once

#include "playlists/playlist.h"

namespace playlists {

// ASX: an <ASX> root with <ENTRY> items whose <REF HREF> name the streams,
// each REF an item titled by its entry's <TITLE>. A bare '&' in an address
// ("?id=1&bw=300"), which players accept, is read as written. The file is
// refused whole on any XML fault or without a REF.
Playlist readAsx(const QByteArray &content);

}  // namespace playlists

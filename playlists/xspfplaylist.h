#pragma once

#include "playlists/playlist.h"

namespace playlists {

// XSPF: a <playlist> with a <trackList> of <track>s, each taking its first
// <location>, its <title> and its <album> as the group. A document type
// declaration is refused, so no entity is ever expanded.
Playlist readXspf(const QByteArray &content);

}  // namespace playlists

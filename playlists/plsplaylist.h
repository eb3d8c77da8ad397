#pragma once

#include "playlists/playlist.h"

namespace playlists {

// PLS: a "[playlist]" section of "FileN=", "TitleN=" and "LengthN=" keys,
// written in any case and any order; entries come in the order of N.
Playlist readPls(const QString &text);

}  // namespace playlists

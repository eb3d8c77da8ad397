#pragma once

#include "playlists/playlist.h"

// What a reader skipped or gave up on, in English, for the catalog tool's
// output and the link check's report; the window words them its own way.
namespace playlists {

// "#EXTINF with no address after it"
QString englishText(const Problem &problem);
// The same after its line: "line 12: …"; the file's as a whole without.
QString englishTextWithLine(const Problem &problem);

}  // namespace playlists

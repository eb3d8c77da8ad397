#pragma once

#include "catalog/reachable.h"
#include "playlists/playlist.h"

#include <vector>

namespace catalogtool {

// The reachable targets as a playlist's items for another player: the menu
// path as the title ("华语影视 › 《功夫》 › 地址一"), the category as the group,
// passwords in addresses masked unless shown.
std::vector<playlists::WrittenItem> playlistItems(const std::vector<catalog::ReachableEntry> &entries, bool showPasswords);

}  // namespace catalogtool

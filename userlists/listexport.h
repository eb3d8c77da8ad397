#pragma once

#include "playlists/playlist.h"
#include "userlists/userlist.h"

#include <vector>

namespace userlists {

// A user's list as it is, for a playlist (with the list's guideAddresses):
// each entry's own title, its group (none for one of no group) and its
// stream's details, a channel as one item a source; importing the playlist
// gives the list back. Passwords in addresses are masked unless
// shown.
std::vector<playlists::WrittenItem> exportedItems(const UserList &list, bool showPasswords);

}  // namespace userlists

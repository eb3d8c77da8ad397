#pragma once

#include "playlists/playlist.h"
#include "userlists/userlist.h"

#include <vector>

namespace userlists {

// A user's list as it is, for a playlist: each entry's own title, its group
// (none for one of no group) and what its stream wants; importing the
// playlist gives the list back. Passwords in addresses are masked unless
// shown.
std::vector<playlists::WrittenItem> exportedItems(const UserList &list, bool showPasswords);

}  // namespace userlists

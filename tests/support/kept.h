#pragma once

#include "catalog/directory.h"
#include "favourites/habits.h"
#include "userlists/userlists.h"

namespace support {

// What main() makes before the window: the directory and what plugs into
// it. A test makes its own, fresh, where it reads the user's files anew.
struct Kept {
    catalog::Directory directory;
    userlists::UserLists lists{directory};
    favourites::Habits habits{directory};
};

}  // namespace support

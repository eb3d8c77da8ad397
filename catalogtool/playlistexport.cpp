/*
 * Turns reachable entries into playlist items in the order given, leaving out those that open no
 * target.
 */
#include "catalogtool/playlistexport.h"

#include "catalogtool/listing.h"

namespace catalogtool {

std::vector<playlists::WrittenItem> playlistItems(const std::vector<catalog::ReachableEntry> &entries, bool showPasswords)
{
    std::vector<playlists::WrittenItem> items;
    for (const catalog::ReachableEntry &entry : entries) {
        if (!entry.opensTarget())
            continue;
        const OpenedTarget target = openedTarget(entry, showPasswords);
        // Either the address or the file is filled, never both; front() needs a non-empty path.
        items.push_back({catalog::joinedMenuPath(entry.path), entry.path.front(), target.address, target.file,
                         entry.entry->details});
    }
    return items;
}

}  // namespace catalogtool

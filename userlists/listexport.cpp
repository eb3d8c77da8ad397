#include "userlists/listexport.h"

#include "catalog/reachable.h"
#include "catalog/streamaddress.h"

#include <QFile>

namespace userlists {

std::vector<playlists::WrittenItem> exportedItems(const UserList &list, bool showPasswords)
{
    std::vector<playlists::WrittenItem> items;
    for (const catalog::ReachableEntry &reachable : catalog::reachableFrom(list.root, list.name)) {
        const catalog::Entry &entry = *reachable.entry;
        if (!entry.children.empty())
            continue;
        // [category, list, group, entry] or [category, list, entry]
        const QString group = reachable.path.size() > 3 ? reachable.path.at(2) : QString();
        if (entry.action == catalog::ActionKind::Stream)
            items.push_back({entry.caption, group, showPasswords ? entry.target : catalog::maskedPassword(entry.target), {},
                             entry.userAgent, entry.referrer});
        else if (entry.action == catalog::ActionKind::LocalFile)
            items.push_back({entry.caption, group, {}, QFile::encodeName(entry.target)});
    }
    return items;
}

}  // namespace userlists

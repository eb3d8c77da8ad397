/*
 * Flattens a list's tree into the plain run of items a playlist is written from. The walk goes
 * from group to entry to source and carries the group's caption and the entry's title down to each
 * item.
 */
#include "userlists/listexport.h"

#include "catalog/streamaddress.h"

#include <QFile>

namespace userlists {

std::vector<playlists::WrittenItem> exportedItems(const UserList &list, bool showPasswords)
{
    std::vector<playlists::WrittenItem> items;
    // A channel's sources are items of its title, each with what its
    // stream wants: read again, they make the channel again.
    const auto add = [&](const catalog::Entry &entry, const QString &title, const QString &group) {
        // Other action kinds add nothing. Masking concerns stream addresses alone; a file's path
        // goes out as bytes in the file system's encoding.
        if (entry.action == catalog::ActionKind::Stream)
            items.push_back({title, group, showPasswords ? entry.target : catalog::maskedPassword(entry.target), {},
                             entry.details});
        else if (entry.action == catalog::ActionKind::LocalFile)
            items.push_back({title, group, {}, QFile::encodeName(entry.target)});
    };
    const auto addEntry = [&](const catalog::Entry &entry, const QString &group) {
        // The sources' own captions are dropped: a channel "News" with two sources gives two
        // items, both titled "News".
        if (entry.action != catalog::ActionKind::Sources) {
            add(entry, entry.caption, group);
            return;
        }
        for (const catalog::Entry &source : entry.children)
            add(source, entry.caption, group);
    };
    for (const catalog::Entry &child : list.root.children) {
        if (!isGroup(child)) {
            addEntry(child, QString());
            continue;
        }
        for (const catalog::Entry &entry : child.children)
            addEntry(entry, child.caption);
    }
    return items;
}

}  // namespace userlists

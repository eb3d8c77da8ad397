#pragma once

#include "catalog/catalog.h"

#include <QStringList>

#include <vector>

namespace catalog {

// A top-level menu that a category button of the main window pops up. The
// caption is the button's: it begins every menu path, since the top-level
// menu's own caption is never displayed ("免费观看" pops up "电视台").
struct CategoryMenu {
    const char *button;
    const char *carrier;
    const char *menu;
    const char *caption;
};
// In the order of the buttons on the main window.
const std::vector<CategoryMenu> &categoryMenus();

// An entry a user can reach by popping up a category menu and walking down
// through displayed entries.
struct ReachableEntry {
    const Entry *entry = nullptr;
    // Captions on the way, from the category button down to the entry itself.
    QStringList path;
    // One of a channel's sources: where titles are listed (the find
    // pop-up), the channel stands for them.
    bool ofChannel = false;
    // What choosing the entry runs: an entry with a submenu only opens it,
    // whatever action it stores, but for a channel.
    ActionKind action() const;
    // True when choosing the entry opens a stream address or a playlist.
    bool opensTarget() const;
    int depth() const { return int(path.size()) - 2; }  // 0 for a category menu's own entries
};

// Every reachable entry, depth first in display order: each entry is followed
// by its displayed submenu. Hidden entries and everything below them are left
// out, and so are top-level menus that no button pops up.
std::vector<ReachableEntry> reachableEntries(const Catalog &catalog);

// The same walk through a menu of the program's own (a user's list under
// "我的列表"): the top entry first, at depth 0, then what is below it; each
// path starts with `category`.
std::vector<ReachableEntry> reachableFrom(const Entry &top, const QString &category);

// The menu path as one line: "华语影视 › 《功夫》 › 地址一".
QString joinedMenuPath(const QStringList &path);

}  // namespace catalog

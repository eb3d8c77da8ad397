#pragma once

#include "catalog/reachable.h"

#include <QByteArray>
#include <QString>

namespace catalogtool {

// What choosing an entry opens, as handed over: a stream address, or the
// full path of a playlist in the program folder as the bytes that name it on
// disk; both empty for other entries.
struct OpenedTarget {
    QString address;
    QByteArray file;

    bool isFile() const { return !file.isEmpty(); }
    // As a user reads it: the address, or the path in the locale's
    // character set.
    QString shown() const;
};

// Passwords are masked unless showPasswords is set.
OpenedTarget openedTarget(const catalog::ReachableEntry &entry, bool showPasswords);

// The reachable tree, one entry a line, indented by depth under its
// category: caption, name in brackets, and what choosing it opens (for a
// help entry, its page or address, or the box it shows); every field
// printable on its line.
QString listAsText(const std::vector<catalog::ReachableEntry> &entries, bool showPasswords);
// One line an entry with its whole menu path, for entries picked out of the
// menus (the favourites, the recent opens): "华语影视 › 《至尊无上2》 ›
// 地址一  [movi114a]  rtsp://…".
QString listAsPaths(const std::vector<catalog::ReachableEntry> &entries, bool showPasswords);

// The same entries as a JSON array of objects with name, caption, path,
// depth, action ("stream", "playlist", "help" or "none") and target.
QByteArray listAsJson(const std::vector<catalog::ReachableEntry> &entries, bool showPasswords);

}  // namespace catalogtool

#pragma once

#include "catalog/reachable.h"

#include <QByteArray>
#include <QString>

namespace catalogtool {

// What choosing the entry opens, as handed over: a stream address, or the
// full path of a playlist in the program folder; empty for other entries.
// Passwords are masked unless showPasswords is set.
QString openedTarget(const catalog::ReachableEntry &entry, bool showPasswords);

// The reachable tree, one entry a line, indented by depth under its
// category: caption, name in brackets, and what choosing it opens.
QString listAsText(const std::vector<catalog::ReachableEntry> &entries, bool showPasswords);

// The same entries as a JSON array of objects with name, caption, path,
// depth, action ("stream", "playlist", "help" or "none") and target.
QByteArray listAsJson(const std::vector<catalog::ReachableEntry> &entries, bool showPasswords);

}  // namespace catalogtool

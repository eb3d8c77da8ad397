#pragma once

#include <QPoint>

class QWidget;

namespace catalog {
class Directory;
struct Entry;
}

namespace favourites {

class Habits;

// The menu on an entry that opens something, from a category menu or the
// find pop-up: "打开" (as choosing the entry does), "打开方式" ▸ the programs
// registered for its kind, "复制地址", and "加入收藏" or "从收藏中删除". Shows
// it at `globalPosition` and returns once it has closed: true when the
// entry was opened from it, so that the menus it came from close as well.
// Opened from the keyboard, it starts on "打开".
bool execEntryMenu(catalog::Directory &directory, Habits &habits, const catalog::Entry &entry, QPoint globalPosition,
                   QWidget *parent, bool fromKeyboard);

}  // namespace favourites

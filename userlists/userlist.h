#pragma once

#include "catalog/catalog.h"

#include <QDateTime>
#include <QString>

namespace userlists {

// A playlist the user brought in, as the launcher keeps it: its groups and
// entries as a menu tree whose entries open as the catalog's do.
struct UserList {
    QString name;       // as the user named it; unique among the lists
    QString source;     // the file's absolute path or the address it came from
    bool fromAddress = false;
    QDateTime updated;  // when this copy was read, UTC
    // Caption: the list's name; children: its groups (each with entries),
    // then the entries of no group, in the order the list gives them.
    catalog::Entry root;
    // Every entry's pinyin side by side; the entries' own pinyin point into
    // it, sparing a string a title (see compactPinyin).
    QString pinyinText;

    // What every entry's name in a list has after "list:": "Hz3a9c".
    static QString idOf(const QString &listName);
    qsizetype entryCount() const;
};

// The caption the lists are found under, in the window's menu, in the find
// pop-up's paths and in the catalog tool's listing.
inline constexpr char16_t kListsCaption[] = u"我的列表";

// Entries of a user's list are named "list:<list id>:<key>" ("list:Hz3a9c:
// Q0b_7e"), so their names
// never meet the catalog's and tell which list they are in.
inline constexpr QLatin1StringView kEntryNamePrefix("list:");
bool isListEntryName(const QString &name);
// "list:Hz3a9c:" for a list's entries, so that all of them can be found.
QString entryNamePrefixOf(const QString &listName);

// Moves the entries' pinyin into pinyinText. What they hold then is the
// list's text itself: it may be read (the search copies it), never kept
// beyond the list.
void compactPinyin(UserList *list);

// Gives the entries their names, the groups theirs and the root its own:
// each entry's from its caption and target, so that a favourite finds the
// same entry after the list is read again; twins get ":2", ":3"...
void nameEntries(UserList *list);

}  // namespace userlists

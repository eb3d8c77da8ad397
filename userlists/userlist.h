#pragma once

#include "catalog/catalog.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace userlists {

// A playlist the user brought in, as the launcher keeps it: its groups and
// entries as a menu tree whose entries open as the catalog's do.
struct UserList {
    QString name;       // as the user named it; unique among the lists
    QString source;     // the file's absolute path or the address it came from
    bool fromAddress = false;
    QDateTime updated;  // when this copy was read, UTC
    // Caption: the list's name; children: its groups (each with entries),
    // then the entries of no group, in the order the list gives them. An
    // entry is a stream or a file, or a channel of several sources
    // (ActionKind::Sources), which are its children.
    catalog::Entry root;
    // Where its programme guide is, as the list's header gives it.
    QStringList guideAddresses;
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

// Whether a child of a list's root is a group of entries, not an entry.
inline bool isGroup(const catalog::Entry &child)
{
    return child.action == catalog::ActionKind::None;
}

// A title or a group's name as the menus and the find pop-up show it: the
// characters that would move other text (tabs, line breaks, controls, the
// bidirectional embeddings, overrides and isolates) are dropped, blanks at
// either end too, so that "\u202Egnp.exe" cannot pass for "exe.png".
QString shownCaption(const QString &caption);

// A channel's sources are "源一", "源二", … "源九十九", then "源100", as the
// catalog's are 地址一, 地址二.
QString sourceCaption(int number);

// The channel a source of a list's channel belongs to, by their names
// ("list:Hz3a9c:Q0b_7e/Xa81c2" is a source of "list:Hz3a9c:Q0b_7e"); any
// other name is its own.
QString channelNameOf(const QString &entryName);

// Moves the entries' pinyin into pinyinText. What they hold then is the
// list's text itself: it may be read (the search copies it), never kept
// beyond the list.
void compactPinyin(UserList *list);

// Gives the entries their names, the groups theirs and the root its own:
// each entry's from its caption and target, so that a favourite finds the
// same entry after the list is read again; twins get ":2", ":3"... A
// channel's sources are named under it (channelNameOf).
void nameEntries(UserList *list);

}  // namespace userlists

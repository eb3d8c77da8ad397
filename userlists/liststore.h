#pragma once

#include "userlists/userlist.h"

#include <QString>
#include <QStringList>

#include <vector>

// The user's lists on disk: one file a list in the user's data folder
// ("kesmira/lists/<id>.list"), each written whole through a temporary
// file, so that a reader finds the old copy or the new one, never a part.
namespace userlists::store {

QString folder();
QString pathOf(const QString &listName);

struct Loaded {
    std::vector<UserList> lists;  // by name
    // Files that could not be used, already set aside: one line each,
    // naming the new file. The lists in them are not shown.
    QStringList setAside;
    // The folder is there but cannot be read (or is no folder): what it
    // holds is not known, which is not the same as none.
    bool folderUnreadable = false;
};

// Every list in the folder. A damaged, over-size or foreign file is renamed
// to "<file>.damaged-<time>"; one of a later format to ".newer-<time>".
Loaded loadAll();

// Writes the list whole; empty, or why it could not.
QString save(const UserList &list);

// Removes the list's file; empty, or why it could not.
QString remove(const QString &listName);

// The list as its file holds it, and its file's bytes: for tests and
// benchmarks.
QByteArray serialized(const UserList &list);
bool deserialized(const QByteArray &bytes, UserList *list, QString *problem);

}  // namespace userlists::store

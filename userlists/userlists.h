#pragma once

#include "catalog/directory.h"
#include "catalog/reachable.h"
#include "userlists/listimport.h"
#include "userlists/liststore.h"
#include "userlists/userlist.h"

#include <QHash>
#include <QObject>
#include <QPointer>

namespace platform {
class FollowedPath;
}
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace userlists {

// How an import or a refresh of one list went.
struct Report {
    QString name;  // the list's
    std::optional<ListProblem> error;  // why it failed (the list, if it was there, is kept)
    qsizetype entries = 0;
    std::vector<ListProblem> skipped;  // by line
    // An import of what was a list already, which read that list anew.
    bool refreshed = false;
    bool ok() const { return !error; }
};

using Lists = std::vector<std::shared_ptr<const UserList>>;

// The entries of the lists a user can reach under "我的列表", each list's
// after the one before; on any thread, while the lists are held.
std::vector<catalog::ReachableEntry> reachableEntriesOf(const Lists &lists);

// The user's own lists in this program: read from disk the first time
// something asks for them, never at start, and replaced whole, list by
// list, when one is imported, refreshed or removed. What a caller holds of
// an older set of lists stays valid while it holds it. Their entries are
// found through the directory, which hears of every change and of a kept
// list that had to be set aside.
class UserLists : public QObject, public catalog::EntrySource {
    Q_OBJECT

public:
    // Reads nothing: made at start, before anything reads the favourites.
    explicit UserLists(catalog::Directory &directory, QObject *parent = nullptr);
    ~UserLists() override;

    catalog::Directory &directory() const { return m_directory; }

    // The lists now, by name; read from disk on the first call.
    std::shared_ptr<const Lists> lists();
    // Whether the lists have been read: the window's menus and the find
    // pop-up show them once they are, and read them with whenRead.
    bool isRead() const { return bool(m_lists); }
    // Whether the folder could not be read when the lists last were (the
    // directory was told): what they are is not known.
    bool folderUnreadable() const { return m_folderUnreadable; }
    // Runs `then` on this thread once the lists have been read: at once if
    // they have, else when they have been, off the window's thread (and
    // changed() is emitted first). Nothing runs once `context` is gone.
    void whenRead(QObject *context, std::function<void()> then);
    // An entry of a list by its name ("list:…"), or nullptr.
    const catalog::Entry *find(const QString &entryName) override;
    // A channel's source is kept as its channel.
    QString keptName(const QString &entryName) override;
    // Every entry a user can reach: the catalog's, then those of the lists
    // under "我的列表", whose lists `keep` then holds.
    std::vector<catalog::ReachableEntry> reachableEntries(std::shared_ptr<const Lists> *keep);

    // Imports a file (by its path) or an http(s) address as a new list:
    // read, fetched and parsed off the window's thread. Named `name`, which
    // must be free, or when empty after where it came from ("channels",
    // "channels (2)" when taken); without a name, what is a list already is
    // refreshed instead (the report says so). `done` runs on this thread.
    void importFrom(const QString &fileOrAddress, const QString &name, std::function<void(Report)> done);
    // Reads every list again from where it came, or only the one named;
    // one report a list, in name order. A list that fails keeps its copy,
    // and so does one that comes with less than half its entries, unless
    // forced (ListProblem::Kind::Shrank).
    void refresh(const QString &onlyName, std::function<void(std::vector<Report>)> done, bool force = false);
    // Refreshes the lists from addresses if that was last done a day ago or
    // more, and tells how each went; otherwise tells at once of none. For
    // the window, once it is up.
    void refreshIfDue(std::function<void(std::vector<Report>)> done);
    // Writes the list as it is (listexport.h) to a playlist file, XSPF for a
    // name ending in ".xspf", else M3U, off the window's thread; `done`
    // runs on this thread with none, or why not.
    void exportTo(const QString &name, const QByteArray &path, std::function<void(std::optional<ListProblem>)> done);
    // Removes the list and its file, and the directory forgets its
    // entries (their favourites and recent opens go); none, or why not.
    std::optional<ListProblem> remove(const QString &name);

    // What the folder holds, as its files' times and sizes: told apart from
    // what this program wrote itself.
    using Stamps = QHash<QString, std::pair<qint64, qint64>>;

    // The name itself if no list has it, else "name (2)", "name (3)"...
    static QString freeName(const QString &wanted, const Lists &lists);

signals:
    void changed();

private:
    void load();
    struct Read {
        store::Loaded loaded;
        Stamps stamps;  // as the folder was before it was read
    };
    // Reads the folder whole; on any thread.
    static Read readFolder();
    // The lists as read from the folder now take the place of those held.
    void take(Read read);
    // Another program (the catalog tool) changed the folder: read anew, off
    // the window's thread, once the lists have been looked at.
    void readAgain();
    static Stamps stampsNow();
    void changedHere();
    void put(std::shared_ptr<const UserList> list);
    void refreshNext(std::vector<std::shared_ptr<const UserList>> pending, std::shared_ptr<std::vector<Report>> reports,
                     std::function<void(std::vector<Report>)> done, bool force = false);

    catalog::Directory &m_directory;
    std::shared_ptr<const Lists> m_lists;
    // The set before the last change, kept a while longer for anything
    // that still points into it.
    std::shared_ptr<const Lists> m_previous;
    platform::FollowedPath *m_folder;
    Stamps m_stamps;
    quint64 m_replaced = 0;  // each new set of lists
    bool m_reading = false;
    bool m_folderUnreadable = false;
    // Waiting for the first read, which runs while this is not empty.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_waitingForRead;
    // The entries of every list by name, made on the first lookup of a set.
    std::weak_ptr<const Lists> m_indexed;
    QHash<QString, const catalog::Entry *> m_byName;
};

}  // namespace userlists

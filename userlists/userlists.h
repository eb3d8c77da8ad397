#pragma once

#include "catalog/reachable.h"
#include "userlists/listimport.h"
#include "userlists/userlist.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace userlists {

// How an import or a refresh of one list went.
struct Report {
    QString name;   // the list's
    QString error;  // why it failed (the list, if it was there, is kept)
    qsizetype entries = 0;
    QStringList skipped;  // "line 12: …"
    bool ok() const { return error.isEmpty(); }
};

using Lists = std::vector<std::shared_ptr<const UserList>>;

// Every entry a user can reach: the catalog's, then, with `withLists`, those
// of the user's lists under "我的列表", whose lists `keep` then holds.
std::vector<catalog::ReachableEntry> reachableEntries(bool withLists, std::shared_ptr<const Lists> *keep);

// The user's own lists in this program: read from disk the first time
// something asks for them, never at start, and replaced whole, list by
// list, when one is imported, refreshed or removed. What a caller holds of
// an older set of lists stays valid while it holds it.
class UserLists : public QObject {
    Q_OBJECT

public:
    static UserLists &instance();
    // Lets catalog::findEntry find the lists' entries, so that favourites
    // and recent opens of them are kept. Reads nothing; call at start,
    // before anything reads the favourites.
    static void installEntryFinder();

    // The lists now, by name; read from disk on the first call.
    std::shared_ptr<const Lists> lists();
    // An entry of a list by its name ("list:…"), or nullptr.
    const catalog::Entry *find(const QString &entryName);

    // Imports a file (by its path) or an http(s) address as a new list:
    // read, fetched and parsed off the window's thread. Named `name`, which
    // must be free, or when empty after where it came from ("channels",
    // "channels (2)" when taken). `done` runs on this thread.
    void importFrom(const QString &fileOrAddress, const QString &name, std::function<void(Report)> done);
    // Reads every list again from where it came, or only the one named;
    // one report a list, in name order. A list that fails keeps its copy.
    void refresh(const QString &onlyName, std::function<void(std::vector<Report>)> done);
    // Refreshes the lists from addresses if that was last done a day ago or
    // more; nothing otherwise. For the window, once it is up.
    void refreshIfDue();
    // Removes the list, its file and its entries' favourites and recent
    // opens; empty, or why not.
    QString remove(const QString &name);

    // Forgets what was read; the next use reads the folder again. For tests.
    void reloadForTesting();

    // The name itself if no list has it, else "name (2)", "name (3)"...
    static QString freeName(const QString &wanted, const Lists &lists);

    // Who tells the user that a stored list could not be read and was set
    // aside; until set, standard error.
    static void setProblemReporter(std::function<void(const QString &text)> reporter);

signals:
    void changed();

private:
    UserLists() = default;
    void load();
    void put(std::shared_ptr<const UserList> list);
    void refreshNext(std::vector<std::shared_ptr<const UserList>> pending, std::shared_ptr<std::vector<Report>> reports,
                     std::function<void(std::vector<Report>)> done);

    std::shared_ptr<const Lists> m_lists;
    // The set before the last change, kept a while longer for anything
    // that still points into it.
    std::shared_ptr<const Lists> m_previous;
};

}  // namespace userlists

/*
 * Keeps the user's lists as a shared set that is never altered once published: a change builds a
 * new vector, swaps it into m_lists and parks the old one in m_previous. Importing and refreshing
 * both go through readList, which fetches or reads on the side, saves the result to disk and hands
 * it back to the window's thread, where put publishes it. The folder is watched as well, and
 * stamps of its files tell this object's own writes from those of others. The set must be loaded
 * before it is used, so the public methods that need it call load or whenRead first.
 */
#include "userlists/userlists.h"

#include "platform/background.h"
#include "platform/followedpath.h"
#include "platform/regularfile.h"
#include "settings/usersettings.h"
#include "playlists/m3uplaylist.h"
#include "playlists/xspfplaylist.h"
#include "userlists/listexport.h"
#include "userlists/listfetch.h"
#include "userlists/liststore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>


namespace userlists {
namespace {

// A day between background refreshes, as the user's lists change slowly
// and their servers are not ours.
constexpr qint64 kRefreshEverySeconds = 24 * 60 * 60;

using platform::inBackground;

// Why a list's file was not read.
ListProblem fileProblem(const platform::FileContent &file, ListProblem::Kind whenMissing)
{
    using Fault = platform::FileContent::Fault;
    using FileFault = ListProblem::FileFault;
    // The caller picks the kind, since a missing file means NoSuchFile for an import but FileGone
    // for a refresh of a list that was read before.
    if (file.missing)
        return {whenMissing};
    ListProblem problem{ListProblem::Kind::FileUnreadable, 0, file.error};
    problem.file = file.fault == Fault::Folder       ? FileFault::Folder
                   : file.fault == Fault::NotRegular ? FileFault::NotRegular
                   : file.fault == Fault::TooLarge   ? FileFault::TooLarge
                                                     : FileFault::System;
    // The limit goes along with every fault, not just TooLarge, so look at `file` before making
    // anything of the number.
    problem.number = kMaxPlaylistBytes;
    return problem;
}

// What a read brings back to the window's thread: put takes the list, the caller's callback the
// report. The list is set exactly when the report has no error.
struct Imported {
    Report report;
    std::shared_ptr<const UserList> list;  // none when it failed
};

// What a read of a list wants of it.
struct Reading {
    QString location;
    bool isAddress = false;
    QString name;
    ListProblem::Kind whenMissing = ListProblem::Kind::NoSuchFile;  // a file that is not there
    // A refresh keeps the last copy when less than half of it comes, which
    // is more often a server's fault than the list's; unless forced.
    qsizetype before = 0;
    bool force = false;
    // Rounds up: of 5 entries before, (5 + 1) / 2 = 3 must come, so 2 are too few. An import
    // leaves `before` at 0, which lets even an empty list through this test.
    qsizetype atLeast() const { return force ? 0 : (before + 1) / 2; }
};

// Parses the content as the list read and keeps it on disk, unless it has
// fewer entries than the reading takes.
Imported importContent(const QByteArray &content, const ListSource &source, const Reading &reading)
{
    const QString &name = reading.name;
    // The name is judged before anything is parsed, and a bad one ends the import here with its
    // problem as the report's error.
    Imported imported{{name, nameProblem(name), 0, {}}, nullptr};
    if (!imported.report.ok())
        return imported;
    using Kind = ListProblem::Kind;
    ImportResult result = importPlaylist(content, source, name);
    // Taken over before the result is checked, so a failed report tells of the skipped lines too.
    imported.report.skipped = result.skipped;
    if (!result.ok()) {
        imported.report.error = result.error;
        return imported;
    }
    // Must come before the save, which would replace the copy a refresh is meant to keep. With 100
    // entries before, 49 are refused and 50 pass.
    if (result.list.entryCount() < reading.atLeast()) {
        imported.report.error = ListProblem{Kind::Shrank, 0, {}, result.list.entryCount(), reading.before};
        return imported;
    }
    if (const QString error = store::save(result.list); !error.isEmpty()) {
        imported.report.error = ListProblem{Kind::NotKept, 0, error};
        return imported;
    }
    imported.report.entries = result.list.entryCount();
    // Has to happen while the list can still be changed, as it is shared as const from the next
    // line on. The move there keeps the entries' pinyin valid: moving a QString hands over its
    // buffer, and pinyinText's characters stay where they are.
    compactPinyin(&result.list);
    imported.list = std::make_shared<const UserList>(std::move(result.list));
    return imported;
}

// Fetches the list's address (on this thread, as transfers run) or reads
// its file, then parses and keeps it, off the window's thread; `then` runs
// on the window's thread.
void readList(QObject *context, const Reading &reading, std::function<void(Imported)> then)
{
    if (reading.isAddress) {
        // `reading` is captured by value here and in the jobs below, because the callers pass a
        // temporary that is gone long before the transfer ends. A failed fetch skips the
        // background job and reports straight away.
        fetchList(reading.location, context, [context, reading, then](Fetched fetched) {
            if (fetched.error) {
                then(Imported{{reading.name, fetched.error, 0, {}}, nullptr});
                return;
            }
            inBackground<Imported>(
                context,
                [body = std::move(fetched.body), type = fetched.contentType, reading] {
                    return importContent(body, ListSource{reading.location, true, type}, reading);
                },
                then);
        });
        return;
    }
    inBackground<Imported>(
        context,
        [reading] {
            const platform::FileContent file = platform::readRegularFile(QFile::encodeName(reading.location), kMaxPlaylistBytes);
            if (!file.ok())
                return Imported{{reading.name, fileProblem(file, reading.whenMissing), 0, {}}, nullptr};
            return importContent(file.bytes, ListSource{reading.location, false}, reading);
        },
        then);
}

}  // namespace

// The directory gets a bare pointer to this object, and the destructor calls the directory to
// clear it, so the directory must outlive this object.
UserLists::UserLists(catalog::Directory &directory, QObject *parent)
    : QObject(parent), m_directory(directory), m_folder(new platform::FollowedPath(store::folder(), this))
{
    m_directory.setListSource(this);
    connect(this, &UserLists::changed, &m_directory, &catalog::Directory::tellListsChanged);
    connect(m_folder, &platform::FollowedPath::mayHaveChanged, this, &UserLists::readAgain);
}

UserLists::Stamps UserLists::stampsNow()
{
    Stamps stamps;
    // Maps each file name to its modification time in milliseconds and its size, so a file added,
    // removed, resized or rewritten later makes the two hashes differ.
    const QFileInfoList files = QDir(store::folder()).entryInfoList({QStringLiteral("*.list")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files)
        stamps.insert(file.fileName(), {file.lastModified().toMSecsSinceEpoch(), file.size()});
    return stamps;
}

UserLists::Read UserLists::readFolder()
{
    // Stamps first, then the content. If a file changes in between, the stamps are older than what
    // was loaded and the next comparison sees a difference; the other way round, new stamps would
    // vouch for old content and the change would go unnoticed.
    Stamps stamps = stampsNow();
    return {store::loadAll(), std::move(stamps)};
}

// Ends each change made by put or remove, after the file and m_lists are both in place. Fresh
// stamps make the watcher's notice of our own write compare equal in readAgain, and the raised
// count makes a background read already under way discard its result.
void UserLists::changedHere()
{
    m_stamps = stampsNow();
    ++m_replaced;
    emit changed();
}

// Publishes a set read from disk. It does not emit changed(): readAgain and whenRead do so after
// it, while load stays silent. Even an empty folder gives a set that is not null, which is how the
// other methods know that the lists have been read.
void UserLists::take(Read read)
{
    auto lists = std::make_shared<Lists>();
    for (UserList &list : read.loaded.lists)
        lists->push_back(std::make_shared<const UserList>(std::move(list)));
    m_previous = std::exchange(m_lists, std::move(lists));
    m_stamps = std::move(read.stamps);
    ++m_replaced;
    m_folder->follow();
    for (const QString &aside : std::as_const(read.loaded.setAside))
        m_directory.tell({catalog::Problem::Kind::ListSetAside, aside});
    m_folderUnreadable = read.loaded.folderUnreadable;
    if (m_folderUnreadable)
        m_directory.tell({catalog::Problem::Kind::ListsUnreadable, store::folder()});
}

void UserLists::readAgain()
{
    // Lists nobody has looked at are read when first used, as they are then.
    if (!m_lists || m_reading || stampsNow() == m_stamps)
        return;
    m_reading = true;
    // Remembered to spot a change made during the read. If it is 3 now and an import makes it 4
    // before the read ends, what was read is dropped and the import's set stays. The readAgain at
    // the end then stops as soon as the stamps match.
    const quint64 replaced = m_replaced;
    inBackground<Read>(this, &UserLists::readFolder, [this, replaced](Read read) {
        m_reading = false;
        // Changed here meanwhile, what was read may be older than that.
        if (m_replaced == replaced) {
            take(std::move(read));
            emit changed();
        }
        // And a change told while it was read was passed over: looked at now.
        readAgain();
    });
}

UserLists::~UserLists()
{
    m_directory.setListSource(nullptr);
}

// Reads on the calling thread, so the first call waits for the disk. Later calls cost nothing.
void UserLists::load()
{
    if (m_lists)
        return;
    take(readFolder());
}

std::shared_ptr<const Lists> UserLists::lists()
{
    load();
    return m_lists;
}

void UserLists::whenRead(QObject *context, std::function<void()> then)
{
    if (m_lists) {
        then();
        return;
    }
    // The first to wait starts the read and later ones only join the queue. Should load fill
    // m_lists before the read is done, its result is ignored, but those waiting are still called.
    m_waitingForRead.emplace_back(context, std::move(then));
    if (m_waitingForRead.size() > 1)
        return;  // being read
    inBackground<Read>(this, &UserLists::readFolder, [this](Read read) {
        if (!m_lists) {  // unless something read them meanwhile
            take(std::move(read));
            emit changed();
        }
        // The queue is emptied before the callbacks run, so one that calls back into this object
        // cannot alter the vector being walked.
        for (auto &[waiting, then] : std::exchange(m_waitingForRead, {})) {
            if (waiting)
                then();
        }
    });
}

// The pointer returned leads into a list owned by the current set, so hold lists() to use it for
// longer. Groups are not indexed: the name of a group gives nullptr, as an unknown one does.
const catalog::Entry *UserLists::find(const QString &entryName)
{
    if (!isListEntryName(entryName))
        return nullptr;
    load();
    // The index belongs to one set and is rebuilt on the first lookup after a swap. The weak
    // pointer does not keep an old set alive, and once that set is gone it locks to null, which
    // cannot equal m_lists after load.
    if (m_indexed.lock() != m_lists) {
        m_byName.clear();
        for (const std::shared_ptr<const UserList> &list : *m_lists) {
            const auto add = [this](const catalog::Entry &entry) {
                m_byName.insert(entry.name, &entry);
                for (const catalog::Entry &source : entry.children)
                    m_byName.insert(source.name, &source);
            };
            for (const catalog::Entry &child : list->root.children) {
                if (!isGroup(child))
                    add(child);
                else
                    std::for_each(child.children.begin(), child.children.end(), add);
            }
        }
        m_indexed = m_lists;
    }
    return m_byName.value(entryName);
}

QString UserLists::keptName(const QString &entryName)
{
    // Only list names are cut at the slash; any other name passes unchanged, even with a slash in
    // it.
    return isListEntryName(entryName) ? channelNameOf(entryName) : entryName;
}

// Compares names exactly, case included. The name comes back unchanged only when it is free, which
// importFrom uses as its test for a taken name.
QString UserLists::freeName(const QString &wanted, const Lists &lists)
{
    const auto taken = [&lists](const QString &name) {
        return std::any_of(lists.begin(), lists.end(), [&name](const auto &list) { return list->name == name; });
    };
    QString name = wanted;
    for (int n = 2; taken(name); ++n)
        name = QStringLiteral("%1 (%2)").arg(wanted).arg(n);
    return name;
}

void UserLists::importFrom(const QString &fileOrAddress, const QString &wantedName, std::function<void(Report)> done)
{
    load();
    const bool address = isListAddress(fileOrAddress);
    if (!address && fileOrAddress.contains(QLatin1String("://")) && !fileOrAddress.startsWith(QLatin1String("file:"))) {
        done({{}, ListProblem{ListProblem::Kind::NotFetchable}, 0, {}});
        return;
    }
    const QString path = fileOrAddress.startsWith(QLatin1String("file:")) ? QUrl(fileOrAddress).toLocalFile() : fileOrAddress;
    // Made absolute so that the same file is recognised when imported again, and so that a later
    // refresh finds it whatever the working directory is by then.
    const QString location = address ? fileOrAddress : QFileInfo(path).absoluteFilePath();
    // The same file or address again, under no name of its own: that list
    // is read anew, not kept twice.
    if (wantedName.isEmpty()) {
        const auto same = std::find_if(m_lists->begin(), m_lists->end(), [&](const auto &list) {
            return list->source == location && list->fromAddress == address;
        });
        if (same != m_lists->end()) {
            refresh((*same)->name, [done](std::vector<Report> reports) {
                Report report = reports.empty() ? Report{} : std::move(reports.front());
                // Set even if the refresh failed, so it says which way was taken, not that it
                // worked.
                report.refreshed = true;
                done(std::move(report));
            });
            return;
        }
    }
    const QString name = wantedName.isEmpty() ? freeName(nameFromSource(location, address), *m_lists) : wantedName;
    if (freeName(name, *m_lists) != name) {
        done({name, ListProblem{ListProblem::Kind::NameTaken, 0, name}, 0, {}});
        return;
    }
    readList(this, {location, address, name}, [this, done](Imported imported) {
        // Put in place before `done` runs, so the callback already finds the new list in lists().
        if (imported.list)
            put(imported.list);
        done(imported.report);
    });
}

// An empty name means every list. A name no list has leaves nothing pending, and `done` gets an
// empty vector rather than an error.
void UserLists::refresh(const QString &onlyName, std::function<void(std::vector<Report>)> done, bool force)
{
    load();
    std::vector<std::shared_ptr<const UserList>> pending;
    for (const std::shared_ptr<const UserList> &list : *m_lists) {
        if (onlyName.isEmpty() || list->name == onlyName)
            pending.push_back(list);
    }
    // Taken one after another from the end, so reversed: reports in name order.
    std::reverse(pending.begin(), pending.end());
    refreshNext(std::move(pending), std::make_shared<std::vector<Report>>(), std::move(done), force);
}

// Handles one list per call and goes on from the callback, so no two lists of a run are read at
// once and a failed one does not stop the rest. For A, B and C, `pending` arrives as C, B, A and
// the back gives A first. The reports are shared between the steps and handed over when nothing is
// pending.
void UserLists::refreshNext(std::vector<std::shared_ptr<const UserList>> pending,
                            std::shared_ptr<std::vector<Report>> reports, std::function<void(std::vector<Report>)> done,
                            bool force)
{
    if (pending.empty()) {
        done(std::move(*reports));
        return;
    }
    const std::shared_ptr<const UserList> list = pending.back();
    pending.pop_back();
    // Captures `pending` after the pop, so the next step starts with the lists that remain.
    const std::function<void(Imported)> next = [this, pending, reports, done, force](Imported imported) {
        if (imported.list)
            put(imported.list);
        reports->push_back(imported.report);
        refreshNext(pending, reports, done, force);
    };
    readList(this, {list->source, list->fromAddress, list->name, ListProblem::Kind::FileGone, list->entryCount(), force}, next);
}

void UserLists::refreshIfDue(std::function<void(std::vector<Report>)> done)
{
    // Nobody who never brought a list in pays for a look at the lists.
    if (!m_lists && QDir(store::folder()).entryList({QStringLiteral("*.list")}, QDir::Files).isEmpty()) {
        done({});
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime last = settings::lastListRefresh();
    // With the last refresh 23 hours ago, 82800 seconds is under 86400 and nothing is done. A time
    // in the future, as after the clock was set back, gives a negative difference, so `last <=
    // now` is needed for it to count as due.
    if (last.isValid() && last.secsTo(now) < kRefreshEverySeconds && last <= now) {
        done({});
        return;
    }
    // Noted before the refresh starts, so one that fails also waits a day for its next turn, and a
    // second call meanwhile returns at once.
    settings::setLastListRefresh(now);
    const auto refreshFromAddresses = [this](std::function<void(std::vector<Report>)> done) {
        std::vector<std::shared_ptr<const UserList>> pending;
        for (const std::shared_ptr<const UserList> &list : *m_lists) {
            // Inserted at the front to get the reversed order that refreshNext takes from the
            // back.
            if (list->fromAddress)
                pending.insert(pending.begin(), list);
        }
        refreshNext(std::move(pending), std::make_shared<std::vector<Report>>(), std::move(done));
    };
    whenRead(this, [refreshFromAddresses, done = std::move(done)]() mutable { refreshFromAddresses(std::move(done)); });
}

std::optional<ListProblem> UserLists::remove(const QString &name)
{
    load();
    if (std::none_of(m_lists->begin(), m_lists->end(), [&name](const auto &list) { return list->name == name; }))
        return ListProblem{ListProblem::Kind::NoSuchList, 0, name};
    // The file goes first: if that fails, the lists in memory and the directory's records are
    // still untouched.
    if (const QString error = store::remove(name); !error.isEmpty())
        return ListProblem{ListProblem::Kind::NotRemoved, 0, error};
    m_directory.forgetEntries(entryNamePrefixOf(name));
    // Copies only the pointers. Whoever holds the old set keeps it whole, and the lists that stay
    // are shared by both sets.
    auto lists = std::make_shared<Lists>(*m_lists);
    std::erase_if(*lists, [&name](const auto &list) { return list->name == name; });
    m_previous = std::exchange(m_lists, std::move(lists));
    changedHere();
    return std::nullopt;
}

// Adds a list or replaces the one of the same name. importContent has already saved its file, so
// the stamps changedHere takes include it.
void UserLists::put(std::shared_ptr<const UserList> list)
{
    auto lists = std::make_shared<Lists>(*m_lists);
    std::erase_if(*lists, [&list](const auto &other) { return other->name == list->name; });
    // The binary search relies on the set being in this same locale-aware order, so any other
    // insertion must keep to it.
    const auto at = std::lower_bound(lists->begin(), lists->end(), list, [](const auto &a, const auto &b) {
        return a->name.localeAwareCompare(b->name) < 0;
    });
    lists->insert(at, std::move(list));
    m_previous = std::exchange(m_lists, std::move(lists));
    changedHere();
}

void UserLists::exportTo(const QString &name, const QByteArray &path, std::function<void(std::optional<ListProblem>)> done)
{
    load();
    const auto found = std::find_if(m_lists->begin(), m_lists->end(), [&name](const auto &list) { return list->name == name; });
    if (found == m_lists->end()) {
        done(ListProblem{ListProblem::Kind::NoSuchList, 0, name});
        return;
    }
    // The job holds its own pointer to the list, so a refresh or removal meanwhile neither changes
    // nor frees what is being written.
    inBackground<std::optional<ListProblem>>(
        this,
        [list = *found, path] () -> std::optional<ListProblem> {
            // Passwords masked: an export leaves the program for anywhere.
            const std::vector<playlists::WrittenItem> items = exportedItems(*list, false);
            // Lowercased for the comparison only, so "TV.XSPF" gives XSPF too. The guide addresses
            // are passed on for M3U alone.
            const QByteArray bytes = path.toLower().endsWith(".xspf") ? playlists::writeXspf(items)
                                                                       : playlists::writeM3u(items, list->guideAddresses);
            if (const QString error = platform::writeFileWhole(path, bytes); !error.isEmpty())
                return ListProblem{ListProblem::Kind::NotWritten, 0, error};
            return std::nullopt;
        },
        std::move(done));
}

std::vector<catalog::ReachableEntry> reachableEntriesOf(const Lists &lists)
{
    std::vector<catalog::ReachableEntry> entries;
    for (const std::shared_ptr<const UserList> &list : lists) {
        std::vector<catalog::ReachableEntry> listed = catalog::reachableFrom(list->root, QString::fromUtf16(kListsCaption));
        std::move(listed.begin(), listed.end(), std::back_inserter(entries));
    }
    return entries;
}

// `keep` is written without a check and must not be null. It is filled before the lists' entries
// are gathered, so they come from the very set the caller holds, even if the lists change later.
std::vector<catalog::ReachableEntry> UserLists::reachableEntries(std::shared_ptr<const Lists> *keep)
{
    auto entries = catalog::reachableEntries(m_directory.catalog());
    *keep = lists();
    const std::vector<catalog::ReachableEntry> listed = reachableEntriesOf(**keep);
    entries.insert(entries.end(), listed.begin(), listed.end());
    return entries;
}

}  // namespace userlists

#pragma once

#include "catalog/catalog.h"
#include "catalog/linkmarks.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPoint>

#include <deque>

class QWidget;

namespace catalog {

// Entries kept outside the catalog (the user's own lists), found by name.
class EntrySource {
public:
    virtual ~EntrySource() = default;
    // nullptr for a name the source does not keep.
    virtual const Entry *find(const QString &name) = 0;
    // The name the favourites and recent opens keep for an entry opened:
    // its own, or that of what it is part of.
    virtual QString keptName(const QString &name) { return name; }
};

// What went wrong with a file the user keeps, for the window (or the
// catalog tool) to tell in its own words.
struct Problem {
    enum class Kind {
        ListSetAside,     // a kept list could not be read: `path` is the name it was kept under
        ListsUnreadable,  // the lists' folder `path` cannot be read: none of them is shown
        HabitsSetAside,   // the favourites file could not be used: `path` is the name it was kept under
        HabitsLeftAlone,  // nor could it be set aside, or it is no file: `path` is not written this time
        HabitsNotKept,    // a change to the favourites could not be written to `path`
    };
    enum class Cause {
        None,
        Damaged,
        Unreadable,
        Newer,        // written by a later version
        NotAFile,     // something else holds the name
        NoFolder,     // its folder could not be made
        WriteFailed,  // `detail` holds the system's words
    };
    Kind kind;
    QString path;
    Cause cause = Cause::None;
    QString detail = {};
};

// Everything a user can open: the built-in catalog, the program's own
// entries (the quick-play links), the user's lists and what the last link
// check found of them. One lives as long as the program (main() makes it,
// and the catalog tool's run()); menus, the find pop-up, the favourites and
// the window connect to it.
class Directory : public QObject {
    Q_OBJECT

public:
    // Of the built-in catalog, parsed the first time it is looked at (start
    // pays nothing for it).
    explicit Directory(QObject *parent = nullptr);
    explicit Directory(const Catalog &catalog, QObject *parent = nullptr);

    const Catalog &catalog() const { return m_catalog ? *m_catalog : Catalog::builtIn(); }

    // An entry the program offers outside the menus, found by name as the
    // catalog's own are; one of a name already added takes its place.
    void addProgramEntry(Entry entry);
    // Where the user's lists' entries are found; nullptr for none. The
    // source outlives the directory or unplugs itself.
    void setListSource(EntrySource *lists) { m_lists = lists; }
    // A catalog entry, else a program entry, else a list entry, by name;
    // nullptr for none.
    const Entry *find(const QString &name) const;

    // What choosing the entry does: its stream or playlist goes to the
    // program the user chose for its kind ("以后都用它打开"), else to the
    // desktop's default; a channel opens its chosenSource; a help entry
    // asks for its command (helpRequested); entries without an action do
    // nothing.
    void open(const Entry &entry);
    // Opens the entry's stream or playlist (a channel's chosen source) with
    // one program, by its desktop entry ("vlc.desktop"). Other entries do
    // nothing.
    void openWith(const Entry &entry, const QString &application);
    // What opening the entry opens: a channel's first source the last link
    // check did not find dead (its first when all were); any other entry
    // itself.
    const Entry &chosenSource(const Entry &entry) const;
    // Whether the entry can be opened, and has a menu of its own: it opens
    // a target, or is a channel.
    static bool isChoosable(const Entry &entry);
    // The name the favourites and recent opens keep for the entry: a
    // channel's source is kept as its channel.
    QString keptNameOf(const QString &entryName) const;

    // Replaces every mark with those of a check that ended at `checked`
    // (invalid: no check); entries not named have none.
    void setLinkMarks(QHash<QString, LinkMark> marks, const QDateTime &checked);
    LinkMark linkMarkOf(const QString &entryName) const { return m_marks.value(entryName, LinkMark::None); }
    // Changes each time the marks are replaced, so a menu knows whether its
    // own are current.
    quint64 linkMarksGeneration() const { return m_marksGeneration; }
    // When the check whose marks are known ended; invalid when none is.
    QDateTime lastCheck() const { return m_lastCheck; }

    // A menu asks for the menu on one of its entries (right button,
    // Shift+F10, the Menu key) over `over`.
    void requestEntryMenu(const Entry &entry, QPoint globalPosition, QWidget *over, bool fromKeyboard);
    // The user's lists replaced one or more lists.
    void tellListsChanged();
    // Entries are gone for good (a list the user removed): every name
    // starting so.
    void forgetEntries(const QString &namePrefix);
    void tell(const Problem &problem);

signals:
    // A program has taken the entry's target.
    void entryOpened(const QString &entryName);
    void helpRequested(const QString &entryName);
    void entryMenuRequested(const catalog::Entry &entry, QPoint globalPosition, QWidget *over, bool fromKeyboard);
    void linkMarksChanged();
    void listsChanged();
    void entriesForgotten(const QString &namePrefix);
    void problem(const catalog::Problem &problem);

private:
    void hand(const Entry &entry, const QString &application);

    const Catalog *m_catalog;
    std::deque<Entry> m_programEntries;  // a deque: pointers stay valid as it grows
    EntrySource *m_lists = nullptr;
    QHash<QString, LinkMark> m_marks;
    quint64 m_marksGeneration = 1;
    QDateTime m_lastCheck;
};

}  // namespace catalog

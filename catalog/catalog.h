#pragma once

#include "catalog/streamdetails.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace catalog {

enum class ActionKind {
    None,      // placeholder entries, group entries, titles without a source
    Stream,    // target is a complete stream address, handed over verbatim
    Playlist,  // target is a path relative to the program folder ("/re_/x.asx")
    Help,      // a help command, looked up by the entry's name
    LocalFile, // target is a file on this computer by its absolute path (a user's own list)
    // A channel of a user's list: its children are its sources, and choosing
    // it opens the first the last link check did not find dead.
    Sources,
};

// One node of the menu tree. Entries are keyed by name; captions repeat.
struct Entry {
    QString name;
    QString caption;
    bool hidden = false;
    ActionKind action = ActionKind::None;
    QString target;
    // Search aids, filled in by tools/catalog.py: the caption's pinyin as
    // lowercase syllables separated by blanks ("gong fu"; the search takes
    // initials, "gf", from these), empty without Han characters; a name
    // users know the entry by that no caption spells ("CCTV").
    QString pinyin = {};
    QString alias = {};
    std::vector<Entry> children = {};
    // What a user's list says of the stream beside its address.
    StreamDetails details = {};
};

// A menu-carrier window's menus, top-level menus in stored order.
struct Carrier {
    QString name;  // "Form1" or "Form3"
    std::vector<Entry> menus;
};

class Catalog {
public:
    // The catalog compiled into the program; parsed on first use.
    static const Catalog &builtIn();

    // Parses the catalog's JSON form. On malformed input returns an empty
    // catalog and describes the fault in *error.
    static Catalog fromJson(const QByteArray &json, QString *error = nullptr);

    const std::vector<Carrier> &carriers() const { return m_carriers; }
    const Carrier *carrier(const QString &name) const;
    // Depth-first search of every carrier; nullptr when no entry has that name.
    const Entry *find(const QString &name) const;
    // The entry after this one in its menu when both are episodes of a
    // series ("第20集", "第21集") and the next one is shown; else nullptr.
    const Entry *nextEpisode(const Entry &entry) const;

private:
    std::vector<Carrier> m_carriers;
};

}  // namespace catalog

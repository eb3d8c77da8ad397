#pragma once

#include "catalog/catalog.h"
#include "catalog/reachable.h"

#include <QHash>
#include <QString>

#include <vector>

namespace search {

// Something the search can offer: an entry whose choosing in its menu runs an
// action, with the menu path a user walks to it.
struct Target {
    const catalog::Entry *entry = nullptr;
    QString path;  // "华语影视 › 《功夫》 › 地址一"
};

// Every reachable entry with an action, ready to be matched against typed
// text. Built once from a catalog, which must outlive the index.
class SearchIndex {
public:
    // Empty: finds nothing.
    SearchIndex() = default;
    explicit SearchIndex(const catalog::Catalog &catalog);
    // The catalog's entries, then more (a user's lists, through
    // catalog::reachableFrom), which must outlive the index too.
    SearchIndex(const catalog::Catalog &catalog, const std::vector<catalog::ReachableEntry> &more);

    static constexpr int maximumResults = 30;
    // Words of a query that take part; later ones, and a word given again,
    // change nothing.
    static constexpr int maximumWords = 24;

    // The targets matching every blank-separated word of the query, best
    // first: a word equal to a caption, then at a caption's start, then
    // anywhere in one, then through pinyin; among equals, words found in the
    // entry's own caption first, then catalog order. Empty for a blank query.
    std::vector<const Target *> find(const QString &query, int limit = maximumResults) const;

    const std::vector<Target> &targets() const { return m_targets; }
    // The target of an entry, nullptr for one the menus do not reach.
    const Target *targetOf(const catalog::Entry *entry) const;

    // Text as the search compares it: compatibility forms folded (full-width
    // letters and digits become ASCII), case folded, blanks and the title
    // brackets 《》 removed.
    static QString folded(const QString &text);

private:
    // A caption on some target's path: a category button or a catalog entry.
    struct Caption {
        QString text;
        QString alias;
        std::vector<QString> syllables;
    };
    void add(const std::vector<catalog::ReachableEntry> &reachable);
    int addCaption(const QString &text, const catalog::Entry *entry);
    int matchClass(const Caption &caption, const QString &word, bool pinyinWord) const;

    std::vector<Caption> m_captions;
    std::vector<Target> m_targets;
    // For each target the captions on its path, from category to entry.
    std::vector<std::vector<int>> m_paths;
    mutable QHash<const catalog::Entry *, int> m_targetOfEntry;  // filled on first use
};

}  // namespace search

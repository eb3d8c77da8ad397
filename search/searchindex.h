#pragma once

#include "catalog/catalog.h"
#include "catalog/reachable.h"

#include <QHash>
#include <QString>

#include <deque>
#include <unordered_map>
#include <vector>

namespace search {

// Something the search can offer: an entry whose choosing in its menu runs an
// action, with the menu path a user walks to it.
struct Target {
    const catalog::Entry *entry = nullptr;
    // "华语影视 › 《功夫》 › 地址一": made for the targets the index hands
    // out (found, or looked up), not for the tens of thousands it holds.
    mutable QString path = {};
};

// Every reachable entry with an action, ready to be matched against typed
// text. Built once from a catalog, which must outlive the index.
class SearchIndex {
public:
    // Empty: finds nothing.
    SearchIndex() = default;
    // Moved, never copied: it points into itself.
    SearchIndex(SearchIndex &&) = default;
    SearchIndex &operator=(SearchIndex &&) = default;
    SearchIndex(const SearchIndex &) = delete;
    SearchIndex &operator=(const SearchIndex &) = delete;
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
    // anywhere in one, then the same for an alias, then through pinyin in
    // whole syllables, then with a syllable cut short (initials); among
    // equals, words found in the entry's own caption first, then catalog
    // order. All are ranked before the best `limit` are kept; `matched`, if
    // given, is told how many matched in all. Empty for a blank query.
    std::vector<const Target *> find(const QString &query, int limit = maximumResults, qsizetype *matched = nullptr) const;

    qsizetype targetCount() const { return qsizetype(m_targets.size()); }
    // The target of an entry, nullptr for one the menus do not reach.
    const Target *targetOf(const catalog::Entry *entry) const;

    // Text as the search compares it: compatibility forms folded (full-width
    // letters and digits become ASCII), case folded, blanks, '-', '_' and the
    // title brackets 《》 removed.
    static QString folded(const QString &text);

private:
    // A caption on some target's path: a category button or an entry.
    // Held compactly, its text in m_text: an index holds one for each of
    // tens of thousands of entries of a user's lists.
    struct Caption {
        quint32 textAt = 0;    // in m_text, folded
        quint32 pinyinAt = 0;  // in m_pinyin: the entry's, "gong fu"
        // The caption above it on the path (its submenu's, its category's);
        // -1 for a category.
        qint32 parent = -1;
        quint16 textLength = 0;
        quint16 pinyinLength = 0;
        // A bit for each letter or digit a syllable starts with: most
        // captions are passed over for a pinyin word at its first letter.
        // The top bit: an alias in m_aliases.
        quint64 syllableStarts = 0;
    };
    void add(const std::vector<catalog::ReachableEntry> &reachable);
    int addCaption(const QString &text, const catalog::Entry *entry, int parent);
    int matchClass(int caption, const QString &word, bool pinyinWord) const;
    // Fills in the target's path, once.
    const Target *withPath(size_t target) const;

    std::vector<Caption> m_captions;
    QString m_text;
    QByteArray m_pinyin;
    // Each caption as written, for the paths shown: the entry's own, or a
    // category's kept here.
    std::vector<const QString *> m_shown;
    std::deque<QString> m_categories;
    // The folded aliases of the few captions with one, by caption.
    QHash<int, QString> m_aliases;
    std::vector<const catalog::Entry *> m_targets;
    // The targets handed out so far, with their paths: a few of the many.
    mutable std::unordered_map<size_t, Target> m_handedOut;
    // For each target its own caption; the path goes up from there.
    std::vector<int> m_targetCaptions;
    mutable QHash<const catalog::Entry *, int> m_targetOfEntry;  // filled on first use
};

}  // namespace search

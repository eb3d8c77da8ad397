#include "search/searchindex.h"

#include "catalog/reachable.h"

#include <QHash>

#include <algorithm>
#include <tuple>

namespace search {
namespace {

// How well a word matches a caption, best first.
enum MatchClass : int {
    WholeCaption,
    CaptionStart,
    InCaption,
    WholePinyin,
    PinyinStart,
    InPinyin,
    NoMatch,
};

// How far the word can be spelled by the syllables from `first` on, each
// syllable giving a non-empty start of itself ("gf", "gongf", "gongfu" for
// "gong fu"): the index after the last syllable used, the furthest possible,
// or -1.
int spelledUpTo(const std::vector<QString> &syllables, size_t first, QStringView word)
{
    if (word.isEmpty())
        return int(first);
    if (first == syllables.size())
        return -1;
    const QString &syllable = syllables[first];
    int furthest = -1;
    const qsizetype longest = std::min(syllable.size(), word.size());
    for (qsizetype length = 1; length <= longest && syllable[length - 1] == word[length - 1]; ++length)
        furthest = std::max(furthest, spelledUpTo(syllables, first + 1, word.mid(length)));
    return furthest;
}

int pinyinMatch(const std::vector<QString> &syllables, const QString &word)
{
    for (size_t first = 0; first < syllables.size(); ++first) {
        const int end = spelledUpTo(syllables, first, word);
        if (end < 0)
            continue;
        if (first > 0)
            return InPinyin;
        return size_t(end) == syllables.size() ? WholePinyin : PinyinStart;
    }
    return NoMatch;
}

int textMatch(const QString &text, const QString &word)
{
    if (text.isEmpty())
        return NoMatch;
    if (text == word)
        return WholeCaption;
    if (text.startsWith(word))
        return CaptionStart;
    return text.contains(word) ? InCaption : NoMatch;
}

bool isPinyinWord(const QString &word)
{
    return std::all_of(word.cbegin(), word.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    });
}

// Each key typed searches anew, so the work per search is bounded: a query
// pasted from somewhere can hold thousands of words.
constexpr qsizetype kMaxQueryCharacters = 16384;

QStringList wordsOf(const QString &query)
{
    QStringList words;
    // Folding first turns the ideographic space into a blank.
    for (const QString &word : query.left(kMaxQueryCharacters)
                                   .normalized(QString::NormalizationForm_KC)
                                   .split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString folded = SearchIndex::folded(word);
        if (!folded.isEmpty() && !words.contains(folded))
            words.append(folded);
        if (words.size() == SearchIndex::maximumWords)
            break;
    }
    return words;
}

}  // namespace

QString SearchIndex::folded(const QString &text)
{
    QString out = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    out.removeIf([](QChar c) { return c.isSpace() || c == u'《' || c == u'》'; });
    return out;
}

SearchIndex::SearchIndex(const catalog::Catalog &catalog) : SearchIndex(catalog, {}) {}

SearchIndex::SearchIndex(const catalog::Catalog &catalog, const std::vector<catalog::ReachableEntry> &more)
{
    add(catalog::reachableEntries(catalog));
    add(more);
}

void SearchIndex::add(const std::vector<catalog::ReachableEntry> &reachables)
{
    QHash<QString, int> categories;
    // The captions from the category down to the entry last seen at each depth.
    std::vector<int> path;
    for (const catalog::ReachableEntry &reachable : reachables) {
        const int depth = reachable.depth();
        if (depth == 0) {
            const QString &category = reachable.path.first();
            if (!categories.contains(category))
                categories.insert(category, addCaption(category, nullptr));
            path = {categories.value(category)};
        }
        path.resize(size_t(depth) + 1);
        path.push_back(addCaption(reachable.entry->caption, reachable.entry));
        // Entries with a submenu only open it; placeholders do nothing.
        if (reachable.action() == catalog::ActionKind::None)
            continue;
        m_targets.push_back({reachable.entry, catalog::joinedMenuPath(reachable.path)});
        m_paths.push_back(path);
    }
}

int SearchIndex::addCaption(const QString &text, const catalog::Entry *entry)
{
    Caption caption{folded(text), {}, {}};
    if (entry) {
        caption.alias = folded(entry->alias);
        for (const QString &syllable : entry->pinyin.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            caption.syllables.push_back(syllable);
    }
    m_captions.push_back(std::move(caption));
    return int(m_captions.size()) - 1;
}

int SearchIndex::matchClass(const Caption &caption, const QString &word, bool pinyinWord) const
{
    const int byText = std::min(textMatch(caption.text, word), textMatch(caption.alias, word));
    if (byText != NoMatch || !pinyinWord)
        return byText;
    return pinyinMatch(caption.syllables, word);
}

std::vector<const Target *> SearchIndex::find(const QString &query, int limit) const
{
    const QStringList words = wordsOf(query);
    if (words.isEmpty() || limit <= 0)
        return {};

    // Each caption is matched once per word, however many paths it is on.
    const size_t wordCount = size_t(words.size());
    std::vector<int> classes(m_captions.size() * wordCount);
    for (size_t w = 0; w < wordCount; ++w) {
        const bool pinyinWord = isPinyinWord(words[qsizetype(w)]);
        for (size_t c = 0; c < m_captions.size(); ++c)
            classes[c * wordCount + w] = matchClass(m_captions[c], words[qsizetype(w)], pinyinWord);
    }

    struct Ranked {
        int worstClass;
        int wordsOnlyAbove;  // words not found in the entry's own caption
        int order;
    };
    std::vector<Ranked> ranked;
    for (size_t t = 0; t < m_targets.size(); ++t) {
        const std::vector<int> &path = m_paths[t];
        Ranked rank{WholeCaption, 0, int(t)};
        for (size_t w = 0; w < wordCount && rank.worstClass != NoMatch; ++w) {
            // The word's best place on the path; the entry's own caption wins a tie.
            int best = 2 * NoMatch;
            for (size_t p = 0; p < path.size(); ++p) {
                const bool above = p + 1 < path.size();
                best = std::min(best, 2 * classes[size_t(path[p]) * wordCount + w] + (above ? 1 : 0));
            }
            rank.worstClass = std::max(rank.worstClass, best / 2);
            rank.wordsOnlyAbove += best % 2;
        }
        if (rank.worstClass != NoMatch)
            ranked.push_back(rank);
    }

    const auto better = [](const Ranked &a, const Ranked &b) {
        return std::tie(a.worstClass, a.wordsOnlyAbove, a.order) < std::tie(b.worstClass, b.wordsOnlyAbove, b.order);
    };
    const size_t kept = std::min(ranked.size(), size_t(limit));
    std::partial_sort(ranked.begin(), ranked.begin() + qsizetype(kept), ranked.end(), better);

    std::vector<const Target *> found;
    found.reserve(kept);
    for (size_t i = 0; i < kept; ++i)
        found.push_back(&m_targets[size_t(ranked[i].order)]);
    return found;
}

}  // namespace search

namespace search {

const Target *SearchIndex::targetOf(const catalog::Entry *entry) const
{
    if (m_targetOfEntry.isEmpty()) {
        for (size_t t = 0; t < m_targets.size(); ++t)
            m_targetOfEntry.insert(m_targets[t].entry, int(t));
    }
    const int t = m_targetOfEntry.value(entry, -1);
    return t < 0 ? nullptr : &m_targets[size_t(t)];
}

}  // namespace search

#include "search/searchindex.h"

#include "catalog/reachable.h"

#include <QHash>

#include <algorithm>
#include <tuple>

namespace search {
namespace {

// How well a word matches a caption, best first: the caption's own text,
// then its alias (a name users know it by), then its reading, spelled in
// whole syllables ("hunan" for 湖南) before one spelled with a syllable cut
// short ("hu(a) nan" for 华南, as initials are).
enum MatchClass : int {
    WholeCaption,
    CaptionStart,
    InCaption,
    WholeAlias,
    AliasStart,
    InAlias,
    WholePinyin,
    PinyinStart,
    InPinyin,
    WholePinyinCut,
    PinyinStartCut,
    InPinyinCut,
    NoMatch,
};
constexpr int kAliasClasses = WholeAlias - WholeCaption;
constexpr int kCutClasses = WholePinyinCut - WholePinyin;

// How the word is spelled by syllables of a reading.
struct Spelling {
    qsizetype end = -1;  // after the last syllable used; -1: it is not
    bool cut = false;    // a syllable before the word's last one given only in part
};

// The best spelling of the word by the syllables of `pinyin` ("gong fu",
// one blank between syllables) from the one at `at` on, each syllable
// giving a non-empty start of itself ("gf", "gongf", "gongfu"): in whole
// syllables if it can be, and then as far as it goes.
Spelling spelled(QByteArrayView pinyin, qsizetype at, QStringView word)
{
    if (word.isEmpty())
        return {at, false};
    if (at >= pinyin.size())
        return {};
    qsizetype end = pinyin.indexOf(' ', at);
    if (end < 0)
        end = pinyin.size();
    const qsizetype next = std::min(end + 1, pinyin.size());
    Spelling best;
    const qsizetype longest = std::min(end - at, word.size());
    for (qsizetype length = 1; length <= longest && char16_t(pinyin[at + length - 1]) == word[length - 1].unicode();
         ++length) {
        Spelling rest = spelled(pinyin, next, word.sliced(length));
        if (rest.end < 0)
            continue;
        // The word's last syllable may be cut: it is being typed.
        rest.cut = rest.cut || (length < end - at && length < word.size());
        if (best.end < 0 || std::tie(best.cut, rest.end) > std::tie(rest.cut, best.end))
            best = rest;
    }
    return best;
}

int pinyinMatch(QByteArrayView pinyin, const QString &word)
{
    const char16_t first = word.front().unicode();
    int best = NoMatch;
    for (qsizetype at = 0; at < pinyin.size(); ++at) {
        // Each syllable's start: the first character and any after a blank.
        if ((at > 0 && pinyin[at - 1] != ' ') || char16_t(pinyin[at]) != first)
            continue;
        const Spelling spelling = spelled(pinyin, at, word);
        if (spelling.end < 0)
            continue;
        const int found = (at > 0 ? InPinyin : spelling.end == pinyin.size() ? WholePinyin : PinyinStart)
                          + (spelling.cut ? kCutClasses : 0);
        best = std::min(best, found);
        if (best == WholePinyin)
            break;
    }
    return best;
}

// Beside the letters' and digits' bits: the caption has an alias.
constexpr quint64 kHasAlias = quint64(1) << 63;

// The bit of a letter or digit a syllable or word starts with; 0 for others.
quint64 startBit(QChar c)
{
    if (c >= u'a' && c <= u'z')
        return quint64(1) << (c.unicode() - u'a');
    if (c >= u'0' && c <= u'9')
        return quint64(1) << (26 + c.unicode() - u'0');
    return 0;
}

int textMatch(QStringView text, const QString &word)
{
    if (text.size() < word.size())
        return NoMatch;
    if (text.front() == word.front()) {
        if (text.size() == word.size() && text == word)
            return WholeCaption;
        if (text.startsWith(word))
            return CaptionStart;
    }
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
    // "CCTV-1", "cctv_1" and "CCTV 1" are one name.
    out.removeIf([](QChar c) { return c.isSpace() || c == u'《' || c == u'》' || c == u'-' || c == u'_'; });
    return out;
}

SearchIndex::SearchIndex(const catalog::Catalog &catalog) : SearchIndex(catalog, {}) {}

SearchIndex::SearchIndex(const catalog::Catalog &catalog, const std::vector<catalog::ReachableEntry> &more)
{
    add(catalog::reachableEntries(catalog));
    add(more);
    // Kept as long as the lists are: no room to spare.
    m_text.squeeze();
    m_pinyin.squeeze();
    m_captions.shrink_to_fit();
    m_shown.shrink_to_fit();
    m_targets.shrink_to_fit();
    m_targetCaptions.shrink_to_fit();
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
                categories.insert(category, addCaption(m_categories.emplace_back(category), nullptr, -1));
            path = {categories.value(category)};
        }
        // A channel is found, not each of its sources.
        if (reachable.ofChannel)
            continue;
        path.resize(size_t(depth) + 1);
        path.push_back(addCaption(reachable.entry->caption, reachable.entry, path.back()));
        // Entries with a submenu only open it; placeholders do nothing.
        if (reachable.action() == catalog::ActionKind::None)
            continue;
        m_targets.push_back(reachable.entry);
        m_targetCaptions.push_back(path.back());
    }
}

const Target *SearchIndex::withPath(size_t target) const
{
    const auto [found, made] = m_handedOut.try_emplace(target, Target{m_targets[target]});
    if (made) {
        QStringList path;
        for (int c = m_targetCaptions[target]; c >= 0; c = m_captions[size_t(c)].parent)
            path.prepend(*m_shown[size_t(c)]);
        found->second.path = catalog::joinedMenuPath(path);
    }
    return &found->second;
}

int SearchIndex::addCaption(const QString &text, const catalog::Entry *entry, int parent)
{
    // What the search reads of each caption lies side by side: a search
    // reads it from end to end. Lengths past 65,535 are not searched in.
    const QString foldedText = folded(text).left(0xFFFF);
    Caption caption;
    caption.parent = parent;
    caption.textAt = quint32(m_text.size());
    caption.textLength = quint16(foldedText.size());
    m_text.append(foldedText);
    caption.pinyinAt = quint32(m_pinyin.size());
    if (entry) {
        // Pinyin is ASCII: a byte a character.
        const QString pinyin = entry->pinyin.left(0xFFFF);
        caption.pinyinLength = quint16(pinyin.size());
        m_pinyin.append(pinyin.toLatin1());
        for (qsizetype at = 0; at < pinyin.size(); ++at) {
            if (at == 0 || pinyin[at - 1] == u' ')
                caption.syllableStarts |= startBit(pinyin[at]);
        }
        if (!entry->alias.isEmpty()) {
            caption.syllableStarts |= kHasAlias;
            m_aliases.insert(int(m_captions.size()), folded(entry->alias));
        }
    }
    m_captions.push_back(caption);
    m_shown.push_back(&text);
    return int(m_captions.size()) - 1;
}

int SearchIndex::matchClass(int index, const QString &word, bool pinyinWord) const
{
    const Caption &caption = m_captions[size_t(index)];
    int byText = textMatch(QStringView(m_text).sliced(caption.textAt, caption.textLength), word);
    if (byText == NoMatch && (caption.syllableStarts & kHasAlias)) {
        if (const int byAlias = textMatch(m_aliases.value(index), word); byAlias != NoMatch)
            byText = byAlias + kAliasClasses;
    }
    if (byText != NoMatch || !pinyinWord || !(caption.syllableStarts & startBit(word.front())))
        return byText;
    return pinyinMatch(QByteArrayView(m_pinyin).sliced(caption.pinyinAt, caption.pinyinLength), word);
}

std::vector<const Target *> SearchIndex::find(const QString &query, int limit, qsizetype *matched) const
{
    if (matched)
        *matched = 0;
    const QStringList words = wordsOf(query);
    if (words.isEmpty() || limit <= 0)
        return {};

    // Each caption is matched once per word, however many paths it is on.
    const size_t wordCount = size_t(words.size());
    std::vector<int> classes(m_captions.size() * wordCount);
    for (size_t w = 0; w < wordCount; ++w) {
        const bool pinyinWord = isPinyinWord(words[qsizetype(w)]);
        for (size_t c = 0; c < m_captions.size(); ++c)
            classes[c * wordCount + w] = matchClass(int(c), words[qsizetype(w)], pinyinWord);
    }

    struct Ranked {
        int worstClass;
        int wordsOnlyAbove;  // words not found in the entry's own caption
        int order;
    };
    std::vector<Ranked> ranked;
    for (size_t t = 0; t < m_targets.size(); ++t) {
        Ranked rank{WholeCaption, 0, int(t)};
        for (size_t w = 0; w < wordCount && rank.worstClass != NoMatch; ++w) {
            // The word's best place on the path; the entry's own caption wins a tie.
            int best = 2 * NoMatch;
            bool above = false;
            for (int c = m_targetCaptions[t]; c >= 0; c = m_captions[size_t(c)].parent) {
                best = std::min(best, 2 * classes[size_t(c) * wordCount + w] + (above ? 1 : 0));
                above = true;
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
    if (matched)
        *matched = qsizetype(ranked.size());
    const size_t kept = std::min(ranked.size(), size_t(limit));
    std::partial_sort(ranked.begin(), ranked.begin() + qsizetype(kept), ranked.end(), better);

    std::vector<const Target *> found;
    found.reserve(kept);
    for (size_t i = 0; i < kept; ++i)
        found.push_back(withPath(size_t(ranked[i].order)));
    return found;
}

}  // namespace search

namespace search {

const Target *SearchIndex::targetOf(const catalog::Entry *entry) const
{
    if (m_targetOfEntry.isEmpty()) {
        for (size_t t = 0; t < m_targets.size(); ++t)
            m_targetOfEntry.insert(m_targets[t], int(t));
    }
    const int t = m_targetOfEntry.value(entry, -1);
    return t < 0 ? nullptr : withPath(size_t(t));
}

}  // namespace search

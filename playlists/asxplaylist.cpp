/*
 * Turns the bytes of an ASX document into playlist items, or into an error with no items. Stray
 * ampersands are escaped in the raw bytes first, because the XML reader would stop at them as
 * faults. A single pass then tracks element depth: references inside an entry are held until it
 * closes, while those outside one go straight to the list. The checks after the loop decide
 * whether the collected items stand.
 */
#include "playlists/asxplaylist.h"

#include "playlists/xmlplaylist.h"

#include <QXmlStreamReader>

#include <cctype>

namespace playlists {
namespace {

// The first matching attribute wins. A missing and a blank address both come back empty, and
// callers skip either.
QString hrefOf(const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (xml::named(attribute.name(), QLatin1StringView("href")))
            return attribute.value().toString().trimmed();
    }
    return {};
}

// `ampersand` must be the index of an '&' in `content`. For "&#x26;" the scan starts after "#x",
// passes "26" and meets the ';', so it is a reference; "&#x;" has no digits and "&bw=300" matches
// nothing, so both count as literal.
bool isReferenceAt(const QByteArray &content, qsizetype ampersand)
{
    static const QByteArrayView kNamed[] = {"amp;", "lt;", "gt;", "quot;", "apos;"};
    const QByteArrayView rest = QByteArrayView(content).sliced(ampersand + 1);
    for (const QByteArrayView named : kNamed) {
        if (rest.startsWith(named))
            return true;
    }
    if (!rest.startsWith('#'))
        return false;
    const bool hex = rest.size() > 1 && (rest.at(1) == 'x' || rest.at(1) == 'X');
    qsizetype i = hex ? 2 : 1;
    const qsizetype digitsStart = i;
    while (i < rest.size() && (hex ? std::isxdigit(static_cast<unsigned char>(rest.at(i)))
                                   : std::isdigit(static_cast<unsigned char>(rest.at(i)))))
        ++i;
    return i > digitsStart && i < rest.size() && rest.at(i) == ';';
}

// Playlists in the wild write addresses with a bare '&' between query
// parameters ("?id=1&bw=300"), which players accept; XML wants "&amp;".
// Every '&' that starts no character or predefined entity reference is
// taken as such a literal.
QByteArray withLiteralAmpersandsEscaped(const QByteArray &content)
{
    QByteArray escaped;
    // Everything before this index is already in `escaped`. For "?id=1&bw=300" the '&' at 5 copies
    // "?id=1", adds "&amp;" and moves this to 6; the tail "bw=300" follows after the loop.
    qsizetype copiedUpTo = 0;
    for (qsizetype at = content.indexOf('&'); at >= 0; at = content.indexOf('&', at + 1)) {
        if (isReferenceAt(content, at))
            continue;
        escaped += QByteArrayView(content).sliced(copiedUpTo, at - copiedUpTo);
        escaped += "&amp;";
        copiedUpTo = at + 1;
    }
    // Any escape leaves this at 1 or more, so zero means the content needs no change.
    if (copiedUpTo == 0)
        return content;
    escaped += QByteArrayView(content).sliced(copiedUpTo);
    return escaped;
}

}  // namespace

Playlist readAsx(const QByteArray &content)
{
    using xml::named;
    Playlist playlist;
    QXmlStreamReader reader(withLiteralAmpersandsEscaped(content));
    bool sawRoot = false;
    int depth = 0;
    std::optional<Problem> error;
    // The entry being read: its title may follow its references.
    int entryDepth = 0;
    QString entryTitle;
    std::vector<Item> entryRefs;
    while (!reader.atEnd()) {
        if (!xml::readNext(reader, &depth, &error)) {
            playlist.error = error;
            playlist.items.clear();
            return playlist;
        }
        // The depth falls below the entry's own only when the entry itself ends, not when a child
        // does.
        if (reader.isEndElement() && entryDepth > 0 && depth < entryDepth) {
            // The first reference is the entry, the others its fallbacks.
            for (size_t i = 0; i < entryRefs.size(); ++i) {
                entryRefs[i].title = entryTitle;
                entryRefs[i].alternative = i > 0;
                playlist.items.push_back(std::move(entryRefs[i]));
            }
            entryRefs.clear();
            entryTitle.clear();
            entryDepth = 0;
        }
        if (!reader.isStartElement())
            continue;
        if (!sawRoot) {
            if (!named(reader.name(), QLatin1StringView("asx"))) {
                playlist.error = Problem{Problem::Kind::WrongRoot, 0, reader.name().toString(), 0,
                                         QStringLiteral("ASX")};
                return playlist;
            }
            sawRoot = true;
        } else if (named(reader.name(), QLatin1StringView("entry"))) {
            entryDepth = depth;
        } else if (named(reader.name(), QLatin1StringView("entryref")) && entryDepth == 0) {
            // Another playlist, whose entries stand here: the player follows it.
            if (const QString href = hrefOf(reader.attributes()); !href.isEmpty())
                playlist.items.push_back({{}, {}, href, int(reader.lineNumber())});
        } else if (named(reader.name(), QLatin1StringView("ref"))) {
            const QString href = hrefOf(reader.attributes());
            if (href.isEmpty())
                continue;
            // Escaping adds no line breaks, so the reader's line number also holds for the
            // original content.
            Item ref{{}, {}, href, int(reader.lineNumber())};
            if (entryDepth > 0)
                entryRefs.push_back(std::move(ref));
            else
                playlist.items.push_back(std::move(ref));
        } else if (entryDepth > 0 && depth == entryDepth + 1 && named(reader.name(), QLatin1StringView("title"))) {
            // This call consumes the title's end tag, so the depth is lowered by hand; otherwise
            // the entry's end would go unnoticed and its references would never reach the list.
            entryTitle = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            --depth;
        }
    }
    if (reader.hasError())
        playlist.error = xml::readerError(reader);
    else if (!sawRoot)
        playlist.error = Problem{Problem::Kind::NoRoot, 0, {}, 0, QStringLiteral("ASX")};
    else if (playlist.items.empty())
        playlist.error = Problem{Problem::Kind::NoReference};
    // A fault late in the document also discards the items read before it.
    if (playlist.error)
        playlist.items.clear();
    return playlist;
}

}  // namespace playlists

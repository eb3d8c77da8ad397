#include "catalogtool/asxplaylist.h"

#include <QXmlStreamReader>

#include <cctype>

namespace catalogtool {
namespace {

bool named(QStringView name, QLatin1StringView expected)
{
    return name.compare(expected, Qt::CaseInsensitive) == 0;
}

QString hrefOf(const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (named(attribute.name(), QLatin1StringView("href")))
            return attribute.value().toString().trimmed();
    }
    return {};
}

// Playlists carry no structure deeper than ASX › ENTRY › REF and a few
// wrappers; deeper nesting is a file built to exhaust the reader.
constexpr int kMaxDepth = 32;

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
    qsizetype copiedUpTo = 0;
    for (qsizetype at = content.indexOf('&'); at >= 0; at = content.indexOf('&', at + 1)) {
        if (isReferenceAt(content, at))
            continue;
        escaped += QByteArrayView(content).sliced(copiedUpTo, at - copiedUpTo);
        escaped += "&amp;";
        copiedUpTo = at + 1;
    }
    if (copiedUpTo == 0)
        return content;
    escaped += QByteArrayView(content).sliced(copiedUpTo);
    return escaped;
}

}  // namespace

AsxPlaylist readAsxPlaylist(const QByteArray &content)
{
    AsxPlaylist playlist;
    QXmlStreamReader reader(withLiteralAmpersandsEscaped(content));
    bool sawRoot = false;
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement)
            --depth;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (++depth > kMaxDepth) {
            playlist.error = QStringLiteral("line %1: elements nested more than %2 deep").arg(reader.lineNumber()).arg(kMaxDepth);
            playlist.refs.clear();
            return playlist;
        }
        if (!sawRoot) {
            if (!named(reader.name(), QLatin1StringView("asx"))) {
                playlist.error = QStringLiteral("the root element is <%1>, not <ASX>").arg(reader.name());
                return playlist;
            }
            sawRoot = true;
        } else if (named(reader.name(), QLatin1StringView("ref"))) {
            const QString href = hrefOf(reader.attributes());
            if (!href.isEmpty())
                playlist.refs << href;
        }
    }
    if (reader.hasError())
        playlist.error = QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString());
    else if (!sawRoot)
        playlist.error = QStringLiteral("no <ASX> element");
    else if (playlist.refs.isEmpty())
        playlist.error = QStringLiteral("no <REF> inside");
    if (!playlist.error.isEmpty())
        playlist.refs.clear();
    return playlist;
}

}  // namespace catalogtool

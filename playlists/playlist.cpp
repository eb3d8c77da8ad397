/*
 * Tells which playlist format some bytes are in and hands them to that format's reader. Detection
 * looks at the opening of the content first and falls back on the suffix of the name when the
 * content settles nothing. The line-based formats are decoded to text before they are read, with a
 * second character set tried where the name allows it, while the XML formats get the raw bytes. A
 * format that cannot be told comes back in the Playlist's error.
 */
#include "playlists/playlist.h"

#include "playlists/asxplaylist.h"
#include "playlists/m3uplaylist.h"
#include "playlists/plsplaylist.h"
#include "playlists/xspfplaylist.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace playlists {
namespace {

// The start of the content with a byte-order mark and blank space passed
// over, lower-cased: enough to tell the formats apart.
QByteArray openingOf(const QByteArray &content)
{
    // The mark goes before the trim, since its bytes are not blank space and would otherwise stand
    // before "#extm3u". At most 4096 bytes are copied, however long the list is.
    QByteArrayView view(content);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    return view.first(std::min<qsizetype>(view.size(), 4096)).trimmed().toByteArray().toLower();
}

// The first element of an XML document, lower-cased: "asx", "playlist".
QByteArray rootElementOf(const QByteArray &opening)
{
    qsizetype at = 0;
    while ((at = opening.indexOf('<', at)) >= 0) {
        const char next = at + 1 < opening.size() ? opening.at(at + 1) : '\0';
        if (next == '?' || next == '!') {
            // Moves past this '<' alone, and the search goes on to the next one: "<?xml
            // version="1.0"?><asx>" gives "asx".
            ++at;
            continue;
        }
        qsizetype end = at + 1;
        // The ':' stays in the name, so a prefixed root such as "x:playlist" is not taken for
        // "playlist".
        while (end < opening.size() && (std::isalnum(static_cast<unsigned char>(opening.at(end))) || opening.at(end) == ':'))
            ++end;
        return opening.mid(at + 1, end - at - 1);
    }
    return {};
}

}  // namespace

Format formatOf(const QByteArray &content, const QString &name)
{
    const QByteArray opening = openingOf(content);
    if (opening.startsWith("#extm3u"))
        return Format::M3u;
    if (opening.startsWith("[playlist]"))
        return Format::Pls;
    if (opening.startsWith('<')) {
        const QByteArray root = rootElementOf(opening);
        if (root == "asx")
            return Format::Asx;
        if (root == "playlist")
            return Format::Xspf;
    }
    // Markup with some other root also comes here and is judged by its suffix.
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("m3u") || suffix == QLatin1String("m3u8"))
        return Format::M3u;
    if (suffix == QLatin1String("pls"))
        return Format::Pls;
    if (suffix == QLatin1String("xspf"))
        return Format::Xspf;
    if (suffix == QLatin1String("asx") || suffix == QLatin1String("wax") || suffix == QLatin1String("wvx"))
        return Format::Asx;
    return Format::Unknown;
}

QString decodedText(const QByteArray &content, bool legacyFallback, bool *lossy)
{
    if (lossy)
        *lossy = false;
    // Stateless makes a sequence cut off at the end of the content an error too, as no further
    // call will complete it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(content);
    if (!utf8.hasError())
        return text;
    if (legacyFallback) {
        QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
        // Not every Qt build has this codec; without it the UTF-8 reading stands and counts as
        // lossy.
        if (gb18030.isValid()) {
            QString legacy = gb18030.decode(content);
            if (!gb18030.hasError())
                return legacy;
        }
    }
    if (lossy)
        *lossy = true;
    return text;
}

Playlist readPlaylist(const QByteArray &content, Format format, const QString &name)
{
    // M3U8 is UTF-8 by definition; a plain .m3u or a PLS is whatever the
    // program that wrote it used.
    const bool legacyFallback = QFileInfo(name).suffix().toLower() != QLatin1String("m3u8");
    switch (format) {
    case Format::M3u:
    case Format::Pls: {
        bool lossy = false;
        const QString text = decodedText(content, legacyFallback, &lossy);
        Playlist playlist = format == Format::M3u ? readM3u(text) : readPls(text);
        // Put first because it concerns the whole file, ahead of what the reader noted line by
        // line.
        if (lossy)
            playlist.problems.insert(playlist.problems.begin(), {Problem::Kind::NotUtf8});
        return playlist;
    }
    case Format::Xspf:
        return readXspf(content);
    case Format::Asx:
        return readAsx(content);
    case Format::Unknown:
        break;
    }
    Playlist unknown;
    unknown.error = Problem{Problem::Kind::NoFormat};
    return unknown;
}

}  // namespace playlists

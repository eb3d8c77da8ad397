/*
 * Reads XSPF into items and writes items as XSPF. The reader walks the document token by token
 * through xml::readNext, collects the fields of the current track by their depth, and adds the
 * track to the list at its end tag. A refused or malformed document yields an error and no items,
 * while a track without a location is just noted as a problem. The writer puts each item's
 * location through xspfLocation, which makes a URI of a file's path bytes or of a stream's
 * address.
 */
#include "playlists/xspfplaylist.h"

#include "catalog/streamaddress.h"
#include "playlists/xmlplaylist.h"

#include <QXmlStreamWriter>

#include <cctype>

namespace playlists {

Playlist readXspf(const QByteArray &content)
{
    using xml::named;
    Playlist playlist;
    QXmlStreamReader reader(content);
    // Counts the open elements: <playlist> is 1, <trackList> 2, <track> 3 and a track's own fields
    // 4.
    int depth = 0;
    bool sawRoot = false;
    bool inTrack = false;
    Item track;
    int trackLine = 0;
    std::optional<Problem> error;
    while (!reader.atEnd()) {
        if (!xml::readNext(reader, &depth, &error)) {
            playlist.error = error;
            playlist.items.clear();
            return playlist;
        }
        if (reader.isStartElement()) {
            if (!sawRoot) {
                if (!named(reader.name(), QLatin1StringView("playlist"))) {
                    playlist.error = Problem{Problem::Kind::WrongRoot, 0, reader.name().toString(),
                                             0, QStringLiteral("playlist")};
                    return playlist;
                }
                sawRoot = true;
            } else if (named(reader.name(), QLatin1StringView("track"))) {
                inTrack = true;
                // Clears what the track before left behind, be it moved from or without a
                // location.
                track = {};
                trackLine = int(reader.lineNumber());
            } else if (inTrack && depth == 4) {
                // A track's own fields; extensions nest deeper.
                const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
                // readElementText() has consumed the end tag, so readNext() will not see it;
                // without this the count would stay one too high and the track's next field would
                // be passed over. The reader now stands on that end tag, which bears the same
                // name, so the comparisons below still work.
                --depth;
                // The first location that is not empty is kept, while a later title, album or
                // image replaces an earlier one.
                if (named(reader.name(), QLatin1StringView("location")) && track.target.isEmpty()) {
                    track.target = text;
                    track.line = int(reader.lineNumber());
                } else if (named(reader.name(), QLatin1StringView("title"))) {
                    track.title = text;
                } else if (named(reader.name(), QLatin1StringView("album"))) {
                    track.group = text;
                } else if (named(reader.name(), QLatin1StringView("image"))) {
                    track.details.set(catalog::Detail::Logo, text);
                }
            }
        } else if (reader.isEndElement() && inTrack && named(reader.name(), QLatin1StringView("track"))) {
            inTrack = false;
            if (track.target.isEmpty())
                playlist.problems.push_back({Problem::Kind::TrackWithoutLocation, trackLine});
            else
                playlist.items.push_back(std::move(track));
        }
    }
    // A file cut off halfway ends here too, and gives an error rather than part of its tracks.
    if (reader.hasError()) {
        playlist.error = xml::readerError(reader);
        playlist.items.clear();
    } else if (!sawRoot) {
        playlist.error = Problem{Problem::Kind::NoRoot, 0, {}, 0, QStringLiteral("playlist")};
    }
    return playlist;
}

namespace {

// A path's bytes as a file: URI's path: every byte but the unreserved
// characters and '/' percent-encoded, whatever character set named it.
QString uriPath(const QByteArray &path)
{
    // A '%' in the path is encoded like other reserved bytes: "a b%" becomes "a%20b%25", so
    // decoding gives back the same bytes.
    QString encoded;
    for (const char byte : path) {
        // isalnum() needs a value in the range of unsigned char, and a plain char above 0x7F may
        // be negative.
        const auto c = static_cast<unsigned char>(byte);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
            encoded += QLatin1Char(char(c));
        else
            encoded += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    return encoded;
}

}  // namespace

QString xspfLocation(const WrittenItem &item)
{
    if (item.isFile())
        return QLatin1String("file://") + uriPath(item.file);
    return catalog::uriForm(item.address);
}

QByteArray writeXspf(const std::vector<WrittenItem> &items)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    // Called before the root is opened, so that the declaration lands on <playlist>.
    writer.writeDefaultNamespace(QStringLiteral("http://xspf.org/ns/0/"));
    writer.writeStartElement(QStringLiteral("playlist"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    writer.writeTextElement(QStringLiteral("title"), QStringLiteral("Kesmira"));
    writer.writeStartElement(QStringLiteral("trackList"));
    for (const WrittenItem &item : items) {
        writer.writeStartElement(QStringLiteral("track"));
        writer.writeTextElement(QStringLiteral("location"), xspfLocation(item));
        writer.writeTextElement(QStringLiteral("title"), item.title);
        writer.writeTextElement(QStringLiteral("album"), item.group);
        // Title and album are written even when empty, the image only when there is a logo.
        if (const QStringView logo = item.details[catalog::Detail::Logo]; !logo.isEmpty())
            writer.writeTextElement(QStringLiteral("image"), logo.toString());
        writer.writeEndElement();
    }
    // Closes <trackList>, then <playlist>.
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

}  // namespace playlists

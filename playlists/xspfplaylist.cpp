#include "playlists/xspfplaylist.h"

#include "playlists/xmlplaylist.h"

namespace playlists {

Playlist readXspf(const QByteArray &content)
{
    using xml::named;
    Playlist playlist;
    QXmlStreamReader reader(content);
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
                track = {};
                trackLine = int(reader.lineNumber());
            } else if (inTrack && depth == 4) {
                // A track's own fields; extensions nest deeper.
                const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
                --depth;
                if (named(reader.name(), QLatin1StringView("location")) && track.target.isEmpty()) {
                    track.target = text;
                    track.line = int(reader.lineNumber());
                } else if (named(reader.name(), QLatin1StringView("title"))) {
                    track.title = text;
                } else if (named(reader.name(), QLatin1StringView("album"))) {
                    track.group = text;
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
    if (reader.hasError()) {
        playlist.error = xml::readerError(reader);
        playlist.items.clear();
    } else if (!sawRoot) {
        playlist.error = Problem{Problem::Kind::NoRoot, 0, {}, 0, QStringLiteral("playlist")};
    }
    return playlist;
}

}  // namespace playlists

#include "catalogtool/playlistexport.h"

#include "catalog/streamaddress.h"
#include "catalogtool/listing.h"

#include <QUrl>
#include <QXmlStreamWriter>

namespace catalogtool {
namespace {

// M3U attribute values are quoted; a caption's own quote would end one early.
QString m3uAttribute(QString value)
{
    return value.replace(QLatin1Char('"'), QLatin1Char('\''));
}

}  // namespace

std::vector<PlaylistItem> playlistItems(const std::vector<catalog::ReachableEntry> &entries, bool showPasswords)
{
    std::vector<PlaylistItem> items;
    for (const catalog::ReachableEntry &entry : entries) {
        if (!entry.opensTarget())
            continue;
        items.push_back({catalog::joinedMenuPath(entry.path), entry.path.front(), openedTarget(entry, showPasswords),
                         entry.action() == catalog::ActionKind::Playlist});
    }
    return items;
}

QByteArray toM3u(const std::vector<PlaylistItem> &items)
{
    QString text = QStringLiteral("#EXTM3U\n");
    for (const PlaylistItem &item : items) {
        text += QStringLiteral("#EXTINF:-1 group-title=\"%1\",%2\n%3\n")
                    .arg(m3uAttribute(item.group), item.title, item.location);
    }
    return text.toUtf8();
}

QString xspfLocation(const PlaylistItem &item)
{
    if (item.isFile)
        return QString::fromLatin1(QUrl::fromLocalFile(item.location).toEncoded());
    return catalog::uriForm(item.location);
}

QByteArray toXspf(const std::vector<PlaylistItem> &items)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeDefaultNamespace(QStringLiteral("http://xspf.org/ns/0/"));
    writer.writeStartElement(QStringLiteral("playlist"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    writer.writeTextElement(QStringLiteral("title"), QStringLiteral("Kesmira"));
    writer.writeStartElement(QStringLiteral("trackList"));
    for (const PlaylistItem &item : items) {
        writer.writeStartElement(QStringLiteral("track"));
        writer.writeTextElement(QStringLiteral("location"), xspfLocation(item));
        writer.writeTextElement(QStringLiteral("title"), item.title);
        writer.writeTextElement(QStringLiteral("album"), item.group);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

}  // namespace catalogtool

#include "catalogtool/playlistexport.h"

#include "catalog/streamaddress.h"
#include "platform/console.h"

#include <QXmlStreamWriter>

#include <cctype>

namespace catalogtool {
namespace {

using platform::printable;

// M3U attribute values are quoted; a caption's own quote would end one early,
// and a line break would start a line of its own.
QString m3uAttribute(const QString &value)
{
    return printable(value).replace(QLatin1Char('"'), QLatin1Char('\''));
}

// A path's bytes as a file: URI's path: every byte but the unreserved
// characters and '/' percent-encoded, whatever character set named it.
QString uriPath(const QByteArray &path)
{
    QString encoded;
    for (const char byte : path) {
        const auto c = static_cast<unsigned char>(byte);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
            encoded += QLatin1Char(char(c));
        else
            encoded += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    return encoded;
}

}  // namespace

std::vector<PlaylistItem> playlistItems(const std::vector<catalog::ReachableEntry> &entries, bool showPasswords)
{
    std::vector<PlaylistItem> items;
    for (const catalog::ReachableEntry &entry : entries) {
        if (!entry.opensTarget())
            continue;
        items.push_back({catalog::joinedMenuPath(entry.path), entry.path.front(), openedTarget(entry, showPasswords),
                         entry.entry->userAgent, entry.entry->referrer});
    }
    return items;
}

std::vector<PlaylistItem> listItems(const userlists::UserList &list, bool showPasswords)
{
    std::vector<PlaylistItem> items;
    for (const catalog::ReachableEntry &entry : catalog::reachableFrom(list.root, list.name)) {
        if (!entry.opensTarget())
            continue;
        // [category, list, group, entry] or [category, list, entry]
        const QString group = entry.path.size() > 3 ? entry.path.at(2) : QString();
        items.push_back({entry.entry->caption, group, openedTarget(entry, showPasswords), entry.entry->userAgent,
                         entry.entry->referrer});
    }
    return items;
}

QByteArray toM3u(const std::vector<PlaylistItem> &items)
{
    QByteArray m3u = "#EXTM3U\n";
    for (const PlaylistItem &item : items) {
        m3u += QStringLiteral("#EXTINF:-1 group-title=\"%1\",%2\n").arg(m3uAttribute(item.group), printable(item.title)).toUtf8();
        // As players read them, VLC's way: one option a line before the address.
        if (!item.userAgent.isEmpty())
            m3u += "#EXTVLCOPT:http-user-agent=" + printable(item.userAgent).toUtf8() + '\n';
        if (!item.referrer.isEmpty())
            m3u += "#EXTVLCOPT:http-referrer=" + printable(item.referrer).toUtf8() + '\n';
        m3u += (item.target.isFile() ? item.target.file : item.target.address.toUtf8()) + '\n';
    }
    return m3u;
}

QString xspfLocation(const PlaylistItem &item)
{
    if (item.target.isFile())
        return QLatin1String("file://") + uriPath(item.target.file);
    return catalog::uriForm(item.target.address);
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

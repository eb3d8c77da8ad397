#include "catalogtool/asxplaylist.h"

#include <QXmlStreamReader>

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

}  // namespace

AsxPlaylist readAsxPlaylist(const QByteArray &content)
{
    AsxPlaylist playlist;
    QXmlStreamReader reader(content);
    bool sawRoot = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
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

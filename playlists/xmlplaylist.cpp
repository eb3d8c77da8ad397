/*
 * Advances an XML stream by one token while keeping the caller's count of open elements, and stops
 * at constructs a playlist has no use for.
 */
#include "playlists/xmlplaylist.h"

namespace playlists::xml {

bool readNext(QXmlStreamReader &reader, int *depth, QString *error)
{
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::DTD) {
        *error = QStringLiteral("line %1: a document type declaration, which playlists do not need, is refused")
                     .arg(reader.lineNumber());
        return false;
    }
    if (token == QXmlStreamReader::EndElement)
        --*depth;
    // The root counts as 1, so level 32 passes and 33 is refused.
    if (token == QXmlStreamReader::StartElement && ++*depth > kMaxDepth) {
        *error = QStringLiteral("line %1: elements nested more than %2 deep").arg(reader.lineNumber()).arg(kMaxDepth);
        return false;
    }
    return true;
}

}  // namespace playlists::xml

/*
 * Steps an XML reader one token at a time on behalf of a playlist reader, keeping count of the
 * open elements.
 */
#include "playlists/xmlplaylist.h"

namespace playlists::xml {

bool readNext(QXmlStreamReader &reader, int *depth, std::optional<Problem> *error)
{
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::DTD) {
        *error = Problem{Problem::Kind::DocumentType, int(reader.lineNumber())};
        return false;
    }
    if (token == QXmlStreamReader::EndElement)
        --*depth;
    // With kMaxDepth at 32, the 33rd open element is refused. A caller that consumes an end tag
    // itself must lower the count.
    if (token == QXmlStreamReader::StartElement && ++*depth > kMaxDepth) {
        *error = Problem{Problem::Kind::TooDeep, int(reader.lineNumber()), {}, kMaxDepth};
        return false;
    }
    // Malformed XML returns true as well; the caller's atEnd() loop then stops and hasError()
    // tells.
    return true;
}

Problem readerError(const QXmlStreamReader &reader)
{
    return {Problem::Kind::XmlError, int(reader.lineNumber()), reader.errorString()};
}

}  // namespace playlists::xml

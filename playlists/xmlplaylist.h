#pragma once

#include "playlists/playlist.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

// What the XML playlist readers share.
namespace playlists::xml {

// Playlists carry no structure deeper than a few levels; deeper nesting is a
// file built to exhaust the reader.
constexpr int kMaxDepth = 32;

// Element and attribute names as players match them: without regard to case.
inline bool named(QStringView name, QLatin1StringView expected)
{
    return name.compare(expected, Qt::CaseInsensitive) == 0;
}

// Reads the next token, refusing what a playlist never needs: a document
// type declaration (the door to entity expansion) and nesting past
// kMaxDepth. False with *error set when the document must be given up.
bool readNext(QXmlStreamReader &reader, int *depth, std::optional<Problem> *error);

// Why the reader gave up, with its line.
Problem readerError(const QXmlStreamReader &reader);

}  // namespace playlists::xml

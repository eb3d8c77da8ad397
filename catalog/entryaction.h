#pragma once

#include "catalog/catalog.h"

namespace catalog {

// Whether the entry opens something: a stream address or a file.
bool opensTarget(const Entry &entry);

// The kind a program is chosen for: a web stream's media type by its suffix
// ("m3u8"), another address's scheme ("rtsp") or the playlist's suffix
// ("asx"); empty for other entries.
QString targetKind(const Entry &entry);

// The target exactly as opening the entry hands it over: the stream
// address, or the file's full path (its bytes as UTF-8 text).
QString handedOverTarget(const Entry &entry);

// The bytes that name the file the entry opens (a playlist beside the
// program, a file of a user's list); empty for other entries.
QByteArray handedOverFile(const Entry &entry);

}  // namespace catalog

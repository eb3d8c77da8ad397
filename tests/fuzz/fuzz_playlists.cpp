// Feeds lists from anywhere to the playlist readers. An input is one byte
// that picks the name the list came under (and so, where its content does
// not, its format), then the content.
#include "playlists/playlist.h"
#include "tests/fuzz/require.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <iterator>

namespace {

const char *const kNames[] = {"list.m3u", "list.m3u8", "radio.pls", "list.xspf", "list.asx", "get.php"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString name = QString::fromLatin1(kNames[data[0] % std::size(kNames)]);
    const QByteArray content(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const playlists::Format format = playlists::formatOf(content, name);
    const playlists::Playlist playlist = playlists::readPlaylist(content, format, name);
    // A refused file yields nothing; every item read names something and
    // stands on a line of the content.
    require(!playlist.error || playlist.items.empty());
    const int lines = int(content.count('\n') + content.count('\r') + 1);
    for (const playlists::Item &item : playlist.items) {
        require(!item.target.isEmpty() || format == playlists::Format::Pls);
        require(item.line >= 0 && item.line <= lines);
    }
    return 0;
}

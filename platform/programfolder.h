#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The folder that holds the executable, symlinks resolved, read anew at each
// call. Banners, playlists and the update files are found beside it by plain
// concatenation. A folder whose name is not UTF-8 (GBK bytes under a GBK
// locale) cannot be spelled in a QString; it is then given as a path through
// a descriptor held open on it, which Qt's file classes open like any other.
QString programFolder();

// The same folder as the bytes that name it on disk, for handing a file in it
// to another program.
QByteArray programFolderOnDisk();

// The executable's own folder, spelled as programFolder() spells it, even
// where tests stand the program in another: the program's modules lie there.
QString executableFolder();

// Lets tests stand the program in another folder (such as the root "/").
// An empty string returns to the executable's own folder.
void setProgramFolderForTesting(const QString &folder);

}  // namespace platform

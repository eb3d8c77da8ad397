#pragma once

#include <QString>

namespace platform {

// The folder that holds the executable, symlinks resolved, read anew at each
// call. Banners, playlists and the update files are found beside it by plain
// concatenation.
QString programFolder();

// Lets tests stand the program in another folder (such as the root "/").
// An empty string returns to the executable's own folder.
void setProgramFolderForTesting(const QString &folder);

}  // namespace platform

#pragma once

#include <QString>

// Opening a target: the one operation every catalog entry, quick-play link and
// link of the help menu ends in. Neither waits for anything or reports anything
// to its caller; the only thing either shows is the box saying that no
// program can open the target.
namespace catalog {

// A complete target (stream address, web page, "mailto:" address), verbatim.
void openTarget(const QString &target);

// A playlist beside the program: the program folder immediately followed by
// the relative path ("/re_/c1.asx"), nothing added or removed between them.
void openProgramFolderPlaylist(const QString &relativePath);

// The full path that opening a program-folder playlist hands over, as the
// bytes that name the file on disk.
QByteArray programFolderPlaylistPath(const QString &relativePath);

}  // namespace catalog

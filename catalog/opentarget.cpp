#include "catalog/opentarget.h"

#include "platform/programfolder.h"
#include "platform/shellopen.h"

#include <QFile>

namespace catalog {

void openTarget(const QString &target)
{
    platform::shellOpen(target);
}

void openProgramFolderPlaylist(const QString &relativePath)
{
    platform::shellOpenFile(programFolderPlaylistPath(relativePath));
}

QByteArray programFolderPlaylistPath(const QString &relativePath)
{
    // The bytes that name the file on disk, whatever the locale's character
    // set: re-encoded, they would name no file.
    return platform::programFolderOnDisk() + QFile::encodeName(relativePath);
}

}  // namespace catalog

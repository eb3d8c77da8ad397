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
    // A path goes as the bytes that name the file on disk, whatever the
    // locale's character set: re-encoded, it would name no file.
    platform::shellOpenFile(platform::programFolderOnDisk() + QFile::encodeName(relativePath));
}

QString programFolderPlaylistPath(const QString &relativePath)
{
    return platform::programFolder() + relativePath;
}

}  // namespace catalog

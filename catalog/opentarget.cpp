#include "catalog/opentarget.h"

#include "platform/programfolder.h"
#include "platform/shellopen.h"

namespace catalog {

void openTarget(const QString &target)
{
    platform::shellOpen(target);
}

void openProgramFolderPlaylist(const QString &relativePath)
{
    openTarget(programFolderPlaylistPath(relativePath));
}

QString programFolderPlaylistPath(const QString &relativePath)
{
    return platform::programFolder() + relativePath;
}

}  // namespace catalog

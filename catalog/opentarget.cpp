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
    openTarget(platform::programFolder() + relativePath);
}

}  // namespace catalog

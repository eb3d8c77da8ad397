#include "platform/programfolder.h"

#include <QCoreApplication>

namespace platform {
namespace {
QString &testFolder()
{
    static QString folder;
    return folder;
}
}  // namespace

QString programFolder()
{
    if (!testFolder().isEmpty())
        return testFolder();
    // On Linux this comes from /proc/self/exe, so a symlinked executable
    // reports the folder of the file it points to.
    return QCoreApplication::applicationDirPath();
}

void setProgramFolderForTesting(const QString &folder)
{
    testFolder() = folder;
}

}  // namespace platform

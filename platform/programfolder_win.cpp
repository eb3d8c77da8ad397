// The program folder on Windows: the runtime's own path, in the ANSI code page
// for other programs.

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
    return executableFolder();
}

QString executableFolder()
{
    return QCoreApplication::applicationDirPath();
}

QByteArray programFolderOnDisk()
{
    return programFolder().toLocal8Bit();
}

void setProgramFolderForTesting(const QString &folder)
{
    testFolder() = folder;
}

}  // namespace platform

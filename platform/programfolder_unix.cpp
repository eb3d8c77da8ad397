// The program folder on Linux and other Unix systems.

#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QFile>

#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

QString &testFolder()
{
    static QString folder;
    return folder;
}

// The executable's own path bytes. Qt decodes file names as UTF-8 whatever
// the locale, so applicationDirPath() comes back empty for a folder named in
// GBK; the kernel's link keeps the bytes as they are (symlinks resolved).
QByteArray executablePath()
{
    QByteArray path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), size_t(path.size()));
    if (length <= 0 || length >= path.size())
        return QFile::encodeName(QCoreApplication::applicationFilePath());
    path.truncate(int(length));
    return path;
}

// The folder part of a path: "/a/b/kesmira" gives "/a/b", "/kesmira" gives "/".
QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {};
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

// "/proc/self/fd/N" for a folder held open, opened again if the executable has
// moved to another folder since.
QString pathThroughDescriptor(const QByteArray &folder)
{
    static std::mutex mutex;
    static QByteArray openFolder;
    static int descriptor = -1;
    std::lock_guard lock(mutex);
    if (descriptor < 0 || openFolder != folder) {
        const int opened = open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (opened < 0)
            return {};
        if (descriptor >= 0)
            close(descriptor);
        descriptor = opened;
        openFolder = folder;
    }
    return QStringLiteral("/proc/self/fd/%1").arg(descriptor);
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
    const QByteArray folder = folderOf(executablePath());
    const QString name = QFile::decodeName(folder);
    if (QFile::encodeName(name) == folder)
        return name;
    return pathThroughDescriptor(folder);
}

QByteArray programFolderOnDisk()
{
    if (!testFolder().isEmpty())
        return QFile::encodeName(testFolder());
    return folderOf(executablePath());
}

void setProgramFolderForTesting(const QString &folder)
{
    testFolder() = folder;
}

}  // namespace platform

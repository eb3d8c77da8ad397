#include "platform/regularfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace platform {

QString tooLargeReason(qint64 maxBytes)
{
    // 16777216 divides evenly and reads "16 MiB"; 1000000 does not and is given in bytes.
    if (maxBytes % (1 << 20) == 0)
        return QStringLiteral("too large (more than %1 MiB)").arg(maxBytes >> 20);
    return QStringLiteral("too large (more than %1 bytes)").arg(maxBytes);
}

bool makePrivateFolder(const QString &path)
{
    // The folders made here are the user's alone, as the XDG base
    // directories are to be made; those already there are left as they are.
    QStringList made;
    for (QString folder = QDir::cleanPath(path); !QFileInfo::exists(folder); folder = QFileInfo(folder).absolutePath()) {
        made.prepend(folder);
        if (QFileInfo(folder).absolutePath() == folder)
            break;
    }
    if (!QDir().mkpath(path))
        return false;
    for (const QString &folder : std::as_const(made))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

QString writeUserFile(const QString &path, const QByteArray &content)
{
    const QFileInfo file(path);
    if (file.exists() && !file.isFile())
        return QStringLiteral("%1 is not a regular file").arg(path);
    if (!makePrivateFolder(file.absolutePath()))
        return QStringLiteral("cannot make the folder %1").arg(file.absolutePath());
    QSaveFile saved(path);
    // Private, whatever the umask: what a user keeps is theirs alone.
    if (!saved.open(QIODevice::WriteOnly) || !saved.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return saved.errorString();
    // Qt words a failed write of a large file "Unknown error": the system's
    // own words are taken as the write fails (a full disk, a quota).
    errno = 0;
    if (saved.write(content) != content.size() || !saved.flush()) {
        const int failure = errno;
        saved.cancelWriting();
        return failure != 0 ? QString::fromLocal8Bit(std::strerror(failure)) : saved.errorString();
    }
    if (!saved.commit())
        return saved.errorString();
    return {};
}

QString setFileAside(const QString &path, const QString &why)
{
    const QString stem = path + QLatin1Char('.') + why + QLatin1Char('-')
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = stem;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + QLatin1Char('-') + QString::number(n);
    // QFile::rename does not overwrite, so a name taken since the check above makes it fail.
    return QFile::rename(path, aside) ? aside : QString();
}

}  // namespace platform

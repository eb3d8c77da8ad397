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
    if (maxBytes % (1 << 20) == 0)
        return QStringLiteral("too large (more than %1 MiB)").arg(maxBytes >> 20);
    return QStringLiteral("too large (more than %1 bytes)").arg(maxBytes);
}

QString writeUserFile(const QString &path, const QByteArray &content)
{
    const QFileInfo file(path);
    if (file.exists() && !file.isFile())
        return QStringLiteral("%1 is not a regular file").arg(path);
    if (!QDir().mkpath(file.absolutePath()))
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
    return QFile::rename(path, aside) ? aside : QString();
}

}  // namespace platform

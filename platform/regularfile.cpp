#include "platform/regularfile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace platform {

QString tooLargeReason(qint64 maxBytes)
{
    if (maxBytes % (1 << 20) == 0)
        return QStringLiteral("too large (more than %1 MiB)").arg(maxBytes >> 20);
    return QStringLiteral("too large (more than %1 bytes)").arg(maxBytes);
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

#include "update/updatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace update {

QString AddBackSlash(const QString &TPathName)
{
    const QChar separator = QDir::separator();
    if (TPathName.endsWith(separator))
        return TPathName;
    return TPathName + separator;
}

QString updateFilePath(const QString &folder)
{
    return AddBackSlash(folder) + QString::fromUtf16(kUpdateFileName);
}

QString referenceFilePath(const QString &folder)
{
    return AddBackSlash(folder) + QString::fromUtf16(kReferenceFileName);
}

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

bool resetUpdateFile(const QString &folder)
{
    if (fileSize(updateFilePath(folder)) <= kResetThreshold)
        return true;
    QFile reference(referenceFilePath(folder));
    if (!reference.open(QIODevice::ReadOnly))
        return false;
    return writeUpdateFile(folder, reference.readAll());
}

bool writeUpdateFile(const QString &folder, const QByteArray &bytes)
{
    QSaveFile file(updateFilePath(folder));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QStringList readGbkLines(const QByteArray &bytes)
{
    QStringDecoder gbk("GBK");
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r')
            continue;
        lines.append(gbk(bytes.mid(start, i - start)));
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.append(gbk(bytes.mid(start)));
    return lines;
}

}  // namespace update

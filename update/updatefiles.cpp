#include "update/updatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <array>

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

namespace {

// Asked by making a file there: permission bits, access lists, read-only
// mounts and the user the process acts as all have their say.
bool canMakeFileIn(const QString &folder)
{
    QTemporaryFile probe(AddBackSlash(folder) + QStringLiteral("write-probe-XXXXXX"));
    return probe.open();
}

}  // namespace

UpdateFileFolder updateFileFolder(const QString &programFolder)
{
    if (canMakeFileIn(programFolder))
        return {programFolder, {}};
    // Without a home folder Qt names one below the root, which is nobody's.
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (userFolder.isEmpty() || QDir(QDir::homePath()).isRoot())
        return {{}, QStringLiteral("程序文件夹不可写，而你没有主文件夹（HOME 未设置），找不到保存 Update01.txt 的地方")};
    QDir().mkpath(userFolder);
    if (!QFileInfo::exists(updateFilePath(userFolder))) {
        QFile shipped(updateFilePath(programFolder));
        if (shipped.open(QIODevice::ReadOnly))
            writeUpdateFile(userFolder, shipped.readAll());
    }
    return {userFolder, {}};
}

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

QString writeUpdateFile(const QString &folder, const QByteArray &bytes)
{
    const QString path = updateFilePath(folder);
    const QFileInfo existing(path);
    if (existing.isDir())
        return QStringLiteral("无法写入 %1：那里是一个文件夹").arg(path);
    QSaveFile file(path);
    // Unbuffered: a write cut short (a full disk) shows in the count, where a
    // buffered one would be flushed short at commit and still renamed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // A file standing where a folder of the path should be.
        for (QFileInfo above(existing.absolutePath()); !above.isRoot(); above.setFile(above.absolutePath())) {
            if (above.exists()) {
                if (!above.isDir())
                    return QStringLiteral("无法写入 %1：%2 不是文件夹").arg(path, above.filePath());
                break;
            }
        }
        return QStringLiteral("无法写入 %1：%2").arg(path, file.errorString());
    }
    if (file.write(bytes) != bytes.size()) {
        // A write cut short sets no error of its own.
        const QString reason = file.error() == QFileDevice::NoError ? QStringLiteral("只写进了一部分（磁盘已满？）")
                                                                    : file.errorString();
        file.cancelWriting();
        return QStringLiteral("无法写入 %1：%2").arg(path, reason);
    }
    if (!file.commit())
        return QStringLiteral("无法写入 %1：%2").arg(path, file.errorString());
    return {};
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

namespace {

bool isWebPageType(QByteArrayView contentType)
{
    const qsizetype end = contentType.indexOf(';');
    const QByteArray mime = contentType.first(end < 0 ? contentType.size() : end).trimmed().toByteArray().toLower();
    return mime == "text/html" || mime == "application/xhtml+xml";
}

// The openings by which browsers recognise HTML in an unlabelled answer
// (leading blanks skipped, letters in any case, then a blank or ">").
bool startsLikeWebPage(QByteArrayView body)
{
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.sliced(3);
    qsizetype start = 0;
    while (start < body.size() && QByteArrayView(" \t\n\f\r").contains(body[start]))
        ++start;
    body = body.sliced(start);
    if (body.startsWith("<!--"))
        return true;
    static constexpr std::array<const char *, 17> openings = {
        "<!doctype html", "<html", "<head", "<script", "<iframe", "<h1", "<div", "<font", "<table",
        "<a", "<style", "<title", "<b", "<body", "<br", "<p", "<?xml"};
    for (const char *opening : openings) {
        const qsizetype length = qsizetype(qstrlen(opening));
        if (body.size() > length && body.first(length).compare(opening, Qt::CaseInsensitive) == 0
            && (body[length] == ' ' || body[length] == '>'))
            return true;
    }
    return false;
}

}  // namespace

FetchedFile judgeFetchedFile(int httpStatus, QByteArrayView contentType, QByteArrayView body)
{
    if (httpStatus == 204 || (httpStatus == 200 && body.isEmpty()))
        return FetchedFile::NoContent;
    if (httpStatus != 200)
        return FetchedFile::HttpError;
    if (isWebPageType(contentType) || startsLikeWebPage(body))
        return FetchedFile::WebPage;
    return FetchedFile::Valid;
}

}  // namespace update

// Files by their path bytes on Windows, where the bytes are in the ANSI code
// page.

#include "platform/regularfile.h"

#include "platform/localecharset.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

FileContent readRegularFile(const QByteArray &path, qint64 maxBytes)
{
    const QString name = fromLocaleCharset(path);
    const QFileInfo info(name);
    if (!info.exists())
        return {{}, QStringLiteral("no such file"), true};
    if (!info.isFile())
        return {{}, info.isDir() ? QStringLiteral("a folder, not a file") : QStringLiteral("not a regular file")};
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, file.errorString()};
    // Reads one byte past the limit so an oversized file shows: with maxBytes 100, a 101-byte file
    // yields 101 bytes and is refused below, while a 100-byte one passes.
    FileContent result{file.read(maxBytes + 1), {}};
    // Empty bytes can mean an empty file or a failed read; only the error state tells them apart.
    if (file.error() != QFile::NoError)
        return {{}, file.errorString()};
    if (result.bytes.size() > maxBytes)
        return {{}, tooLargeReason(maxBytes)};
    return result;
}

QString writeFileWhole(const QByteArray &path, const QByteArray &content)
{
    const QString name = fromLocaleCharset(path);
    if (QFileInfo(name).isDir())
        return QStringLiteral("a folder, not a file");
    QSaveFile file(name);
    // Where no temporary file can be created beside the target, the target itself is overwritten,
    // so a failure can then leave it partly written.
    file.setDirectWriteFallback(true);
    // Otherwise the old content stays until commit() renames the temporary file over it; a short
    // write returns before that.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(content) != content.size()
        || !file.commit())
        return file.errorString();
    return {};
}

}  // namespace platform

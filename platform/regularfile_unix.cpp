// Files by their path bytes on Linux and other Unix systems.

#include "platform/regularfile.h"

#include "platform/localecharset.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Reads and replaces files named by raw path bytes, reporting failure as text: an error string
// from writes, a FileContent with a fault from reads. Reading opens first and then judges the open
// descriptor, so the checks and the bytes concern the same file. Writing picks its way by what
// stands at the path: regular files and new names go through a temporary file and a rename, other
// non-folders are written in place. Failures of system calls travel through errno, so this text
// must be fetched before another call can change it.
QString lastError()
{
    return fromLocaleCharset(std::strerror(errno));
}

// Writes all of `content`; false with errno set on failure.
bool writeAll(int descriptor, const QByteArray &content)
{
    const char *data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        // A call may take fewer bytes than offered, so the loop advances by what was written; 2.5
        // MiB needs at least three calls at 1 MiB each.
        const ssize_t written = ::write(descriptor, data, size_t(qMin<qsizetype>(left, 1 << 20)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A zero return sets no errno, and the caller would otherwise report a stale one.
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// The path a regular file really has, symlinks followed, so that replacing it
// keeps the link; the path itself for a name not yet taken.
QByteArray resolved(const QByteArray &path)
{
    char real[PATH_MAX];
    if (::realpath(path.constData(), real) == nullptr)
        return path;
    return QByteArray(real);
}

// The process's file-mode mask, read without changing it (umask() can only
// be read by setting it, which would race with other threads).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            // The digits are octal: "Umask:\t0022" leaves "0022" after the cut and trim, which
            // gives 022.
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8) & 0777);
        }
    }
    return 022;
}

// For an existing target that is not a regular file: without O_CREAT, a name that has vanished
// meanwhile is an error, not a new file.
QString writeDirectly(const QByteArray &path, const QByteArray &content)
{
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return lastError();
    QString error;
    if (!writeAll(descriptor, content))
        error = lastError();
    // The first error wins; close can still report a late one.
    if (::close(descriptor) != 0 && error.isEmpty() && errno != EINTR)
        error = lastError();
    return error;
}

// The temporary file lies beside the target, so the rename stays within one directory and readers
// see either the old content or the new.
QString replaceWhole(const QByteArray &target, const QByteArray &content, mode_t mode)
{
    QByteArray temporary = target + ".XXXXXX";
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return lastError();
    QString error;
    // mkostemp creates the file with mode 0600, hence fchmod. Syncing before the rename keeps the
    // target's name from pointing at data not yet on disk.
    if (::fchmod(descriptor, mode) != 0 || !writeAll(descriptor, content) || ::fsync(descriptor) != 0)
        error = lastError();
    if (::close(descriptor) != 0 && error.isEmpty())
        error = lastError();
    if (error.isEmpty() && ::rename(temporary.constData(), target.constData()) != 0)
        error = lastError();
    // Every failure after creation ends here, with the target untouched.
    if (!error.isEmpty())
        ::unlink(temporary.constData());
    return error;
}

}  // namespace

FileContent readRegularFile(const QByteArray &path, qint64 maxBytes)
{
    if (path.isEmpty() || path.contains('\0'))
        return {{}, QStringLiteral("no such file"), true, FileContent::Fault::Missing};
    // Without blocking: opening a FIFO for reading would wait for a writer.
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        // ENOTDIR means a parent in the path is not a folder, so the file cannot exist either.
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        return {{}, lastError(), missing, missing ? FileContent::Fault::Missing : FileContent::Fault::System};
    }
    FileContent result;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        result.error = lastError();
        result.fault = FileContent::Fault::System;
    } else if (!S_ISREG(status.st_mode)) {
        result.error = S_ISDIR(status.st_mode) ? QStringLiteral("a folder, not a file")
                                                : QStringLiteral("not a regular file");
        result.fault = S_ISDIR(status.st_mode) ? FileContent::Fault::Folder : FileContent::Fault::NotRegular;
    } else if (status.st_size > maxBytes) {
        result.error = tooLargeReason(maxBytes);
        result.fault = FileContent::Fault::TooLarge;
    } else {
        // DontCloseHandle leaves the descriptor to the single close below, which serves every
        // branch.
        QFile file;
        // One byte more than allowed tells a file that grew while read.
        if (file.open(descriptor, QIODevice::ReadOnly, QFile::DontCloseHandle))
            result.bytes = file.read(maxBytes + 1);
        if (file.error() != QFile::NoError) {
            result.error = file.errorString();
            result.fault = FileContent::Fault::System;
        } else if (result.bytes.size() > maxBytes) {
            result.error = tooLargeReason(maxBytes);
            result.fault = FileContent::Fault::TooLarge;
        }
    }
    ::close(descriptor);
    // A failed or oversized read may have left bytes behind; they are not handed out.
    if (!result.ok())
        result.bytes.clear();
    return result;
}

QString writeFileWhole(const QByteArray &path, const QByteArray &content)
{
    if (path.isEmpty() || path.contains('\0'))
        return QStringLiteral("no such file");
    struct stat status {};
    if (::stat(path.constData(), &status) != 0) {
        if (errno != ENOENT)
            return lastError();
        // With a mask of 022 a new file gets 0644.
        return replaceWhole(path, content, 0666 & ~currentUmask());
    }
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("a folder, not a file");
    // Renaming over a device or FIFO would put a regular file in its place.
    if (!S_ISREG(status.st_mode))
        return writeDirectly(path, content);
    // The mask drops the file-type bits and keeps the permissions: 0100640 becomes 0640.
    return replaceWhole(resolved(path), content, status.st_mode & 07777);
}

}  // namespace platform

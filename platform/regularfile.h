#pragma once

#include <QByteArray>
#include <QString>

// Files named by the bytes of their path, as a user typed them or as they
// lie on disk: Qt would take every name as UTF-8, which a GBK name is not.
namespace platform {

struct FileContent {
    // Why it was not read, for the one who words it; System's words are
    // `error`.
    enum class Fault { None, Missing, Folder, NotRegular, TooLarge, System };
    QByteArray bytes;
    QString error;  // empty when read; otherwise why not in English, "not a regular file"
    bool missing = false;  // nothing of that name
    Fault fault = Fault::None;
    bool ok() const { return error.isEmpty(); }
};

// The whole of a regular file of at most `maxBytes`. Anything else (a
// folder, a FIFO, a device) is refused without being opened for reading, so
// nothing can block or feed the reader without end.
FileContent readRegularFile(const QByteArray &path, qint64 maxBytes);

// How a file over the limit is told: "too large (more than 16 MiB)".
QString tooLargeReason(qint64 maxBytes);

// Writes `content` to `path` and returns an empty string, or why it failed.
// A regular file (or a new name) is replaced whole: written beside it and
// renamed over it, so a failure leaves the old file as it was. Anything else
// that already exists (a device, a FIFO, /dev/stdout) is written to
// directly and never replaced.
QString writeFileWhole(const QByteArray &path, const QByteArray &content);

// Makes the folder and those above it that are missing, each readable by
// the user alone; false when it cannot be made.
bool makePrivateFolder(const QString &path);

// Writes one of the user's own files (settings, lists, caches) whole through
// a temporary file beside it, making its folder first (makePrivateFolder): a reader finds the
// old copy or the new one, never a part; readable and writable by the user
// alone. What exists there and is not a regular file is never replaced.
// Empty, or why it could not.
QString writeUserFile(const QString &path, const QByteArray &content);

// Renames a user's file that cannot be used (damaged, or from a later
// version) to "<path>.<why>-<time>" beside it, so that nothing in it is lost;
// a name taken within the same second gets "-2", "-3"... Returns the new
// path, or an empty string when it could not be renamed.
QString setFileAside(const QString &path, const QString &why);

}  // namespace platform

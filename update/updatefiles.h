#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The two files of the update check: "Update01.txt", fetched anew by every
// check, and the reference copy "BkUpdate01.txt" in the program folder, which
// is only ever read. Both are GBK text.
namespace update {

inline constexpr char16_t kUpdateFileName[] = u"Update01.txt";
inline constexpr char16_t kReferenceFileName[] = u"BkUpdate01.txt";

// The folder path with one separator at its end ("/" stays "/").
QString AddBackSlash(const QString &TPathName);

// Where the two files stand in the program folder.
QString updateFilePath(const QString &folder);
QString referenceFilePath(const QString &folder);

struct UpdateFileFolder {
    QString path;
    QString problem;  // why there is no folder to keep the file in, for the user
};

// The folder that keeps Update01.txt: the program folder wherever a file can
// be made in it (a build tree, an install for one user). A system-wide
// install's folder belongs to root, so each user then keeps the file in their
// own data folder (QStandardPaths::AppDataLocation), seeded with the program
// folder's copy the first time. Made if missing; a folder that cannot be
// made is still returned, and writing there fails, naming the path. A user
// without a home folder (HOME unset) has no data folder: that is the problem.
UpdateFileFolder updateFileFolder(const QString &programFolder);

// Size in bytes; a missing file counts as 0.
qint64 fileSize(const QString &path);

// Replaces the update file with exactly these bytes in one step: written
// beside it, then renamed over it, so a failure leaves the old file whole.
// Returns an empty string, or for the user what could not be written and why.
QString writeUpdateFile(const QString &folder, const QByteArray &bytes);

// What a server's answer is, judged before anything is written.
enum class FetchedFile {
    Valid,      // an update file: status 200, a body that is not a web page
    NoContent,  // status 204, or 200 with an empty body
    HttpError,  // any other status
    WebPage,    // HTML, by its Content-Type or by its first bytes
};
FetchedFile judgeFetchedFile(int httpStatus, QByteArrayView contentType, QByteArrayView body);

// The lines of GBK text: a line ends at CR or at CR LF, the end not part of
// the line; a last line without an end still counts.
QStringList readGbkLines(const QByteArray &bytes);

}  // namespace update

/*
 * Derives from an entry's action and target what opening it hands over, and the kind by which a
 * program is preferred for it. A playlist's target is joined to the program folder, while streams
 * and local files keep theirs as stored. A channel gets false or empty results throughout, so
 * callers resolve it to a source first.
 */
#include "catalog/entryaction.h"

#include "catalog/opentarget.h"
#include "platform/openreports.h"
#include "platform/shellopen.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace catalog {

bool opensTarget(const Entry &entry)
{
    return entry.action == ActionKind::Stream || entry.action == ActionKind::Playlist
           || entry.action == ActionKind::LocalFile;
}

QString targetKind(const Entry &entry)
{
    if (entry.action == ActionKind::Stream) {
        // A web stream is opened as its media type: kept by its suffix.
        if (const QStringList types = platform::streamMediaTypes(entry.target); !types.isEmpty())
            return QMimeDatabase().mimeTypeForName(types.constFirst()).preferredSuffix();
        return platform::schemeOf(entry.target.toUtf8());
    }
    // Lower case lets "c1.ASX" and "c1.asx" share one preference, "asx".
    if (entry.action == ActionKind::Playlist || entry.action == ActionKind::LocalFile)
        return QFileInfo(entry.target).suffix().toLower();
    return {};
}

QString handedOverTarget(const Entry &entry)
{
    if (entry.action == ActionKind::Playlist)
        return QString::fromUtf8(programFolderPlaylistPath(entry.target));
    return entry.action == ActionKind::Stream || entry.action == ActionKind::LocalFile ? entry.target : QString();
}

QByteArray handedOverFile(const Entry &entry)
{
    // Bytes, not text, so a file name survives that does not decode as UTF-8.
    if (entry.action == ActionKind::Playlist)
        return programFolderPlaylistPath(entry.target);
    return entry.action == ActionKind::LocalFile ? QFile::encodeName(entry.target) : QByteArray();
}

}  // namespace catalog

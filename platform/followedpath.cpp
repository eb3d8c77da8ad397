/*
 * Keeps a file system watcher on one path and on the nearest existing folder above it. A watcher
 * signal starts a single-shot timer; when that runs out, the watches are brought up to date before
 * the change is told. Nothing is watched until follow() is first called.
 */
#include "platform/followedpath.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace platform {
namespace {

// A file written whole comes as a new file and a rename: told together.
constexpr int kSettleMs = 100;

}  // namespace

FollowedPath::FollowedPath(QString path, QObject *parent)
    : QObject(parent), m_path(std::move(path)), m_watcher(new QFileSystemWatcher(this)), m_settle(new QTimer(this))
{
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(m_settle, &QTimer::timeout, this, [this] {
        // A folder made meanwhile is followed from now on.
        follow();
        emit mayHaveChanged();
    });
    // Each signal restarts the wait: changes at 0, 60 and 120 ms are told once, at about 220.
    connect(m_watcher, &QFileSystemWatcher::fileChanged, m_settle, qOverload<>(&QTimer::start));
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_settle, qOverload<>(&QTimer::start));
}

void FollowedPath::follow()
{
    const QFileInfo followed(m_path);
    QStringList wanted;
    if (followed.exists())
        wanted << followed.absoluteFilePath();
    // With only /a existing, /a/b/c tries /a/b, then settles on /a.
    for (QString folder = followed.absolutePath();; folder = QFileInfo(folder).absolutePath()) {
        if (QFileInfo(folder).isDir()) {
            wanted << folder;
            break;
        }
        if (folder == QDir::rootPath())
            break;
    }
    // The watcher drops a file that was removed or replaced, so one that is back is missing here
    // and gets added again.
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    for (const QString &path : watched) {
        if (!wanted.contains(path))
            m_watcher->removePath(path);
    }
    for (const QString &path : std::as_const(wanted)) {
        if (!watched.contains(path))
            m_watcher->addPath(path);
    }
}

}  // namespace platform

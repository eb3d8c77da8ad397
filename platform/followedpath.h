#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QTimer;

namespace platform {

// Tells when a file or folder of the user's may have changed under another
// program (the catalog tool writing it): it, and the folder that shows it
// replaced, are watched; while they are not there yet, the nearest folder
// above that is. Changes a moment apart are told once. A change told may be
// to another file of the same folder: the one told compares what it read.
class FollowedPath : public QObject {
    Q_OBJECT

public:
    explicit FollowedPath(QString path, QObject *parent = nullptr);

    // Watches from now on, as the path is now; again after each change.
    void follow();

signals:
    void mayHaveChanged();

private:
    const QString m_path;
    QFileSystemWatcher *m_watcher;
    QTimer *m_settle;
};

}  // namespace platform

#pragma once

#include "catalog/directory.h"
#include "catalog/linkmarks.h"
#include "linkcheck/checkedlinks.h"

#include <QObject>

class QTimer;

namespace platform {
class FollowedPath;
}

// The marks the last link check puts on the menus and the find pop-up.
namespace linkcheck {

// A check is shown for a week; an older one marks nothing.
constexpr qint64 kMarksShownDays = 7;

// By entry name: each catalog entry and list entry whose target was found
// dead or unconfirmed, and each catalog title all of whose sources were
// found dead (or unconfirmed, none working). Catalog entries are matched by
// their target as it is now, so a catalog changed since the check is not
// marked wrongly.
QHash<QString, catalog::LinkMark> marksOf(const CheckedLinks &links, const catalog::Catalog &catalog);

// Hands the marks of the check kept in the cache to the directory, and
// follows the file: read again whenever it changes (the catalog tool may
// write it), the marks withdrawn once the check is a week old. An older
// check, or a file that cannot be used, marks nothing.
class KeptMarks : public QObject {
    Q_OBJECT

public:
    explicit KeptMarks(catalog::Directory &directory, QObject *parent = nullptr);

    // Reads the file as of `now`, off the window's thread, and starts
    // following it; the marks reach the directory a moment later.
    void read(const QDateTime &now = QDateTime::currentDateTimeUtc());

private:
    // The file as last read, to tell it from other changes in its folder.
    struct Stamp {
        QDateTime modified;
        qint64 size = -1;
        QDateTime changed;
        bool operator==(const Stamp &) const = default;
    };
    static Stamp stamp();
    // Marks the directory took, from the file or from the window's check.
    void tookMarks();

    catalog::Directory &m_directory;
    platform::FollowedPath *m_file;
    QTimer *m_expiry;
    Stamp m_readStamp;
    quint64 m_reads = 0;
};

// Whether a check that ended at `checked` still marks the menus at `now`.
bool marksShown(const QDateTime &checked, const QDateTime &now);
// "上次检查：3 天前"
QString lastCheckText(const QDateTime &checked, const QDateTime &now);

}  // namespace linkcheck

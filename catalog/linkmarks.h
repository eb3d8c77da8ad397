#pragma once

#include <QHash>
#include <QString>

// What the last link check found of entries, as the menus and the find
// pop-up show it: looked up by the entry's name as a menu opens, never
// worked out then.
namespace catalog {

enum class LinkMark : quint8 {
    None,
    Dead,         // did not answer: "（失效）"
    Unconfirmed,  // only a port answered (mms, mmst, pnm): "（未确认）"
};

// Replaces every mark; entries not named have none.
void setLinkMarks(QHash<QString, LinkMark> marks);
LinkMark linkMarkOf(const QString &entryName);
// Changes each time the marks are replaced, so a menu knows whether its own
// are current.
quint64 linkMarksGeneration();

// What follows a marked caption: "（失效）", "（未确认）", or nothing.
QString linkMarkSuffix(LinkMark mark);

}  // namespace catalog

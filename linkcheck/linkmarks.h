#pragma once

#include "catalog/linkmarks.h"
#include "linkcheck/checkedlinks.h"

// The marks the last link check puts on the menus and the find pop-up.
namespace linkcheck {

// A check is shown for a week; an older one marks nothing.
constexpr qint64 kMarksShownDays = 7;

// By entry name: each catalog entry and list entry whose target was found
// dead or unconfirmed, and each catalog title all of whose sources were
// found dead (or unconfirmed, none working). Catalog entries are matched by
// their target as it is now, so a catalog changed since the check is not
// marked wrongly.
QHash<QString, catalog::LinkMark> marksOf(const CheckedLinks &links);

// Shows the marks of the check kept in the cache: read again when the file
// has changed since (the catalog tool may have written it), none when it is
// older than a week or cannot be used. Cheap when nothing has changed: the
// window calls it each time its menus or the find pop-up open.
void updateLinkMarks(const QDateTime &now = QDateTime::currentDateTimeUtc());
// When the check read last ended; invalid when there is none.
QDateTime lastCheck();
// "上次检查：3 天前"
QString lastCheckText(const QDateTime &checked, const QDateTime &now);

}  // namespace linkcheck

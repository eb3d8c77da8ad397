/*
 * Keeps one table of link marks for the whole program, with a counter that goes up by one at each
 * replacement, so that readers can skip work when it has not moved.
 */
#include "catalog/linkmarks.h"

namespace catalog {
namespace {

struct Marks {
    QHash<QString, LinkMark> byEntry;
    // 0 until marks are first set.
    quint64 generation = 0;
};

Marks &marks()
{
    static Marks kept;
    return kept;
}

}  // namespace

void setLinkMarks(QHash<QString, LinkMark> byEntry)
{
    marks().byEntry = std::move(byEntry);
    ++marks().generation;
}

LinkMark linkMarkOf(const QString &entryName)
{
    return marks().byEntry.value(entryName, LinkMark::None);
}

quint64 linkMarksGeneration()
{
    return marks().generation;
}

QString linkMarkSuffix(LinkMark mark)
{
    switch (mark) {
    case LinkMark::Dead:
        return QStringLiteral("（失效）");
    case LinkMark::Unconfirmed:
        return QStringLiteral("（未确认）");
    case LinkMark::None:
        break;
    }
    return {};
}

}  // namespace catalog

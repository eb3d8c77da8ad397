/*
 * Gives the caption suffix for a mark; CatalogMenu chops the old suffix by its length before
 * appending another.
 */
#include "catalog/linkmarks.h"

namespace catalog {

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

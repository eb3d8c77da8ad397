#pragma once

#include <QString>

// What the last link check found of an entry, as the menus and the find
// pop-up show it (the directory keeps them by entry name).
namespace catalog {

enum class LinkMark : quint8 {
    None,
    Dead,         // did not answer: "（失效）"
    Unconfirmed,  // only a port answered (mms, mmst, pnm): "（未确认）"
};

// What follows a marked caption: "（失效）", "（未确认）", or nothing.
QString linkMarkSuffix(LinkMark mark);

}  // namespace catalog

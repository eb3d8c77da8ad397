#pragma once

#include <QFont>

namespace platform {

// Gives the fonts the windows ask for by name ("宋体", "Arial") their installed
// substitutes: a Song/Ming CJK font, then other CJK faces; Liberation Sans for
// Arial. Call once before any window is built.
void installFontSubstitutes();

// "宋体" 9 pt regular: the default font of every window and control.
QFont defaultFont();

}  // namespace platform

#pragma once

#include <QFont>

class QWidget;

namespace widgets {

// Gives the fonts the windows ask for by name ("宋体", "Arial") their installed
// substitutes: a Song/Ming CJK font, then other CJK faces; Liberation Sans for
// Arial. Call once before any window is built.
void installFontSubstitutes();

// "宋体" 9 pt regular: the default font of every window and control.
QFont defaultFont();

// Gives every control under `root` that carries a "pointSizeF" property that
// size in points. Designer's font property takes whole points only, and the
// design sets some captions in 9.75 and 10.5 pt.
void applyPointSizes(QWidget *root);

}  // namespace widgets

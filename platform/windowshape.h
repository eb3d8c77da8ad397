#pragma once

#include <QRegion>

namespace platform {

// The rounded-rectangle region of a window of width x height pixels with
// corner ellipses of ellipseWidth x ellipseHeight: right and bottom edges
// exclusive, each corner cut along a whole-pixel ellipse. Built row by row
// from one-pixel-high rectangles; a painted rounded rectangle differs by
// several pixels for many sizes.
QRegion roundRectRegion(int width, int height, int ellipseWidth, int ellipseHeight);

// Number of pixels cut from row `row` (0 = outer row) of a corner whose
// ellipse is `ellipse` pixels across in that direction.
int cornerInset(int row, int ellipseWidth, int ellipseHeight);

}  // namespace platform

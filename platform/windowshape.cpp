#include "platform/windowshape.h"

#include <QRect>

#include <algorithm>
#include <cmath>

namespace platform {

int cornerInset(int row, int ellipseWidth, int ellipseHeight)
{
    // The ellipse spans the corner's outer pixels edge to edge less one pixel,
    // the way a whole-pixel ellipse from pixel 0 to pixel size-1 is drawn; a
    // pixel belongs to the window when its centre lies inside it.
    const double rx = (ellipseWidth - 1) / 2.0;
    const double ry = (ellipseHeight - 1) / 2.0;
    if (rx <= 0 || ry <= 0 || row >= ellipseHeight / 2)
        return 0;
    const double dy = (row + 0.5 - ry) / ry;
    const double halfWidth = rx * std::sqrt(1.0 - dy * dy);
    // Smallest x whose centre x + 0.5 satisfies |x + 0.5 - rx| <= halfWidth.
    const int inset = int(std::ceil(rx - halfWidth - 0.5 - 1e-9));
    return std::clamp(inset, 0, ellipseWidth / 2);
}

QRegion roundRectRegion(int width, int height, int ellipseWidth, int ellipseHeight)
{
    if (width <= 0 || height <= 0)
        return {};
    // The system shrinks ellipses that do not fit the rectangle.
    ellipseWidth = std::min(std::abs(ellipseWidth), width);
    ellipseHeight = std::min(std::abs(ellipseHeight), height);

    QRegion region;
    for (int y = 0; y < height; ++y) {
        const int fromEdge = std::min(y, height - 1 - y);
        const int inset = cornerInset(fromEdge, ellipseWidth, ellipseHeight);
        region += QRect(inset, y, width - 2 * inset, 1);
    }
    return region;
}

}  // namespace platform

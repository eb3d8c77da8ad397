#pragma once

#include <QRegion>

class QWidget;

// Window management on top of Qt: stacking, shape and the system's move.
namespace platform {

// Keeps the window above other windows (X11: _NET_WM_STATE_ABOVE), or not.
void setStaysOnTop(QWidget *window, bool onTop);

// Clips the window to the region, in its own pixel coordinates.
void setWindowShape(QWidget *window, const QRegion &region);

// Moves the window with the mouse until the button is released: the system's
// move where the window manager offers one, our own tracking where none does.
void startWindowMove(QWidget *window);

}  // namespace platform

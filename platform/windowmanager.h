#pragma once

#include <QRegion>

class QWidget;

// Window management on top of Qt: stacking, shape and the system's move.
namespace platform {

// Keeps the window above other windows (X11: _NET_WM_STATE_ABOVE), or not.
void setStaysOnTop(QWidget *window, bool onTop);

// Clips the window to the region, in its own pixel coordinates.
void setWindowShape(QWidget *window, const QRegion &region);

// Moves the window with the mouse while the pressed button is held and stops
// when it is released; through the compositor where windows cannot place
// themselves (Wayland).
void startWindowMove(QWidget *window);

}  // namespace platform

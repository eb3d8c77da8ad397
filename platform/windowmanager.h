#pragma once

#include "platform/activation.h"

#include <QRegion>

class QWidget;

// Window management on top of Qt: stacking, shape and the system's move.
namespace platform {

// Keeps the window above other windows (X11: _NET_WM_STATE_ABOVE), or not.
void setStaysOnTop(QWidget *window, bool onTop);

// True where the windowing system cuts a window to a shape: X11 with the
// shape extension. Wayland has no such request.
bool windowShapeCanBeCut();

// Clips the window to the region, in its own design pixels: cut by the
// windowing system where it can, otherwise drawn on a translucent window
// with everything outside the region transparent. Takes input only inside.
void setWindowShape(QWidget *window, const QRegion &region);

// Whether a window can be shown at all, before Qt is asked to show one
// (which aborts without a display): a display named (DISPLAY,
// WAYLAND_DISPLAY) or a platform chosen (QT_QPA_PLATFORM, -platform).
bool displayAvailable(int argc, char *argv[]);

// Whether the windows are Wayland surfaces: their clients cannot place them,
// and a pop-up may grab input only with the serial of the latest input event.
bool onWayland();

// From now on, a window that a modal dialog blocks hands the keyboard back to
// that dialog and raises it when the user activates it (a click on it), as
// desktop programs do; the window manager would leave the dialog without
// the keyboard. Once per program; later calls do nothing.
void handKeyboardToModalDialogs();

// Asks the window manager to move the window with the left button, as if
// its title had been pressed at `pressedAt` (a global position), so the
// window follows the pointer's whole way from there. False where no window
// manager takes such requests.
bool startWindowManagerMove(QWidget *window, QPoint pressedAt);

// Moves the window with the mouse while the pressed button is held and stops
// when it is released; through the compositor where windows cannot place
// themselves (Wayland), and there for the left button only.
void startWindowMove(QWidget *window);

// Makes `note` (a child of its window, not yet shown) a small window that
// stays beside that window and never takes the keyboard when it shows. On
// Wayland it is a surface placed against its window, as tool tips and menus
// are, to its right, or to its left where the screen ends first: a
// top-level there would be placed by the compositor (over the window,
// perhaps) and activated. Elsewhere a tool window shown without activation,
// placed by the caller.
void makeNote(QWidget *note);

// Brings the window forward, unminimised and with the keyboard, as the
// start the desktop made would have brought a window of its own; ends that
// start's startup notification. Without a token a Wayland compositor may
// only mark the window as wanting attention.
void bringWindowForward(QWidget *window, const ActivationHints &hints);

}  // namespace platform

#include "platform/windowmanager.h"

namespace platform {

// Every Windows window takes a region.
bool windowShapeCanBeCut() { return true; }

// The window follows the mouse itself there.
bool startWindowManagerMove(QWidget *, QPoint) { return false; }

// Windows brings a window forward through Qt.
bool activateOnX11(QWidget *, const QByteArray &) { return false; }

}  // namespace platform

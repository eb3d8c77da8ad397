#pragma once

class QWidget;

// The frame routines shared by every skinned window. They find the twelve
// frame controls by object name, so one routine serves every window that
// carries them.
namespace skin {

// Grey background, the title label's caption as the window caption, the frame
// pictures laid out around the window's outer size, then roundCorners().
void applySkin(QWidget *window);

// The rounded-rectangle outline with 24 x 24 corner ellipses.
void roundCorners(QWidget *window);

// Topmost when onTop is true, an ordinary window otherwise.
void keepOnTop(QWidget *window, bool onTop);

// The system's move of the window under the mouse.
void moveWithMouse(QWidget *window);

}  // namespace skin

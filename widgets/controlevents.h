#pragma once

#include <QWidget>

#include <functional>

// Mouse and keyboard events of painted controls (labels, pictures), which in
// Qt have no signals of their own. Each handler lives as long as its control.
namespace widgets {

// A left-button press and release on the same control.
void onClick(QWidget *control, std::function<void()> handler);

// A press of any mouse button.
void onMousePress(QWidget *control, std::function<void()> handler);

// Mouse movement over the control, with or without a button held.
void onMouseMove(QWidget *control, std::function<void()> handler);

// Return or Enter pressed while the control has the keyboard focus.
void onReturnKey(QWidget *control, std::function<void()> handler);

// The control has gained or lost the keyboard focus.
void onFocusChange(QWidget *control, std::function<void()> handler);

// Once, just after the window has first been painted: its start is over.
void afterFirstPaint(QWidget *window, std::function<void()> handler);

}  // namespace widgets

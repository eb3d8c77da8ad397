#pragma once

#include <QWidget>

#include <functional>

// Mouse events of painted controls (labels, pictures), which in Qt have no
// signals of their own. Each handler lives as long as its control.
namespace platform {

// A left-button press and release on the same control.
void onClick(QWidget *control, std::function<void()> handler);

// A press of any mouse button.
void onMousePress(QWidget *control, std::function<void()> handler);

// Mouse movement over the control, with or without a button held.
void onMouseMove(QWidget *control, std::function<void()> handler);

}  // namespace platform

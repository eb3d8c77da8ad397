#pragma once

#include <QAccessible>
#include <QString>

#include <functional>

class QLabel;
class QPainter;
class QPoint;
class QRect;
class QWidget;

// What a screen reader is told about controls Qt cannot describe by itself:
// pictures and labels that act as buttons or links, the skinned windows
// (plain widgets to Qt), buttons that drop down a menu, and pictures that
// only decorate. Each call must come before the control is first shown.
namespace accessibility {

struct Description {
    QAccessible::Role role = QAccessible::NoRole;  // NoRole: Qt's own
    QString name = {};                             // empty: the control's text
    // The default action ("Press"), run after the caller returns so a
    // reader is never kept waiting by a menu or box it opens.
    std::function<void()> press = {};
    bool opensMenu = false;
};

void describe(QWidget *control, Description description);

// Left out of the tree: a frame piece, a background, a bullet.
void leaveOut(QWidget *decoration);

// Makes a label that opens something when clicked a link for the keyboard
// and the reader: a stand-in over it (named after it, "Link" appended)
// takes the Tab focus and is read as a link with the label's accessible
// name (its text when it has none), whose action runs `open`; the caller
// gives it its keys. The label itself keeps no focus: a focusable label is
// drawn through a text document, a shade differently.
QWidget *keyboardLink(QLabel *label, std::function<void()> open);

// Confirms briefly that something was done ("已复制") near `globalPosition`,
// over the window `over` belongs to, in a note that takes no focus and that
// a reader announces as it shows (Qt tells readers nothing of tool tips).
void confirm(QWidget *over, const QString &text, QPoint globalPosition);

// Whether a control shows that it has the keyboard focus: it has it, and
// the keyboard has moved the focus in its window since the last click, the
// rule Qt's own styles and desktop toolkits follow.
bool focusMarkShown(const QWidget *control);

// A mark around a control that has the keyboard focus, legible on any
// background: a dark line with a light one inside it, each a pixel wide.
void drawFocusMark(QPainter &painter, const QRect &rect);

// Draws that mark over the control (above its children) while it shows the
// focus, for controls that have no focus look of their own.
void showFocusMark(QWidget *control);

}  // namespace accessibility

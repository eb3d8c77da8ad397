#pragma once

#include <QWidget>

// A window that draws its own frame: it carries the twelve frame controls
// (lblTitle, the imgTitle* and imgWindow* pictures, the three title glyphs)
// and reacts to its title the same way on every such window.
class SkinnedWindow : public QWidget {
    Q_OBJECT

public:
    explicit SkinnedWindow(QWidget *parent = nullptr);

    // What the minimise and close glyphs do.
    void minimizeWindow();
    void closeProgram();

protected:
    // Call after the layout is built: a press of any mouse button on the
    // title drags the window, the minimise glyph minimises it, the close glyph
    // (and Ctrl+Q) closes it and ends the program. The help glyph does
    // nothing. A screen reader finds the glyphs as named buttons and the
    // frame's pictures not at all.
    void connectTitleHandlers();
};

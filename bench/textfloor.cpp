// The text floor: what any program pays to show the launcher's words. One
// frameless 514 x 370 window with every caption of the main window as a plain
// label, in the same face, size, weight, colour and place (the table is made
// from app/frmmain.ui at build time), and nothing else: no pictures, no
// frames, no buttons, no style sheets.

#include "widgets/fonts.h"
#include "textfloor_captions.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // As app/main.cpp does: the substitutes and the default font come before
    // any window.
    widgets::installFontSubstitutes();

    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(514, 370);
    for (const FloorCaption &caption : kFloorCaptions) {
        auto *label = new QLabel(QString::fromUtf16(caption.text), &window);
        label->setGeometry(caption.x, caption.y, caption.width, caption.height);
        label->setAlignment(Qt::Alignment(caption.alignment));
        label->setWordWrap(caption.wordWrap);
        QFont font = QApplication::font();
        if (caption.family)
            font.setFamily(QString::fromUtf16(caption.family));
        if (caption.pointSize > 0)
            font.setPointSizeF(caption.pointSize);
        font.setBold(caption.bold);
        label->setFont(font);
        if (caption.red >= 0) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, QColor(caption.red, caption.green, caption.blue));
            label->setPalette(palette);
        }
    }

    window.show();
    return application.exec();
}

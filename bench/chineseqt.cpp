// The floor for a Qt Widgets program that shows Chinese text the way the
// launcher does: one frameless 514 x 370 window, shown at start-up, with a
// paragraph of Chinese prose and one Latin line in QLabels, in the
// application's default font with the launcher's font substitutes. No
// pictures.

#include "widgets/fonts.h"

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

    QLabel paragraph(QStringLiteral("周末的晚上，我喜欢在家里打开电脑看电影。网上的片子很多，有新上映的动作片和喜剧片，"
                                    "也有老电视剧和纪录片。只要网络通畅，点一下就能播放，画面清楚，声音也不错，"
                                    "比去电影院方便多了。"),
                     &window);
    paragraph.setWordWrap(true);
    paragraph.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    paragraph.setGeometry(24, 64, 465, 120);

    QLabel latin(QStringLiteral("Films, series and live channels, one click away."), &window);
    latin.setGeometry(24, 200, 465, 20);

    window.show();
    return application.exec();
}

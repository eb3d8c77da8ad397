// The floor any Qt Widgets program pays: one frameless 514 x 370 window,
// shown at start-up, nothing else.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(514, 370);
    window.show();
    return application.exec();
}

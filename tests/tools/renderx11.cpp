// Shows the main window on the X server and saves what the server shows of
// it, in device pixels, as a PNG: the rendering a Wayland test compares its
// compositor's screenshot with. Run it with QT_QPA_PLATFORM=xcb (and
// QT_SCALE_FACTOR for another density).
//
//   render_x11 OUTPUT.png

#include "tests/support/mainwindow.h"
#include "app/frmmain.h"
#include "platform/programfolder.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: render_x11 OUTPUT.png\n", stderr);
        return 2;
    }
    platform::setProgramFolderForTesting(QStringLiteral(KESMIRA_BUILD_DIR));
    support::MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QTest::qWait(500);
    const QPixmap shot = window.screen()->grabWindow(0, window.x(), window.y(), window.width(), window.height());
    return shot.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}

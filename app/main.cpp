#include "app/frmmain.h"
#include "platform/fonts.h"
#include "platform/messagebox.h"
#include "platform/picture.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Decoded on a second thread while the window below is built.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const platform::PicturePrefetch pictures(screen ? screen->devicePixelRatio() : 1.0);
    // No application display name: Qt would append it to every window title.
    // The desktop file name lets Wayland desktops match the window to its entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.kesmira.Kesmira"));
    platform::installFontSubstitutes();
    platform::installQtTranslations();

    FrmMain frmMain;
    frmMain.show();
    return application.exec();
}

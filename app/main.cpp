#include "app/frmmain.h"
#include "platform/fonts.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // No application display name: Qt would append it to every window title.
    platform::installFontSubstitutes();

    FrmMain frmMain;
    frmMain.show();
    return application.exec();
}

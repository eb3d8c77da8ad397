// Opens the target given as hex-encoded UTF-8 in argv[1] (so no locale can
// touch it on the way in), with the program folder set to argv[2] if given.

#include "catalog/opentarget.h"
#include "platform/programfolder.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 2)
        return 2;
    const QString target = QString::fromUtf8(QByteArray::fromHex(argv[1]));
    if (argc > 2) {
        platform::setProgramFolderForTesting(QString::fromUtf8(argv[2]));
        catalog::openProgramFolderPlaylist(target);
    } else {
        catalog::openTarget(target);
    }
    return 0;
}

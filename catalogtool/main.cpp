/*
 * Sets up the Qt application and passes argv on as raw bytes, undecoded, to run(), whose result
 * becomes the exit status.
 */
#include "buildsettings.h"
#include "catalogtool/commandline.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kesmira-catalog"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESMIRA_VERSION));
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return catalogtool::run(arguments);
}

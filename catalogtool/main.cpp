#include "catalogtool/commandline.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kesmira-catalog"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESMIRA_VERSION));
    return catalogtool::run(QCoreApplication::arguments());
}

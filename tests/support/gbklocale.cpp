/*
 * Compiles the locale with localedef once, at construction, then hands out copies of the system
 * environment that point child processes at the result.
 */
#include "tests/support/gbklocale.h"

#include <QFileInfo>
#include <QProcess>

GbkLocale::GbkLocale()
{
    const QString path = m_folder.filePath(QStringLiteral("zh_CN.GBK"));
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("zh_CN"), QStringLiteral("-f"),
                                                  QStringLiteral("GBK"), path});
    // A localedef that is not installed ends here too: waitForFinished() returns false when the
    // process never started.
    if (!localedef.waitForFinished(120000) || localedef.exitCode() != 0 || !QFileInfo::exists(path))
        m_error = QStringLiteral("localedef cannot make zh_CN.GBK (package locales): ")
                + QString::fromLocal8Bit(localedef.readAllStandardError());
}

QProcessEnvironment GbkLocale::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // glibc looks in LOCPATH for a folder named after the locale, so this is the parent of the
    // compiled one.
    environment.insert(QStringLiteral("LOCPATH"), m_folder.path());
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.GBK"));
    return environment;
}

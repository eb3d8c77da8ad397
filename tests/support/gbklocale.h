#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// zh_CN.GBK, the locale of Chinese systems that predate UTF-8, generated
// into a folder of its own: test machines rarely have it installed.
class GbkLocale {
public:
    // Generates the locale; error() says why when it could not.
    GbkLocale();

    QString error() const { return m_error; }
    // The environment with LC_ALL set to zh_CN.GBK from this folder.
    QProcessEnvironment environment() const;

private:
    QTemporaryDir m_folder;
    QString m_error;
};

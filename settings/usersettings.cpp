#include "settings/usersettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

namespace settings {
namespace {

// Far more than a settings file ever holds: anything larger is not one.
constexpr qint64 kMaxFileSize = 64 * 1024;

const QString kAlwaysOnTop = QStringLiteral("window/alwaysOnTop");

// None where the path holds something other than a regular file: then the
// choices hold for this run only.
using Store = std::unique_ptr<QSettings>;

void setAside(const QString &path)
{
    const QString stem = path + QStringLiteral(".damaged-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // An earlier one set aside within the same second keeps its name.
    QString aside = stem;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + QLatin1Char('-') + QString::number(n);
    if (QFile::rename(path, aside))
        std::fprintf(stderr, "kesmira: the settings file was damaged; it is kept as %s and the defaults apply\n",
                     qPrintable(QDir::toNativeSeparators(aside)));
}

Store open()
{
    const QString path = filePath();
    const QFileInfo info(path);
    // A symbolic link is followed to what it names, as editors and dotfile
    // managers expect; a FIFO or device there would block or be destroyed.
    if (info.exists() && !info.isFile())
        return nullptr;
    if (info.exists() && info.size() > kMaxFileSize)
        setAside(path);
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (settings->status() == QSettings::FormatError) {
        settings.reset();
        setAside(path);
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    return settings;
}

Store &store()
{
    static Store instance = open();
    return instance;
}

// Only the words written here count; anything else is the default.
bool readFlag(const QString &key, bool fallback)
{
    if (!store())
        return fallback;
    const QString value = store()->value(key).toString();
    if (value == QLatin1String("true"))
        return true;
    if (value == QLatin1String("false"))
        return false;
    return fallback;
}

void writeFlag(const QString &key, bool on)
{
    QSettings *settings = store().get();
    if (!settings)
        return;
    QDir().mkpath(QFileInfo(filePath()).absolutePath());
    settings->setValue(key, on ? QStringLiteral("true") : QStringLiteral("false"));
    // Written whole through a temporary file and a rename; a failure keeps
    // the choice for this run only.
    settings->sync();
}

}  // namespace

QString filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/kesmira/kesmira.conf");
}

bool alwaysOnTop()
{
    return readFlag(kAlwaysOnTop, true);
}

void setAlwaysOnTop(bool on)
{
    writeFlag(kAlwaysOnTop, on);
}

void reloadForTesting()
{
    store() = open();
}

}  // namespace settings

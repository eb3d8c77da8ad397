#include "settings/usersettings.h"

#include "platform/regularfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace settings {
namespace {

// Far more than a settings file ever holds: anything larger is not one.
constexpr qint64 kMaxFileSize = 64 * 1024;

const QString kAlwaysOnTop = QStringLiteral("window/alwaysOnTop");
const QString kRecordRecentOpens = QStringLiteral("history/recordRecentOpens");
const QString kOpenWithGroup = QStringLiteral("openWith/");
const QString kLastListRefresh = QStringLiteral("lists/lastRefresh");

// None where the path holds something other than a regular file: then the
// choices hold for this run only.
using Store = std::unique_ptr<QSettings>;

void setAside(const QString &path)
{
    if (const QString aside = platform::setFileAside(path, QStringLiteral("damaged")); !aside.isEmpty())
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

void writeValue(const QString &key, const QString &value)
{
    QSettings *settings = store().get();
    if (!settings)
        return;
    platform::makePrivateFolder(QFileInfo(filePath()).absolutePath());
    if (value.isEmpty())
        settings->remove(key);
    else
        settings->setValue(key, value);
    // Written whole through a temporary file and a rename; a failure keeps
    // the choice for this run only. The user's alone, as the rest they keep.
    settings->sync();
    QFile::setPermissions(filePath(), QFile::ReadOwner | QFile::WriteOwner);
}

void writeFlag(const QString &key, bool on)
{
    writeValue(key, on ? QStringLiteral("true") : QStringLiteral("false"));
}

// A scheme or a suffix as a key: lower case letters, digits, '+', '-', '.'.
bool isKind(const QString &kind)
{
    return !kind.isEmpty() && kind.size() <= 32 && std::all_of(kind.begin(), kind.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
               || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.');
    });
}

// A desktop entry's name: no path, no control characters.
bool isApplicationId(const QString &id)
{
    return id.endsWith(QLatin1String(".desktop")) && id.size() <= 255 && !id.contains(QLatin1Char('/'))
           && std::none_of(id.begin(), id.end(), [](QChar c) { return c.unicode() < 0x20; });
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

bool recordRecentOpens()
{
    return readFlag(kRecordRecentOpens, true);
}

void setRecordRecentOpens(bool on)
{
    writeFlag(kRecordRecentOpens, on);
}

QString preferredApplication(const QString &kind)
{
    if (!isKind(kind) || !store())
        return {};
    const QString id = store()->value(kOpenWithGroup + kind).toString();
    return isApplicationId(id) ? id : QString();
}

void setPreferredApplication(const QString &kind, const QString &application)
{
    if (isKind(kind) && (application.isEmpty() || isApplicationId(application)))
        writeValue(kOpenWithGroup + kind, application);
}

QDateTime lastListRefresh()
{
    if (!store())
        return {};
    return QDateTime::fromString(store()->value(kLastListRefresh).toString(), Qt::ISODate);
}

void setLastListRefresh(const QDateTime &when)
{
    writeValue(kLastListRefresh, when.toUTC().toString(Qt::ISODate));
}

void reloadForTesting()
{
    store() = open();
}

}  // namespace settings

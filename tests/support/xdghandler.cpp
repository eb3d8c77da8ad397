#include "tests/support/xdghandler.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

namespace {

struct Application {
    const char *desktopFile;
    const char *name;
    const char *who;  // what its records say took the target
    const char *exec;
    QByteArrayList types;
};

// What a media player, a web browser and a mail client list in their
// desktop entries: the player, as Debian's VLC does, the stream schemes, the
// playlist types and the stream media types (HLS, MPEG-TS, FLV, MP4, MP3,
// AAC); the browser http and https.
const Application kApplications[] = {
    {"kesmira-player.desktop", "Player", "player", "%U",
     {"audio/x-ms-asx", "video/x-ms-asf", "x-scheme-handler/rtsp", "x-scheme-handler/mms",
      "x-scheme-handler/mmsh", "x-scheme-handler/mmst", "x-scheme-handler/pnm", "application/vnd.apple.mpegurl",
      "audio/x-mpegurl", "video/mp2t", "video/x-flv", "video/mp4", "audio/mpeg", "audio/aac"}},
    {"kesmira-browser.desktop", "Browser", "browser", "%u", {"x-scheme-handler/http", "x-scheme-handler/https"}},
    {"kesmira-mail.desktop", "Mail", "mail", "%u", {"x-scheme-handler/mailto"}},
};

bool writeFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

}  // namespace

XdgHandler::XdgHandler(const QByteArrayList &unregistered)
{
    if (!m_home.isValid())
        return;
    const QString root = m_home.path();
    QDir().mkpath(capturePath());

    // Each run records its argument in a folder of its own; the finished
    // file appears by rename, so a reader never sees half of it.
    // Its start is noted first, by the shell itself, for the benchmarks.
    const QByteArray script = "#!/bin/sh\n"
                              ": > '" + capturePath().toUtf8() + "/started.'$$\n"
                              "d=$(mktemp -d '" + capturePath().toUtf8() + "/open.XXXXXXXX') || exit 1\n"
                              "printf '%s' \"${KESMIRA_OPENED_BY:-}\" > \"$d/by\"\n"
                              "printf '%s' \"$1\" > \"$d/target.part\" && mv \"$d/target.part\" \"$d/target\"\n"
                              "w='" + playerWindowPath().toUtf8() + "'\n"
                              "[ -f \"$w\" ] && { xmessage -title '" + QByteArray(kPlayerWindowTitle) + "' -geometry \"$(cat \"$w\")\" playing & }\n"
                              "s='" + exitStatusPath().toUtf8() + "'\n"
                              "[ -f \"$s\" ] && exit \"$(cat \"$s\")\"\n"
                              "exit 0\n";
    const QString handler = root + QStringLiteral("/bin/capture-open");
    m_valid = writeFile(handler, script, true);
    // A second player, registered for the same kinds but nobody's default:
    // it only records its argument, in a folder of its own.
    const QByteArray secondScript = "#!/bin/sh\n"
                                    "d=$(mktemp -d '" + secondCapturePath().toUtf8() + "/open.XXXXXXXX') || exit 1\n"
                                    "printf '%s' \"$1\" > \"$d/target.part\" && mv \"$d/target.part\" \"$d/target\"\n";
    const QString secondHandler = root + QStringLiteral("/bin/capture-open-second");
    m_valid = m_valid && QDir().mkpath(secondCapturePath()) && writeFile(secondHandler, secondScript, true);

    QByteArray defaults = "[Default Applications]\n";
    for (const Application &application : kApplications) {
        QByteArray mimeList;
        for (const QByteArray &type : application.types) {
            if (unregistered.contains(type))
                continue;
            mimeList += type + ';';
            defaults += type + '=' + application.desktopFile + '\n';
        }
        const QByteArray desktop = "[Desktop Entry]\nType=Application\nName=" + QByteArray(application.name)
                                   + "\nExec=env KESMIRA_OPENED_BY=" + application.who + ' ' + handler.toUtf8() + ' '
                                   + application.exec + "\nMimeType=" + mimeList + "\n";
        m_valid = m_valid
                  && writeFile(root + QStringLiteral("/data/applications/") + QLatin1String(application.desktopFile),
                               desktop);
    }
    QByteArray secondTypes;
    for (const QByteArray type : {"audio/x-ms-asx", "x-scheme-handler/rtsp", "x-scheme-handler/mms"}) {
        if (!unregistered.contains(type))
            secondTypes += type + ';';
    }
    const QByteArray second = "[Desktop Entry]\nType=Application\nName=" + QByteArray(kSecondPlayerName)
                              + "\nExec=" + secondHandler.toUtf8() + " %U\nMimeType=" + secondTypes + "\n";
    m_valid = m_valid
              && writeFile(root + QStringLiteral("/data/applications/") + QLatin1String(kSecondPlayerDesktopFile), second);
    m_valid = m_valid && writeFile(root + QStringLiteral("/config/mimeapps.list"), defaults);

    // The machine's shared MIME database types files by extension; its own
    // applications stay out, so an installed player never answers instead.
    const QString system = root + QStringLiteral("/system");
    m_valid = m_valid && QDir().mkpath(system)
              && QFile::link(QStringLiteral("/usr/share/mime"), system + QStringLiteral("/mime"));

    // A runtime folder of its own, and no session bus: a launcher started
    // with this home meets no other, unless a test gives them a bus.
    const QString runtime = root + QStringLiteral("/runtime");
    m_valid = m_valid && QDir().mkpath(runtime)
              && QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A Wayland compositor's socket is found in the runtime folder: named
    // by its whole path, it is still found from the new one.
    QByteArray waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    if (!waylandDisplay.isEmpty() && !waylandDisplay.startsWith('/') && qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        waylandDisplay = qgetenv("XDG_RUNTIME_DIR") + '/' + waylandDisplay;

    const QList<QPair<QByteArray, QByteArray>> environment = {
        {"XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8()},
        {"XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8()},
        {"XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8()},
        {"XDG_DATA_DIRS", system.toUtf8()},
        {"XDG_CONFIG_DIRS", system.toUtf8()},
        {"XDG_RUNTIME_DIR", runtime.toUtf8()},
        {"WAYLAND_DISPLAY", waylandDisplay},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime.toUtf8() + "/no-bus"},
        // A plain desktop, so xdg-open takes its generic path through mimeapps.list.
        {"XDG_CURRENT_DESKTOP", {}}, {"DESKTOP_SESSION", {}}, {"KDE_FULL_SESSION", {}},
        {"GNOME_DESKTOP_SESSION_ID", {}},
        // xdg-open's last resort for an address nothing is registered for
        // is a web browser; there is none here.
        {"BROWSER", "kesmira-no-browser"},
    };
    for (const auto &[name, value] : environment) {
        m_savedEnvironment.append({name, qgetenv(name.constData())});
        if (value.isEmpty())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

XdgHandler::~XdgHandler()
{
    for (const auto &[name, value] : m_savedEnvironment) {
        if (value.isEmpty())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

QString XdgHandler::runtimePath() const
{
    return m_home.filePath(QStringLiteral("runtime"));
}

QString XdgHandler::capturePath() const
{
    return m_home.path() + QStringLiteral("/captured");
}

QString XdgHandler::secondCapturePath() const
{
    return m_home.path() + QStringLiteral("/captured-second");
}

QString XdgHandler::dataPath() const
{
    return m_home.path() + QStringLiteral("/data");
}

namespace {

// What the handlers recorded, oldest first; with `by`, only what that one
// took ("browser").
QList<QByteArray> targetsIn(const QString &folder, const QByteArray &by = {})
{
    QList<QPair<QDateTime, QByteArray>> found;
    const QDir dir(folder);
    for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(dir.filePath(sub + QStringLiteral("/target")));
        QFile who(dir.filePath(sub + QStringLiteral("/by")));
        if (!by.isEmpty() && (!who.open(QIODevice::ReadOnly) || who.readAll() != by))
            continue;
        if (file.open(QIODevice::ReadOnly))
            found.append({QFileInfo(file).lastModified(), file.readAll()});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QByteArray> result;
    for (const auto &entry : found)
        result.append(entry.second);
    return result;
}

QList<QByteArray> waitForTargetsIn(const QString &folder, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QList<QByteArray> received = targetsIn(folder);
    while (received.size() < count && !deadline.hasExpired()) {
        QThread::msleep(20);
        received = targetsIn(folder);
    }
    return received;
}

}  // namespace

QList<QByteArray> XdgHandler::targets() const
{
    return targetsIn(capturePath());
}

QList<QByteArray> XdgHandler::targetsTakenBy(const QByteArray &who) const
{
    return targetsIn(capturePath(), who);
}

QList<QByteArray> XdgHandler::secondPlayerTargets(int count, int timeoutMs) const
{
    return waitForTargetsIn(secondCapturePath(), count, timeoutMs);
}

int XdgHandler::startedCount() const
{
    return int(QDir(capturePath()).entryList({QStringLiteral("started.*")}, QDir::Files).size());
}

QList<QByteArray> XdgHandler::waitForTargets(int count, int timeoutMs) const
{
    return waitForTargetsIn(capturePath(), count, timeoutMs);
}

QString XdgHandler::exitStatusPath() const
{
    return m_home.path() + QStringLiteral("/exit-status");
}

void XdgHandler::setExitStatus(int status)
{
    // By rename: a handler still running from before reads the old status
    // or the new one, never an empty file.
    const QString part = exitStatusPath() + QStringLiteral(".part");
    if (writeFile(part, QByteArray::number(status)))
        std::rename(QFile::encodeName(part).constData(), QFile::encodeName(exitStatusPath()).constData());
}

QString XdgHandler::playerWindowPath() const
{
    return m_home.path() + QStringLiteral("/player-window");
}

void XdgHandler::setPlayerWindow(const QRect &geometry)
{
    if (geometry.isNull()) {
        QFile::remove(playerWindowPath());
        return;
    }
    writeFile(playerWindowPath(), QStringLiteral("%1x%2+%3+%4")
                                      .arg(geometry.width()).arg(geometry.height()).arg(geometry.x()).arg(geometry.y())
                                      .toLatin1());
}

QString XdgHandler::settingsPath() const
{
    return m_home.path() + QStringLiteral("/config/kesmira/kesmira.conf");
}

void XdgHandler::clear()
{
    for (const QString &folder : {capturePath(), secondCapturePath()}) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
}

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QObject;

namespace platform {

// The shell's open operation: hands a target to the program the desktop has
// registered for its scheme or file type and returns at once, without waiting
// for that program. When no program can open it (nothing registered, no
// opener, a target no opener can take intact such as one starting with '-'),
// the user is told in a message box that names the scheme or file type; a
// program that starts and then fails is its own affair.

struct OpenOptions {
    // One program the desktop knows, by its desktop entry ("vlc.desktop"),
    // instead of the one registered for the target. Where that program is
    // gone (uninstalled since it was chosen), the registered one opens it.
    QString application = {};
    // Runs on the window's thread once a program has taken the target.
    std::function<void()> whenHandedOver = {};
};

// A complete address (stream, web page, "mailto:"), handed over verbatim:
// never escaped or percent-encoded, in the locale's character set.
void shellOpen(const QString &target, OpenOptions options = {});

// A file, named by the bytes that name it on disk.
void shellOpenFile(const QByteArray &path, OpenOptions options = {});

// A stream's address. One of the web (http, https) goes to the desktop's
// program for its media type (streamMediaTypes), never to the web browser
// that owns the scheme; one of another scheme goes by its scheme, as
// shellOpen does.
void shellOpenStream(const QString &address, OpenOptions options = {});

// The media types a web stream is opened as, the first one registered
// taken: the one its name's suffix tells (".m3u8", ".ts", ".flv", ".mp3"…)
// through the shared MIME database, else HLS, then MPEG-TS, as live
// channels are. None for an address of another scheme.
QStringList streamMediaTypes(const QString &address);

// The type of a file by its name alone, when it is media or a playlist that
// players open ("video/mp2t", "audio/x-mpegurl"); empty for anything else.
QString mediaTypeOfName(const QString &fileName);

// A program the desktop has registered for a kind of target.
struct Application {
    QString id;        // its desktop entry, "vlc.desktop"
    QString name;      // as the desktop's menus show it
    QString iconName;  // a theme icon name, or an icon file's absolute path
    bool isDefault = false;
};

// The programs registered for a stream (those of its media type, for a web
// stream, else those of its scheme), or for a file's type, the desktop's
// default first; asked on the opener's thread, as the registry may take a
// moment. `answer` runs on the window's thread, only while `context` exists.
// None where the desktop's registry cannot be read.
void listApplicationsForStream(const QString &address, QObject *context,
                               std::function<void(std::vector<Application>)> answer);
void listApplicationsForFile(const QByteArray &path, QObject *context,
                             std::function<void(std::vector<Application>)> answer);

// Waits until every target handed over so far has been handed on or
// reported, at most `timeoutMs`; true when none is left. For short-lived
// programs that end right after an open.
bool waitForOpens(int timeoutMs);

}  // namespace platform

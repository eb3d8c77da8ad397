#pragma once

#include "platform/shellopen.h"

#include <QByteArray>
#include <QString>

#include <vector>

// GIO, the desktop's own opener, loaded with the first open rather than with
// the program: the window needs none of it, and every start would pay for it.
// Every function here may block on the desktop's registry; the opener's
// worker thread calls them, never the window's.
namespace platform::gio {

// Whether GIO could be loaded; where it cannot, xdg-open does the opening.
bool loaded();

// The content type of a file by its name alone (the shared MIME database's
// globs), as desktops type a playlist: "c1.asx" is audio/x-ms-asx whatever
// its first bytes look like. Without GIO, Qt's copy of the database answers.
QString contentTypeOf(const QByteArray &path);

// Whether the desktop has a program registered for a scheme ("rtsp") or for
// a file's type: the rules xdg-open follows too. False when GIO cannot look.
bool anythingRegisteredForScheme(const QString &scheme);
bool anythingRegisteredForFile(const QByteArray &path);

// Hands an address (verbatim bytes) or a file (path bytes) to the program
// registered for it; false when none took it, or when GIO cannot run now.
bool openAddress(const QByteArray &address);
bool openFile(const QByteArray &path);

// Hands an address to the desktop's default program for a content type
// ("application/vnd.apple.mpegurl"); false when none is registered or it did
// not start.
bool openAddressAsType(const QString &contentType, const QByteArray &address);

// Whether the desktop knows a program by that desktop entry.
bool applicationExists(const QString &application);

// The same, to one program by its desktop entry ("vlc.desktop"); false when
// there is no such program or it did not start.
bool openAddressWith(const QString &application, const QByteArray &address);
bool openFileWith(const QString &application, const QByteArray &path);

// The programs registered for a scheme ("rtsp") or a file's type, the
// default first; none when GIO cannot look.
std::vector<Application> applicationsForScheme(const QString &scheme);
std::vector<Application> applicationsForFile(const QByteArray &path);
std::vector<Application> applicationsForType(const QString &contentType);

}  // namespace platform::gio

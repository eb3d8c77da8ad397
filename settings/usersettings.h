#pragma once

#include <QDateTime>
#include <QString>

// The user's own choices, kept in the user's configuration folder
// (kesmira/kesmira.conf under $XDG_CONFIG_HOME). A missing file gives the
// defaults; a damaged or oversized one is set aside beside it, named
// kesmira.conf.damaged-<time>, and gives the defaults too; what is there
// but not a regular file is neither read nor replaced. None of this is
// ever an error for the user.
namespace settings {

// Whether the windows stay above other windows ("总在最前"). On by default.
bool alwaysOnTop();
void setAlwaysOnTop(bool on);

// Whether opened entries are added to "最近打开" ("记录最近打开"). On by default.
bool recordRecentOpens();
void setRecordRecentOpens(bool on);

// The program the user chose to open every target of a kind with, instead
// of the desktop's default: by the address's scheme ("rtsp") or the
// playlist file's suffix ("asx"). Its desktop entry ("vlc.desktop"), or
// empty for the desktop's default. Only this launcher follows it: the
// desktop's own choices are left alone.
QString preferredApplication(const QString &kind);
void setPreferredApplication(const QString &kind, const QString &application);

// When the lists fetched from addresses were last refreshed in the
// background; invalid for never (or a value that is no time).
QDateTime lastListRefresh();
void setLastListRefresh(const QDateTime &when);

// Where the file is, for tests and the manual.
QString filePath();

// Forgets what was read, so the next call reads the file again. For tests.
void reloadForTesting();

}  // namespace settings

#pragma once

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

// Where the file is, for tests and the manual.
QString filePath();

// Forgets what was read, so the next call reads the file again. For tests.
void reloadForTesting();

}  // namespace settings

#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The shell's open operation: hands a target to the program the desktop has
// registered for its scheme or file type and returns at once, without waiting
// for that program. When no program can open it (nothing registered, no
// opener, a target no opener can take intact such as one starting with '-'),
// the user is told in a message box that names the scheme or file type; a
// program that starts and then fails is its own affair.

// A complete address (stream, web page, "mailto:"), handed over verbatim:
// never escaped or percent-encoded, in the locale's character set.
void shellOpen(const QString &target);

// A file, named by the bytes that name it on disk.
void shellOpenFile(const QByteArray &path);

// Waits until every target handed over so far has been handed on or
// reported, at most `timeoutMs`; true when none is left. For short-lived
// programs that end right after an open.
bool waitForOpens(int timeoutMs);

}  // namespace platform

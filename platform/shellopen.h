#pragma once

#include <QString>

namespace platform {

// The shell's open operation: hands the target to the program the desktop has
// registered for its scheme or file type and returns at once, without waiting
// for that program. The target reaches the opener in the locale's character
// set, byte for byte, never escaped or percent-encoded. Nothing is reported to
// the caller; an opener that cannot be started is noted on standard error.
void shellOpen(const QString &target);

// The target as the opener receives it: the locale's character set, with
// characters that set cannot hold written as '?'.
QByteArray toLocaleCharset(const QString &target);

}  // namespace platform

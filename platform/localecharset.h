#pragma once

#include <QByteArray>
#include <QString>

// The user's locale character set: UTF-8 on most systems, GBK under
// zh_CN.GBK. Qt itself always takes UTF-8; programs that hand text to other
// programs, or print it for a terminal, use these.
namespace platform {

// Whether the locale's character set is UTF-8 (the plain C locale counts).
bool localeIsUtf8();

// The text in the locale's character set, with characters that set cannot
// hold written as '?'.
QByteArray toLocaleCharset(const QString &text);

// Bytes in the locale's character set as text; a sequence the set does not
// know becomes U+FFFD.
QString fromLocaleCharset(const QByteArray &bytes);

}  // namespace platform

// The locale's character set on Windows: the ANSI code page.

#include "platform/localecharset.h"

#include <string>

#include <windows.h>

namespace platform {

bool localeIsUtf8()
{
    return GetACP() == CP_UTF8;
}

QByteArray toLocaleCharset(const QString &text)
{
    const std::wstring wide = text.toStdWString();
    // Given no buffer, the first call only measures; the second fills an array of just that size.
    // The explicit length leaves out a terminating NUL, and for empty text both calls return 0, so
    // the result is empty.
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    QByteArray out(size, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

QString fromLocaleCharset(const QByteArray &bytes)
{
    // Counts UTF-16 units, not bytes: under GBK the two bytes of one Chinese character need one
    // unit.
    const int size = MultiByteToWideChar(CP_ACP, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    std::wstring wide(size_t(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.constData(), int(bytes.size()), wide.data(), size);
    return QString::fromStdWString(wide);
}

}  // namespace platform

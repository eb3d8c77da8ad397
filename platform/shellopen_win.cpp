// The shell's open operation on Windows: ShellExecuteA with the ANSI code page.

#include "platform/shellopen.h"

#include <QByteArray>

#include <windows.h>
#include <shellapi.h>

namespace platform {

QByteArray toLocaleCharset(const QString &target)
{
    const std::wstring wide = target.toStdWString();
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    QByteArray out(size, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

void shellOpen(const QString &target)
{
    const QByteArray bytes = toLocaleCharset(target);
    ShellExecuteA(nullptr, nullptr, bytes.constData(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace platform

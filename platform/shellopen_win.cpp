// The shell's open operation on Windows: ShellExecuteA with the ANSI code page.

#include "platform/shellopen.h"

#include "platform/localecharset.h"
#include "platform/openreports.h"

#include <QByteArray>
#include <QFileInfo>

#include <windows.h>
#include <shellapi.h>

namespace platform {
namespace {

void open(const QByteArray &bytes, const QString &what, const OpenOptions &options)
{
    prepareReports();
    if (bytes.isEmpty() || bytes.startsWith('-') || bytes.contains('\0')) {
        reportNothingCanOpen(what);
        return;
    }
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, nullptr, bytes.constData(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result == SE_ERR_NOASSOC)
        reportNothingCanOpen(what);
    else if (result > 32)
        reportHandedOver(options.whenHandedOver);
}

}  // namespace

// A chosen program is not offered here: the list below is always empty.
void shellOpen(const QString &target, OpenOptions options)
{
    const QByteArray bytes = toLocaleCharset(target);
    const QString scheme = schemeOf(bytes);
    open(bytes, scheme.isEmpty() ? QStringLiteral("?") : scheme, options);
}

void shellOpenFile(const QByteArray &path, OpenOptions options)
{
    open(path, QLatin1Char('.') + QFileInfo(QString::fromLocal8Bit(path)).suffix(), options);
}

void listApplicationsFor(const QString &, QObject *context, std::function<void(std::vector<Application>)> answer)
{
    QMetaObject::invokeMethod(context, [answer] { answer({}); }, Qt::QueuedConnection);
}

void listApplicationsForFile(const QByteArray &, QObject *context, std::function<void(std::vector<Application>)> answer)
{
    QMetaObject::invokeMethod(context, [answer] { answer({}); }, Qt::QueuedConnection);
}

bool waitForOpens(int)
{
    // ShellExecuteA has taken the target when it returns.
    return true;
}

}  // namespace platform

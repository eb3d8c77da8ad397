/*
 * Brings the report that nothing can open a target to the application's thread and shows it there
 * in a message box. prepareReports must first run on that thread to record the application;
 * reportNothingCanOpen then queues showReport to it from whichever thread calls. Both share one
 * target under its mutex, and with no application recorded the report goes to standard error.
 */
#include "platform/openfailure.h"

#include "platform/messagebox.h"

#include <QApplication>
#include <QThread>

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

bool isSchemeCharacter(char c, bool first)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first)
        return letter;
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The application a report is shown in, until it is being destroyed: a
// report from the opener's thread must not reach a half-destroyed one.
struct ReportTarget {
    std::mutex mutex;
    QCoreApplication *application = nullptr;
    bool registered = false;
};

// Never destroyed: the opener's thread may still report while the program's
// static objects go.
ReportTarget &reportTarget()
{
    static auto *target = new ReportTarget;
    return *target;
}

void forgetApplication()
{
    // Waits for a report being posted under the same lock, so nothing more is posted to the
    // application once this returns.
    std::lock_guard lock(reportTarget().mutex);
    reportTarget().application = nullptr;
}

void showReport(const QString &what)
{
    // Needs no lock, as showReport runs only on the application's thread. The open message box
    // runs an event loop of its own, so further queued reports arrive meanwhile; they are dropped
    // rather than stacked.
    static bool showing = false;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        std::fprintf(stderr, "kesmira: no program can open %s\n", qPrintable(what));
        return;
    }
    if (showing)
        return;
    showing = true;
    messageBox(nothingCanOpenText(what));
    showing = false;
}

}  // namespace

QString schemeOf(const QByteArray &address)
{
    const qsizetype colon = address.indexOf(':');
    if (colon <= 0)
        return {};
    for (qsizetype i = 0; i < colon; ++i) {
        if (!isSchemeCharacter(address[i], i == 0))
            return {};
    }
    return QString::fromLatin1(address.left(colon)).toLower();
}

QString nothingCanOpenText(const QString &what)
{
    return QStringLiteral("找不到能打开 %1 的程序，请先安装一个注册了 %1 的播放器！").arg(what);
}

void prepareReports()
{
    ReportTarget &target = reportTarget();
    std::lock_guard lock(target.mutex);
    QCoreApplication *application = QCoreApplication::instance();
    if (target.registered || !application || QThread::currentThread() != application->thread())
        return;
    target.application = application;
    target.registered = true;
    qAddPostRoutine(forgetApplication);
}

void reportNothingCanOpen(const QString &what)
{
    ReportTarget &target = reportTarget();
    std::lock_guard lock(target.mutex);
    if (!target.application) {
        std::fprintf(stderr, "kesmira: no program can open %s\n", qPrintable(what));
        return;
    }
    QMetaObject::invokeMethod(target.application, [what] { showReport(what); }, Qt::QueuedConnection);
}

}  // namespace platform

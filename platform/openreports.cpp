/*
 * Carries the opener's results from other threads to the window's thread and emits them there as
 * signals of one OpenerEvents object. prepareReports records the application and makes that
 * object; the report functions then queue their work to the application, and the queued work looks
 * the object up again when it runs. The shared target is guarded by a mutex, held while posting
 * but not while the posted work runs.
 */
#include "platform/openreports.h"

#include <QCoreApplication>
#include <QMetaMethod>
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
    OpenerEvents *events = nullptr;  // a child of the application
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
    std::lock_guard lock(reportTarget().mutex);
    reportTarget().application = nullptr;
    // Post routines run before the application deletes its children, so this pointer is cleared
    // while the object still exists.
    reportTarget().events = nullptr;
}

// Where no view hears of it (the catalog tool, or after the application).
void printReport(const QString &what)
{
    std::fprintf(stderr, "kesmira: no program can open %s\n", qPrintable(what));
}

// On the window's thread.
void tell(const QString &what)
{
    OpenerEvents *events = openerEvents();
    if (events && events->reportsHeard())
        emit events->nothingCanOpen(what);
    else
        printReport(what);
}

}  // namespace

bool OpenerEvents::reportsHeard() const
{
    // isSignalConnected is protected in QObject, so the question has to be asked from inside the
    // class.
    return isSignalConnected(QMetaMethod::fromSignal(&OpenerEvents::nothingCanOpen));
}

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
    const QString program = what == QLatin1String("mailto")                                ? QStringLiteral("邮件程序")
                            : what == QLatin1String("http") || what == QLatin1String("https") ? QStringLiteral("网页浏览器")
                                                                                           : QStringLiteral("播放器");
    // Both values go in with one call, so a "%2" inside `what` is not taken for a placeholder.
    return QStringLiteral("找不到能打开 %1 的程序，请先安装一个注册了 %1 的%2！").arg(what, program);
}

void prepareReports()
{
    ReportTarget &target = reportTarget();
    std::lock_guard lock(target.mutex);
    QCoreApplication *application = QCoreApplication::instance();
    // The events object belongs to the thread that makes it, so a call from another thread does
    // nothing. `registered` stays set, so the object is made and the post routine added only once.
    if (target.registered || !application || QThread::currentThread() != application->thread())
        return;
    target.application = application;
    target.events = new OpenerEvents(application);
    target.registered = true;
    qAddPostRoutine(forgetApplication);
}

OpenerEvents *openerEvents()
{
    // Takes and releases the mutex itself, so it must come before the lock below: std::mutex
    // cannot be locked twice by one thread.
    prepareReports();
    std::lock_guard lock(reportTarget().mutex);
    return reportTarget().events;
}

void runOnWindowThread(std::function<void()> work)
{
    ReportTarget &target = reportTarget();
    std::lock_guard lock(target.mutex);
    // Queued even when called on the window's thread, so `work` runs later, outside this lock, and
    // may itself call openerEvents(). Without an application it is dropped.
    if (target.application)
        QMetaObject::invokeMethod(target.application, std::move(work), Qt::QueuedConnection);
}

void reportHandedOver(std::function<void()> then)
{
    runOnWindowThread([then = std::move(then)] {
        if (OpenerEvents *events = openerEvents())
            emit events->handedOver();
        // Runs even when there is no events object; an empty `then`, the default, is skipped.
        if (then)
            then();
    });
}

void reportNothingCanOpen(const QString &what)
{
    ReportTarget &target = reportTarget();
    std::lock_guard lock(target.mutex);
    if (!target.application) {
        printReport(what);
        return;
    }
    QMetaObject::invokeMethod(target.application, [what] { tell(what); }, Qt::QueuedConnection);
}

}  // namespace platform

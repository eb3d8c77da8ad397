#include "platform/openreports.h"

#include "platform/messagebox.h"

#include <QApplication>
#include <QPointer>
#include <QThread>

#include <cstdio>
#include <mutex>
#include <vector>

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
    std::lock_guard lock(reportTarget().mutex);
    reportTarget().application = nullptr;
}

void showReport(const QString &what)
{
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

// Who hears of hand-overs: the window's thread alone reads and writes this.
struct HandOverListener {
    QPointer<QObject> context;
    std::function<void()> handler;
};

std::vector<HandOverListener> &handOverListeners()
{
    static std::vector<HandOverListener> listeners;
    return listeners;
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
    const QString program = what == QLatin1String("mailto")                                ? QStringLiteral("邮件程序")
                            : what == QLatin1String("http") || what == QLatin1String("https") ? QStringLiteral("网页浏览器")
                                                                                           : QStringLiteral("播放器");
    return QStringLiteral("找不到能打开 %1 的程序，请先安装一个注册了 %1 的%2！").arg(what, program);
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

void runOnWindowThread(std::function<void()> work)
{
    ReportTarget &target = reportTarget();
    std::lock_guard lock(target.mutex);
    if (target.application)
        QMetaObject::invokeMethod(target.application, std::move(work), Qt::QueuedConnection);
}

void reportHandedOver(std::function<void()> then)
{
    runOnWindowThread([then = std::move(then)] {
        for (const HandOverListener &listener : handOverListeners()) {
            if (listener.context)
                listener.handler();
        }
        if (then)
            then();
    });
}

void onHandedOver(QObject *context, std::function<void()> handler)
{
    std::vector<HandOverListener> &listeners = handOverListeners();
    std::erase_if(listeners, [](const HandOverListener &listener) { return !listener.context; });
    listeners.push_back({context, std::move(handler)});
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

/*
 * Passes each transfer to an HttpGet that comes from a module loaded at the first openUrl() and is
 * then reused. If the module cannot be used, the request waits in m_failing until the event loop
 * reports it, so callers get that failure through the same callback.
 */
#include "net/internettransfer.h"

#include "net/httpget.h"
#include "net/modules.h"

#include <QTimer>

#include <utility>

namespace net {

namespace {

QString &testModulePath()
{
    static QString path;
    return path;
}

}  // namespace

QString InternetTransfer::httpModulePath()
{
    if (!testModulePath().isEmpty())
        return testModulePath();
    return modulePath(QStringLiteral("kesmira-http"));
}

// Counts only for transfers that have not made their m_get yet; the others keep the one they have.
void InternetTransfer::setHttpModulePathForTesting(const QString &path)
{
    testModulePath() = path;
}

InternetTransfer::InternetTransfer(QObject *parent) : QObject(parent) {}

InternetTransfer::~InternetTransfer() = default;

void InternetTransfer::openUrl(const QString &url, Finished finished)
{
    cancel();
    ModuleProblem moduleProblem;
    if (!m_get) {
        const QString path = httpModulePath();
        const LoadedModule module = loadModule(path, KESMIRA_HTTP_GET_FACTORY_IID, QStringLiteral("HTTP"));
        if (auto *factory = qobject_cast<HttpGetFactory *>(module.root))
            m_get.reset(factory->newHttpGet());
        else
            moduleProblem = module.problem;
    }
    if (!m_get) {
        // Without the module nothing can be fetched; told as the transfer
        // would tell it, after this call.
        m_failing = std::move(finished);
        QTimer::singleShot(0, this, [this, moduleProblem] {
            // Emptied before the call, so the callback may open another URL. After two failing
            // calls in a row the first timer tells the second request, and the second timer finds
            // nothing.
            if (Finished failing = std::exchange(m_failing, nullptr))
                failing(Result{Outcome::ModuleUnusable, 0, {}, {}, moduleProblem});
        });
        return;
    }
    m_get->get(url, m_deadlineMs, m_maxBodyBytes, std::move(finished));
}

void InternetTransfer::cancel()
{
    m_failing = nullptr;
    if (m_get)
        m_get->cancel();
}

}  // namespace net

/*
 * Fetches a URL through an HTTP module that is loaded as a Qt plugin on the first request. The
 * transfer asks the module's factory for a getter, keeps it for later requests and passes each URL
 * on to it. When no getter can be had, the request fails through the same callback, from the event
 * loop. A new request first cancels the one before it.
 */
#include "platform/internettransfer.h"

#include "platform/httpget.h"
#include "platform/programfolder.h"

#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>
#include <QTimer>

#include <utility>

namespace platform {

namespace {

QString &testModulePath()
{
    static QString path;
    return path;
}

struct HttpModule {
    HttpGetFactory *factory = nullptr;
    QString error;  // why there is none
};

// Loaded once per path and kept to the end: transfers made by it live on.
HttpModule loadHttpModule(const QString &path)
{
    // Failures are remembered as well: a path that failed once is neither tried nor warned about
    // again while the program runs.
    static QHash<QString, HttpModule> loaded;
    if (const auto found = loaded.constFind(path); found != loaded.cend())
        return found.value();
    HttpModule module;
    if (!QFileInfo(path).isFile()) {
        module.error = QStringLiteral("no such file");
    } else {
        QPluginLoader loader(path);
        QObject *root = loader.instance();
        module.factory = qobject_cast<HttpGetFactory *>(root);
        // A null root means the plugin did not load; a root of another type loaded but is not this
        // module.
        if (!root)
            module.error = loader.errorString();
        else if (!module.factory)
            module.error = QStringLiteral("not the HTTP module of this program");
    }
    if (!module.error.isEmpty())
        qWarning("Cannot load the HTTP module %s: %s", qUtf8Printable(path), qUtf8Printable(module.error));
    loaded.insert(path, module);
    return module;
}

}  // namespace

QString InternetTransfer::httpModulePath()
{
    if (!testModulePath().isEmpty())
        return testModulePath();
    return executableFolder() + QStringLiteral("/modules/kesmira-http") + QStringLiteral(KESMIRA_MODULE_SUFFIX);
}

void InternetTransfer::setHttpModulePathForTesting(const QString &path)
{
    testModulePath() = path;
}

InternetTransfer::InternetTransfer(QObject *parent) : QObject(parent) {}

InternetTransfer::~InternetTransfer() = default;

void InternetTransfer::openUrl(const QString &url, Finished finished)
{
    cancel();
    QString moduleError;
    if (!m_get) {
        const QString path = httpModulePath();
        const HttpModule module = loadHttpModule(path);
        if (module.factory)
            m_get.reset(module.factory->newHttpGet());
        else
            moduleError = path + QStringLiteral(": ") + module.error;
    }
    if (!m_get) {
        // Without the module nothing can be fetched; told as the transfer
        // would tell it, after this call.
        m_failing = std::move(finished);
        // The timer is bound to this object, so it does not fire once the object is gone.
        QTimer::singleShot(0, this, [this, moduleError] {
            // The handler is taken out before it runs, so it may start a new transfer from inside
            // the call; after cancel() there is none to call.
            if (Finished failing = std::exchange(m_failing, nullptr))
                failing(Result{Outcome::ModuleUnusable, 0, {}, {}, moduleError});
        });
        return;
    }
    m_get->get(url, m_deadlineMs, m_maxBodyBytes, std::move(finished));
}

bool InternetTransfer::stillExecuting() const
{
    // A failure still waiting to be reported counts as executing.
    return m_failing || (m_get && m_get->running());
}

void InternetTransfer::cancel()
{
    m_failing = nullptr;
    if (m_get)
        m_get->cancel();
}

}  // namespace platform

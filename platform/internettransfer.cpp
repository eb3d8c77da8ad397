#include "platform/internettransfer.h"

#include "platform/httpget.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QTimer>

#include <utility>

namespace platform {

namespace {

// The module with the HTTP GET, in the folder "modules" of a folder Qt looks
// for plugins in: the program's own folder first.
NewHttpGetFunction httpGetModule()
{
    static const NewHttpGetFunction found = [] {
        for (const QString &folder : QCoreApplication::libraryPaths()) {
            QLibrary module(folder + QStringLiteral("/modules/kesmira-http"));
            if (auto entry = reinterpret_cast<NewHttpGetFunction>(module.resolve("kesmira_new_http_get")))
                return entry;
        }
        return NewHttpGetFunction(nullptr);
    }();
    return found;
}

}  // namespace

InternetTransfer::InternetTransfer(QObject *parent) : QObject(parent) {}

InternetTransfer::~InternetTransfer() = default;

void InternetTransfer::openUrl(const QString &url, Finished finished)
{
    cancel();
    if (!m_get) {
        if (NewHttpGetFunction newHttpGet = httpGetModule())
            m_get.reset(newHttpGet());
    }
    if (!m_get) {
        // Without the module nothing can be fetched: a failed connection,
        // reported as the transfer would report it, after this call.
        m_failing = std::move(finished);
        QTimer::singleShot(0, this, [this] {
            if (Finished failing = std::exchange(m_failing, nullptr))
                failing(Result{});
        });
        return;
    }
    m_get->get(url, m_deadlineMs, std::move(finished));
}

bool InternetTransfer::stillExecuting() const
{
    return m_failing || (m_get && m_get->running());
}

void InternetTransfer::cancel()
{
    m_failing = nullptr;
    if (m_get)
        m_get->cancel();
}

}  // namespace platform

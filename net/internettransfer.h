#pragma once

#include "net/modules.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace net {

class HttpGet;

// The Internet transfer control: an HTTP GET that hands over the whole body
// once the transfer has ended. The caller's window keeps working meanwhile:
// it paints, moves and can cancel the transfer at any moment.
class InternetTransfer : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        Ok,                 // a complete answer, whatever its status
        HostNotFound,
        ConnectionRefused,
        ConnectionFailed,   // reset, closed early, or any other network fault
        TimedOut,
        Truncated,          // fewer bytes than Content-Length announced
        TooLarge,           // more than the body limit, announced or sent
        ConflictingLength,  // Content-Length headers that disagree
        RedirectLoop,       // redirected again and again
        InsecureRedirect,   // redirected from https to plain http, refused
        ModuleUnusable,     // the HTTP module is missing, damaged or foreign
    };

    struct Result {
        Outcome outcome = Outcome::ConnectionFailed;
        int httpStatus = 0;
        QByteArray contentType;
        QByteArray body;  // only for Outcome::Ok
        ModuleProblem moduleProblem = {};  // for ModuleUnusable
    };

    using Finished = std::function<void(const Result &)>;

    explicit InternetTransfer(QObject *parent = nullptr);
    ~InternetTransfer() override;

    // The component's request time-out, taken as a deadline for the whole
    // transfer (Qt's own transfer time-out only counts silence).
    static constexpr int kDeadlineMs = 60000;
    static constexpr qint64 kMaxBodyBytes = 1024 * 1024;

    void setDeadlineMs(int milliseconds) { m_deadlineMs = milliseconds; }
    // The largest body taken; kMaxBodyBytes unless set.
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }

    // The module that does the transfers: modules/kesmira-http.so in the
    // executable's own folder and nowhere else, loaded by this path alone.
    static QString httpModulePath();
    static void setHttpModulePathForTesting(const QString &path);

    // Starts fetching the URL, ending any transfer still running. `finished`
    // is called once, when the transfer has ended, unless it is cancelled.
    void openUrl(const QString &url, Finished finished);

    // Ends the current request without a call of its `finished`, and closes
    // every connection still open.
    void cancel();

private:
    std::unique_ptr<HttpGet> m_get;  // made with the first transfer
    Finished m_failing;              // a transfer that cannot start, to be told so
    int m_deadlineMs = kDeadlineMs;
    qint64 m_maxBodyBytes = kMaxBodyBytes;
};

}  // namespace net

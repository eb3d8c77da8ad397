#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform {

// The Internet transfer control: a synchronous HTTP GET that returns the
// whole body. The caller waits inside a local event loop that leaves user
// input queued, so windows keep painting while clicks wait for the end.
class InternetTransfer : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        Ok,
        HostNotFound,
        ConnectionRefused,
        ConnectionFailed,  // reset, closed early, or any other network fault
        TimedOut,
        HttpError,         // a status other than 2xx
        Truncated,         // fewer bytes than Content-Length announced
        TooLarge,          // more than maxBodyBytes
    };

    struct Result {
        Outcome outcome = Outcome::ConnectionFailed;
        int httpStatus = 0;
        QByteArray body;  // only for Outcome::Ok
    };

    explicit InternetTransfer(QObject *parent = nullptr);
    ~InternetTransfer() override;

    // The component's request time-out, taken as a deadline for the whole
    // transfer (Qt's own transfer time-out only counts silence).
    static constexpr int kDeadlineMs = 60000;
    static constexpr qint64 kMaxBodyBytes = 1024 * 1024;

    void setDeadlineMs(int milliseconds) { m_deadlineMs = milliseconds; }

    // Fetches the URL and returns when the transfer has ended.
    Result openUrl(const QString &url);

    bool stillExecuting() const { return m_reply != nullptr; }
    // Ends the current request and closes every connection still open.
    void cancel();

private:
    QNetworkAccessManager *m_network;
    QNetworkReply *m_reply = nullptr;
    int m_deadlineMs = kDeadlineMs;
};

}  // namespace platform

// The HTTP GET of the transfer control over QtNetwork, built as the module
// kesmira-http: QtNetwork and what it pulls in (Kerberos, proxy lookup) load
// with the first transfer, not with every start of the program.

#include "net/httpget.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace net {

namespace {

using Outcome = InternetTransfer::Outcome;
using Result = InternetTransfer::Result;
using Finished = InternetTransfer::Finished;

// What Qt keeps of the body before we take it: small, so that a server
// sending faster than we read fills a bounded buffer, not our memory.
constexpr qint64 kReadBufferBytes = 64 * 1024;
// A chain longer than this is a loop in practice.
constexpr int kMaxRedirects = 10;

// Qt reports an HTTP error status as a reply error; the answer itself is
// complete then, unlike with a network fault (codes below 100).
bool isNetworkFault(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
}

class QnamHttpGet final : public QObject, public HttpGet {
public:
    QnamHttpGet()
    {
        // A check must see the server's file as it is now.
        m_network.setCache(nullptr);
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { stop(Outcome::TimedOut); });
    }

    ~QnamHttpGet() override { cancel(); }

    void get(const QString &url, int deadlineMs, qint64 maxBodyBytes, Finished finished) override
    {
        cancel();
        m_maxBodyBytes = maxBodyBytes;
        m_body.clear();
        m_stoppedFor = Outcome::Ok;
        m_finished = std::move(finished);

        QNetworkRequest request{QUrl(url)};
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(kMaxRedirects);
        // A compressed body is inflated as it comes and held to the body's
        // cap like any other: Qt's own check of the ratio ends such a reply
        // only in part, and it then waits out the deadline.
        request.setDecompressedSafetyCheckThreshold(-1);
        m_reply = m_network.get(request);
        m_reply->setReadBufferSize(kReadBufferBytes);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &QnamHttpGet::checkHeaders);
        connect(m_reply, &QNetworkReply::readyRead, this, &QnamHttpGet::readArrived);
        connect(m_reply, &QNetworkReply::finished, this, &QnamHttpGet::finish);
        m_deadline.start(deadlineMs);
    }


    void cancel() override
    {
        m_deadline.stop();
        m_finished = nullptr;
        if (QNetworkReply *reply = std::exchange(m_reply, nullptr)) {
            // Aborting emits finished at once; nobody is waiting for it now.
            disconnect(reply, nullptr, this, nullptr);
            reply->abort();
            reply->deleteLater();
        }
        // No connection is kept open for a later check.
        m_network.clearConnectionCache();
    }

private:
    void checkHeaders()
    {
        // Qt joins repeated headers with ", " and trusts the first length; two
        // different lengths leave the end of the body in doubt.
        const QList<QByteArray> lengths = m_reply->rawHeader("Content-Length").split(',');
        for (const QByteArray &length : lengths) {
            if (length.trimmed() != lengths.first().trimmed()) {
                stop(Outcome::ConflictingLength);
                return;
            }
        }
        bool known = false;
        const qint64 announced = lengths.first().trimmed().toLongLong(&known);
        if (known && announced > m_maxBodyBytes)
            stop(Outcome::TooLarge);
    }

    void readArrived()
    {
        // Taken as it arrives and counted, so the cap holds however fast the
        // server sends.
        m_body += m_reply->readAll();
        if (m_body.size() > m_maxBodyBytes)
            stop(Outcome::TooLarge);
    }

    void stop(Outcome outcome)
    {
        m_stoppedFor = outcome;
        finish();
    }

    void finish()
    {
        m_deadline.stop();
        QNetworkReply *reply = m_reply;
        disconnect(reply, nullptr, this, nullptr);
        if (!reply->isFinished())
            reply->abort();
        const Result result = resultOfFinishedReply();
        m_reply = nullptr;
        m_body.clear();
        reply->deleteLater();
        m_network.clearConnectionCache();
        // Last: the caller may start another transfer or delete this one.
        if (Finished finished = std::exchange(m_finished, nullptr))
            finished(result);
    }

    Result resultOfFinishedReply() const
    {
        Result result;
        result.httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.contentType = m_reply->rawHeader("Content-Type");
        if (m_stoppedFor != Outcome::Ok) {
            result.outcome = m_stoppedFor;
            return result;
        }
        const QByteArray body = m_body + (m_reply->isOpen() ? m_reply->readAll() : QByteArray());
        const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
        const QNetworkReply::NetworkError error = m_reply->error();
        if (body.size() > m_maxBodyBytes) {
            result.outcome = Outcome::TooLarge;
        } else if (error == QNetworkReply::HostNotFoundError) {
            result.outcome = Outcome::HostNotFound;
        } else if (error == QNetworkReply::ConnectionRefusedError) {
            result.outcome = Outcome::ConnectionRefused;
        } else if (error == QNetworkReply::TooManyRedirectsError) {
            result.outcome = Outcome::RedirectLoop;
        } else if (error == QNetworkReply::InsecureRedirectError) {
            result.outcome = Outcome::InsecureRedirect;
        } else if (announced.isValid() && announced.toLongLong() != body.size()) {
            // Closed before the announced length arrived.
            result.outcome = Outcome::Truncated;
        } else if (isNetworkFault(error) || result.httpStatus == 0) {
            result.outcome = Outcome::ConnectionFailed;
        } else {
            result.outcome = Outcome::Ok;
            result.body = body;
        }
        return result;
    }

    QNetworkAccessManager m_network;
    QNetworkReply *m_reply = nullptr;
    Finished m_finished;
    QTimer m_deadline;
    QByteArray m_body;
    qint64 m_maxBodyBytes = InternetTransfer::kMaxBodyBytes;
    // Set when we ended the transfer ourselves, and why.
    Outcome m_stoppedFor = Outcome::Ok;
};

}  // namespace

// The module's one object, which Qt's plugin loader makes.
class QnamHttpGetFactory : public QObject, public HttpGetFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KESMIRA_HTTP_GET_FACTORY_IID)
    Q_INTERFACES(net::HttpGetFactory)

public:
    HttpGet *newHttpGet() override { return new QnamHttpGet; }
};

}  // namespace net

#include "httpget_qnam.moc"


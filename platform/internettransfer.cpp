#include "platform/internettransfer.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace platform {

InternetTransfer::InternetTransfer(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    // A check must see the server's file as it is now.
    m_network->setCache(nullptr);
}

InternetTransfer::~InternetTransfer()
{
    cancel();
}

InternetTransfer::Result InternetTransfer::openUrl(const QString &url)
{
    cancel();
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);

    Result result;
    bool timedOut = false;
    bool tooLarge = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > kMaxBodyBytes && !tooLarge) {
            tooLarge = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(m_deadlineMs);
    if (!m_reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();

    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (timedOut) {
        result.outcome = Outcome::TimedOut;
        return result;
    }
    if (tooLarge) {
        result.outcome = Outcome::TooLarge;
        return result;
    }
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (body.size() > kMaxBodyBytes) {
        result.outcome = Outcome::TooLarge;
    } else if (reply->error() == QNetworkReply::HostNotFoundError) {
        result.outcome = Outcome::HostNotFound;
    } else if (reply->error() == QNetworkReply::ConnectionRefusedError) {
        result.outcome = Outcome::ConnectionRefused;
    } else if (result.httpStatus != 0 && (result.httpStatus < 200 || result.httpStatus > 299)) {
        result.outcome = Outcome::HttpError;
    } else if (announced.isValid() && announced.toLongLong() != body.size()) {
        // Closed before the announced length arrived.
        result.outcome = Outcome::Truncated;
    } else if (reply->error() != QNetworkReply::NoError || result.httpStatus == 0) {
        result.outcome = Outcome::ConnectionFailed;
    } else {
        result.outcome = Outcome::Ok;
        result.body = body;
    }
    return result;
}

void InternetTransfer::cancel()
{
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
    // No connection is kept open for a later check.
    m_network->clearConnectionCache();
}

}  // namespace platform

#pragma once

#include "catalog/streamaddress.h"
#include "linkcheck/checktargets.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;
class QTcpSocket;

namespace linkcheck {

// Probes one stream address, asking no more than whether it would play:
// rtsp answers an OPTIONS request with RTSP/1.0 2xx; http and https answer a
// HEAD (or, failing that, a GET of its first byte) with 2xx or 3xx, asked
// through Qt's HTTP client (TLS verified as players do, at most five
// redirects, none to a less safe scheme); mms, mmst and
// pnm, and the other schemes carried over TCP, accept a connection on the
// stream's port, which leaves them unconfirmed. Schemes carried over UDP are
// not checked. Credentials in the address are never sent. Everything,
// fallback included, ends within the time-out. What the server answered is
// kept as it came (its first line, shortened): whoever prints it makes it
// printable.
class StreamProbe : public QObject {
    Q_OBJECT

public:
    // What an http or https request carries beside its address; empty:
    // the program's own User-Agent, no Referer.
    struct Headers {
        QString userAgent;
        QString referrer;
    };

    StreamProbe(const QString &address, int timeoutMs, QObject *parent = nullptr, Headers headers = {});

    // Starts the probe; finished() follows once, possibly before this returns.
    void start();

signals:
    void finished(const linkcheck::ProbeResult &result);

private:
    enum class Step { Options, Head, RangedGet, Connect };

    void attempt(Step step);
    void onConnected();
    void onReadyRead();
    void onClosedWithoutAnswer();
    void onSocketError();
    void onStatusLine(const QByteArray &line);
    void askHttp(Step step);
    // `last`: the reply has ended, and no redirect is still to be followed.
    void onHttpAnswer(bool last);
    void onHttpFailure();
    void finish(Outcome outcome, const QString &detail = {});
    QByteArray request() const;

    QString m_text;
    Headers m_headers;
    catalog::StreamAddress m_address;
    int m_timeoutMs;
    QTimer m_timer;
    QTcpSocket *m_socket = nullptr;
    QNetworkAccessManager *m_network = nullptr;  // made with the first http request
    QNetworkReply *m_reply = nullptr;
    Step m_step = Step::Connect;
    QByteArray m_received;
    bool m_connected = false;
    bool m_confirmed = false;
    bool m_done = false;
};

}  // namespace linkcheck

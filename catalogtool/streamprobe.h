#pragma once

#include "catalog/streamaddress.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace catalogtool {

enum class Outcome {
    Reachable,
    Refused,
    TimedOut,
    NameNotFound,
    NoRoute,
    Error,  // the protocol's own answer or another fault, told in the detail
};

struct ProbeResult {
    Outcome outcome = Outcome::Error;
    QString detail;  // what was answered or went wrong; never holds a password
    // Whether a connection was made. A failure before it (refused, timed
    // out, no such name) holds for every address on the same host and port.
    bool connected = false;

    bool reachable() const { return outcome == Outcome::Reachable; }
    // "reachable", "refused", "timed out", "name not found", "no route to
    // host" or "error".
    QString word() const;
    // The word with the detail in parentheses; for an error the detail alone.
    QString text() const;
};

// Probes one stream address, asking no more than whether it would play:
// rtsp answers an OPTIONS request with RTSP/1.0 2xx; http answers a HEAD
// (or, failing that, a GET of its first byte) with 2xx or 3xx; mms, mmst and
// pnm accept a connection on the stream's port. Credentials in the address
// are never sent. Everything, fallback included, ends within the time-out.
class StreamProbe : public QObject {
    Q_OBJECT

public:
    StreamProbe(const QString &address, int timeoutMs, QObject *parent = nullptr);

    // Starts the probe; finished() follows once, possibly before this returns.
    void start();

signals:
    void finished(const catalogtool::ProbeResult &result);

private:
    enum class Step { Options, Head, RangedGet, Connect };

    void attempt(Step step);
    void onConnected();
    void onReadyRead();
    void onClosedWithoutAnswer();
    void onSocketError();
    void onStatusLine(const QByteArray &line);
    void finish(Outcome outcome, const QString &detail = {});
    QByteArray request() const;

    QString m_text;
    catalog::StreamAddress m_address;
    int m_timeoutMs;
    QTimer m_timer;
    QTcpSocket *m_socket = nullptr;
    Step m_step = Step::Connect;
    QByteArray m_received;
    bool m_connected = false;
    bool m_done = false;
};

}  // namespace catalogtool

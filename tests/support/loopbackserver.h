#pragma once

#include <QFile>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// Stream servers on loopback for the link check's tests; header only, as
// only tests that link QtNetwork use it.
namespace support {

// A loopback server that answers one request per connection the way its
// kind of server would, and keeps what it was sent.
class LoopbackServer : public QTcpServer {
public:
    // Silent accepts and never answers; Endless answers a first line that
    // never ends. The Https kinds answer over TLS with the certificate in
    // tests/data/tls/, which a client must be told to trust (tlsAuthority());
    // HttpsToHttp redirects to an http address, HttpRedirectLoop to itself.
    enum class Kind { RtspOk, RtspNotFound, RtspBareCr, HttpOk, HttpWithoutHead, HttpNotFound, Silent, Endless,
                      HttpsOk, HttpsNotFound, HttpsToHttp, HttpRedirectLoop };

    // The certificate the Https kinds answer with, for 127.0.0.1.
    static QSslCertificate tlsAuthority()
    {
        return QSslCertificate::fromPath(QStringLiteral(KESMIRA_SOURCE_DIR "/tests/data/tls/loopback.crt")).value(0);
    }

    // Connections open at once across every server that shares a tally.
    struct Tally {
        int open = 0;
        int mostOpenAtOnce = 0;
        QList<QPointer<QTcpSocket>> sockets;
    };

    explicit LoopbackServer(Kind kind, Tally *tally = nullptr) : m_kind(kind), m_tally(tally ? tally : &m_ownTally)
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
    }

    QStringList requests;   // each request's head, as received
    int open() const { return m_tally->open; }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (m_kind != Kind::HttpsOk && m_kind != Kind::HttpsNotFound && m_kind != Kind::HttpsToHttp) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        QFile key(QStringLiteral(KESMIRA_SOURCE_DIR "/tests/data/tls/loopback.key"));
        key.open(QIODevice::ReadOnly);
        socket->setLocalCertificate(tlsAuthority());
        socket->setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
        addPendingConnection(socket);
        socket->startServerEncryption();
    }

private:
    void serve(QTcpSocket *socket)
    {
        // A probe that has just given up may not have been noticed yet: read
        // every open connection's end first, so that only live ones count.
        for (const QPointer<QTcpSocket> &other : std::as_const(m_tally->sockets))
            if (other && other->state() == QAbstractSocket::ConnectedState)
                other->waitForReadyRead(0);
        m_tally->sockets.append(socket);
        m_tally->mostOpenAtOnce = qMax(m_tally->mostOpenAtOnce, ++m_tally->open);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --m_tally->open;
            socket->deleteLater();
        });
        // Lives as long as the connection below, whoever ends first.
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
            *received += socket->readAll();
            if (!received->contains("\r\n\r\n") || m_kind == Kind::Silent)
                return;
            requests << QString::fromUtf8(*received);
            socket->write(answer(*received));
            received->clear();
            if (m_kind != Kind::RtspOk && m_kind != Kind::RtspNotFound && m_kind != Kind::RtspBareCr)
                socket->disconnectFromHost();
        });
    }

    QByteArray answer(const QByteArray &request) const
    {
        switch (m_kind) {
        case Kind::RtspOk:
            return "RTSP/1.0 200 OK\r\nCSeq: 1\r\nPublic: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN\r\n\r\n";
        case Kind::RtspNotFound:
            return "RTSP/1.0 404 Not Found\r\nCSeq: 1\r\n\r\n";
        case Kind::RtspBareCr:
            return "RTSP/1.0 200 OK\rCSeq: 1\r\r";
        case Kind::HttpOk:
        case Kind::HttpsOk:
            return "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\n";
        case Kind::HttpRedirectLoop:
            return "HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n";
        case Kind::HttpsToHttp:
            return "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/a.rm\r\nContent-Length: 0\r\n\r\n";
        case Kind::HttpWithoutHead:
            if (request.startsWith("GET ") && request.contains("\r\nRange: bytes=0-0\r\n"))
                return "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-0/4\r\nContent-Length: 1\r\n\r\nx";
            return "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n";
        case Kind::HttpNotFound:
        case Kind::HttpsNotFound:
            return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        case Kind::Endless:
            return QByteArray(64 * 1024, 'x');
        case Kind::Silent:
            break;
        }
        return {};
    }

    Kind m_kind;
    Tally m_ownTally;
    Tally *m_tally;
};

}  // namespace support

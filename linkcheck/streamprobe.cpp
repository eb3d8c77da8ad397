/*
 * Finds out whether one stream address answers, and how it fails if not. start() parses the
 * address and picks the way by its scheme: an OPTIONS request on a plain socket for rtsp, Qt's
 * network access with a HEAD and if need be a GET for http and https, and a bare TCP connection
 * for other schemes that have a port. The handlers gather m_connected and m_confirmed on the way,
 * and finish() stops everything and emits finished() once with both.
 */
#include "linkcheck/streamprobe.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>

namespace linkcheck {
namespace {

// A status line longer than this is no status line.
constexpr qsizetype kMaxStatusLine = 4096;

// An IPv6 address holds colons, so it goes in brackets to tell it from the port: ::1 with port
// 8080 becomes [::1]:8080. Without a port above 0 the host stands alone.
QString hostForHeader(const catalog::StreamAddress &address)
{
    const QString host = address.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + address.host + QLatin1Char(']')
                                                                 : address.host;
    return address.port > 0 ? host + QLatin1Char(':') + QString::number(address.port) : host;
}

// The address as sent in a request: a URI, without the user part.
QByteArray requestUri(const catalog::StreamAddress &address)
{
    const QString path = address.path.isEmpty() ? QStringLiteral("/") : address.path;
    return catalog::uriForm(address.scheme + QLatin1String("://") + hostForHeader(address) + path).toLatin1();
}

QByteArray requestPath(const catalog::StreamAddress &address)
{
    const QByteArray uri = requestUri(address);
    return uri.mid(uri.indexOf('/', uri.indexOf("://") + 3));
}

// What the other side said, shortened to what a report line can hold.
QString answerText(const QByteArray &line)
{
    return QString::fromUtf8(line).trimmed().left(120);
}

// Schemes whose streams come over UDP: a TCP connection tells nothing.
bool carriedOverUdp(const QString &scheme)
{
    for (const char *udp : {"udp", "rtp", "srt", "mmsu"}) {
        if (scheme == QLatin1String(udp))
            return true;
    }
    return false;
}

// Where the first line ends: LF, CRLF, or a bare CR, which receivers are
// to accept as a line end too; -1 while it has not come.
qsizetype firstLineEnd(const QByteArray &received)
{
    const qsizetype lineFeed = received.indexOf('\n');
    const qsizetype carriageReturn = received.indexOf('\r');
    // For "RTSP/1.0 200 OK" with CRLF the CR at 15 comes before the LF at 16, so 15 is returned
    // and neither is part of the line.
    if (carriageReturn < 0 || (lineFeed >= 0 && lineFeed < carriageReturn))
        return lineFeed;
    return carriageReturn;
}

}  // namespace

StreamProbe::StreamProbe(const QString &address, int timeoutMs, QObject *parent, Headers headers)
    : QObject(parent), m_text(address), m_headers(std::move(headers)), m_timeoutMs(timeoutMs)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { finish(Outcome::TimedOut); });
}

void StreamProbe::start()
{
    const std::optional<catalog::StreamAddress> parsed = catalog::StreamAddress::parse(m_text);
    if (!parsed) {
        // Ends before the timer runs, and finished() is emitted inside start(): the receiver must
        // be connected by then.
        finish(Outcome::Error, QStringLiteral("not a stream address"));
        return;
    }
    m_address = *parsed;
    if (carriedOverUdp(m_address.scheme) || m_address.effectivePort() <= 0) {
        finish(Outcome::NotChecked, QStringLiteral("scheme %1 is not checked").arg(m_address.scheme));
        return;
    }
    // One timer for all steps: when a HEAD took 3000 of 5000 ms, the GET after it has 2000 left.
    m_timer.start(m_timeoutMs);
    if (m_address.scheme == QLatin1String("rtsp"))
        attempt(Step::Options);
    else if (m_address.scheme == QLatin1String("http") || m_address.scheme == QLatin1String("https"))
        askHttp(Step::Head);
    else
        attempt(Step::Connect);
}

void StreamProbe::attempt(Step step)
{
    // Set before connecting, as onConnected(), request() and onStatusLine() go by it.
    m_step = step;
    m_received.clear();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &StreamProbe::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &StreamProbe::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &StreamProbe::onSocketError);
    m_socket->connectToHost(m_address.host, quint16(m_address.effectivePort()));
}

QByteArray StreamProbe::request() const
{
    const QByteArray agent = "User-Agent: kesmira\r\n";
    switch (m_step) {
    case Step::Options:
        // OPTIONS asks what the server can do without setting up a stream. RTSP wants a CSeq in
        // each request, and the empty line ends it.
        return "OPTIONS " + requestUri(m_address) + " RTSP/1.0\r\nCSeq: 1\r\n" + agent + "\r\n";
    case Step::Head:
    case Step::RangedGet: {
        const QByteArray method = m_step == Step::Head ? "HEAD " : "GET ";
        const QByteArray range = m_step == Step::RangedGet ? "Range: bytes=0-0\r\n" : "";
        return method + requestPath(m_address) + " HTTP/1.1\r\nHost: " + hostForHeader(m_address).toUtf8() + "\r\n"
             + range + agent + "Connection: close\r\n\r\n";
    }
    case Step::Connect:
        break;
    }
    return {};
}

void StreamProbe::askHttp(Step step)
{
    m_step = step;
    // Deleted, not aborted: this may run in the reply's own signal, and
    // deleting it ends its connection all the same.
    if (m_reply) {
        // The handlers read m_reply, so a late signal of the old reply would be taken for one of
        // the new.
        m_reply->disconnect(this);
        m_reply->deleteLater();
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    // The address without its user part: credentials are never sent.
    QNetworkRequest request(QUrl::fromEncoded(requestUri(m_address)));
    // As the list says its server wants it, or as ourselves.
    request.setRawHeader("User-Agent", m_headers.userAgent.isEmpty() ? QByteArray("kesmira") : m_headers.userAgent.toUtf8());
    if (!m_headers.referrer.isEmpty())
        request.setRawHeader("Referer", m_headers.referrer.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Asks for the first byte alone. A server may ignore this and send everything, so the answer
    // is judged by its head.
    if (step == Step::RangedGet)
        request.setRawHeader("Range", "bytes=0-0");
    m_reply = step == Step::Head ? m_network->head(request) : m_network->get(request);
    // The answer's head is enough: a live stream's body never ends.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { onHttpAnswer(false); });
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        // A 404 comes with an error as well, but it is an answer: only a missing status or a
        // failed redirect goes to onHttpFailure().
        const QNetworkReply::NetworkError error = m_reply->error();
        const int code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A redirect's own status with an error: the redirect was refused.
        if (code <= 0 || (code >= 300 && code < 400 && error != QNetworkReply::NoError))
            onHttpFailure();
        else
            onHttpAnswer(true);
    });
}

// Comes when the head has arrived and again, with last set, when the reply has finished. The call
// that settles the matter also cuts off the old reply's signals, through finish() or askHttp().
void StreamProbe::onHttpAnswer(bool last)
{
    const int code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (code <= 0 || m_done)
        return;
    // A redirect is followed (or refused) before anything is said.
    if (!last && code >= 300 && code < 400 && m_reply->hasRawHeader("Location"))
        return;
    m_connected = true;
    // A 3xx that gets here has no Location or ended without an error, such as 304, and counts as
    // an answer.
    if (code >= 200 && code < 400) {
        m_confirmed = true;
        finish(Outcome::Reachable);
        return;
    }
    // A HEAD refused with 405 and a GET then answered with 206 make the address reachable. Only
    // the GET's refusal is reported, as "HTTP/1.1 404 Not Found", or "HTTP/2 404" where there is
    // no reason phrase.
    if (m_step == Step::Head) {
        askHttp(Step::RangedGet);  // some servers refuse HEAD but serve a GET
        return;
    }
    const QByteArray protocol = m_reply->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool() ? "HTTP/2" : "HTTP/1.1";
    const QByteArray reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    finish(Outcome::Error, answerText(protocol + ' ' + QByteArray::number(code) + (reason.isEmpty() ? "" : ' ' + reason)));
}

// m_connected is set only for errors that need a connection first. LinkCheck takes a refusal,
// time-out, unknown name or missing route without it as holding for the whole host and port.
void StreamProbe::onHttpFailure()
{
    switch (m_reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        finish(Outcome::Refused);
        break;
    case QNetworkReply::HostNotFoundError:
        finish(Outcome::NameNotFound);
        break;
    case QNetworkReply::TimeoutError:
        finish(Outcome::TimedOut);
        break;
    case QNetworkReply::RemoteHostClosedError:
        // Stays set through the GET, so that a time-out there is not laid on the host and port.
        m_connected = true;
        if (m_step == Step::Head)
            askHttp(Step::RangedGet);
        else
            finish(Outcome::Error, QStringLiteral("closed the connection without an answer"));
        break;
    case QNetworkReply::ProtocolFailure:
        m_connected = true;
        finish(Outcome::Error, QStringLiteral("answered no HTTP status line"));
        break;
    case QNetworkReply::SslHandshakeFailedError:
        m_connected = true;
        finish(Outcome::Error, QStringLiteral("TLS: ") + m_reply->errorString());
        break;
    case QNetworkReply::InsecureRedirectError:
        m_connected = true;
        finish(Outcome::Error, QStringLiteral("redirected to an address less safe (https to http)"));
        break;
    case QNetworkReply::TooManyRedirectsError:
        m_connected = true;
        finish(Outcome::Error, QStringLiteral("redirected more than 5 times"));
        break;
    default:
        // Qt tells no route apart from other failures only by its words.
        if (m_reply->errorString().contains(QLatin1String("unreachable"), Qt::CaseInsensitive))
            finish(Outcome::NoRoute);
        else
            finish(Outcome::Error, m_reply->errorString());
        break;
    }
}

void StreamProbe::onConnected()
{
    m_connected = true;
    if (m_step == Step::Connect) {
        // m_confirmed stays false, so the result reads "unconfirmed".
        finish(Outcome::Reachable, QStringLiteral("only the port was tried"));
        return;
    }
    m_socket->write(request());
}

void StreamProbe::onReadyRead()
{
    // The line may come in pieces, "RTSP/1.0 2" and then "00 OK", so bytes are gathered until its
    // end has come or 4096 are passed.
    m_received += m_socket->readAll();
    const qsizetype end = firstLineEnd(m_received);
    if (end >= 0)
        onStatusLine(m_received.left(end));
    else if (m_received.size() > kMaxStatusLine)
        finish(Outcome::Error, QStringLiteral("answered no status line"));
}

void StreamProbe::onStatusLine(const QByteArray &line)
{
    // simplified() joins runs of spaces, so the code is the second part: "RTSP/1.0 404 Not Found"
    // gives 404. An empty line still gives one empty part, so first() holds.
    const QList<QByteArray> parts = line.simplified().split(' ');
    const QByteArray protocol = m_step == Step::Options ? "RTSP/" : "HTTP/";
    bool numeric = false;
    const int code = parts.size() >= 2 ? parts.at(1).toInt(&numeric) : 0;
    if (!parts.first().startsWith(protocol) || !numeric) {
        finish(Outcome::Error, QStringLiteral("answered no %1 status line").arg(QLatin1String(protocol.chopped(1))));
        return;
    }
    // RTSP redirects are not followed: a 302 ends as an error with its line as the detail.
    const bool good = m_step == Step::Options ? code >= 200 && code < 300 : code >= 200 && code < 400;
    if (good) {
        m_confirmed = true;
        finish(Outcome::Reachable);
    }
    else if (m_step == Step::Head)
        attempt(Step::RangedGet);  // some servers refuse HEAD but serve a GET
    else
        finish(Outcome::Error, answerText(line));
}

void StreamProbe::onClosedWithoutAnswer()
{
    if (m_step == Step::Head)
        attempt(Step::RangedGet);
    else
        finish(Outcome::Error, QStringLiteral("closed the connection without an answer"));
}

void StreamProbe::onSocketError()
{
    // m_connected is left as it stands: a time-out before connecting tells of the host and port,
    // one after it only of this address.
    switch (m_socket->error()) {
    case QAbstractSocket::ConnectionRefusedError:
        finish(Outcome::Refused);
        break;
    case QAbstractSocket::HostNotFoundError:
        finish(Outcome::NameNotFound);
        break;
    case QAbstractSocket::NetworkError:
        finish(Outcome::NoRoute);
        break;
    case QAbstractSocket::SocketTimeoutError:
        finish(Outcome::TimedOut);
        break;
    case QAbstractSocket::RemoteHostClosedError:
        // What arrived with the close may still hold the status line.
        m_received += m_socket->readAll();
        if (const qsizetype end = firstLineEnd(m_received); end >= 0)
            onStatusLine(m_received.left(end));
        else
            onClosedWithoutAnswer();
        break;
    default:
        finish(Outcome::Error, m_socket->errorString());
        break;
    }
}

// Only the first call counts. m_done is set before anything is closed, and the handlers are cut
// off before abort(), which can emit signals of its own. The reply is deleted later because this
// may run inside one of its signals.
void StreamProbe::finish(Outcome outcome, const QString &detail)
{
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    emit finished({outcome, detail, m_connected, m_confirmed});
}

}  // namespace linkcheck

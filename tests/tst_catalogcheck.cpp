#include "catalog/catalog.h"
#include "catalog/reachable.h"
#include "linkcheck/linkcheck.h"
#include "platform/programfolder.h"
#include "tests/support/loopbackserver.h"

#include <QDir>
#include <QHostInfo>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using support::LoopbackServer;

// Probing targets against real servers on loopback: each state the check
// reports, what it sends, and how the program reports and exits.
class TestCatalogCheck : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    LoopbackServer m_rtsp{LoopbackServer::Kind::RtspOk};
    LoopbackServer m_rtspNotFound{LoopbackServer::Kind::RtspNotFound};
    LoopbackServer m_rtspBareCr{LoopbackServer::Kind::RtspBareCr};
    LoopbackServer m_http{LoopbackServer::Kind::HttpOk};
    LoopbackServer m_httpWithoutHead{LoopbackServer::Kind::HttpWithoutHead};
    LoopbackServer m_httpNotFound{LoopbackServer::Kind::HttpNotFound};
    LoopbackServer m_silent{LoopbackServer::Kind::Silent};
    LoopbackServer m_endless{LoopbackServer::Kind::Endless};
    LoopbackServer m_https{LoopbackServer::Kind::HttpsOk};
    LoopbackServer m_httpsNotFound{LoopbackServer::Kind::HttpsNotFound};
    LoopbackServer m_httpsToHttp{LoopbackServer::Kind::HttpsToHttp};
    LoopbackServer m_redirectLoop{LoopbackServer::Kind::HttpRedirectLoop};
    quint16 m_closedPort = 0;
    QSslConfiguration m_systemTls = QSslConfiguration::defaultConfiguration();

    // Ports fill in the placeholders of the tables below.
    QString withPorts(QString text) const
    {
        return text.replace(QLatin1String("%RTSP%"), QString::number(m_rtsp.serverPort()))
            .replace(QLatin1String("%RTSP404%"), QString::number(m_rtspNotFound.serverPort()))
            .replace(QLatin1String("%RTSPCR%"), QString::number(m_rtspBareCr.serverPort()))
            .replace(QLatin1String("%HTTP%"), QString::number(m_http.serverPort()))
            .replace(QLatin1String("%NOHEAD%"), QString::number(m_httpWithoutHead.serverPort()))
            .replace(QLatin1String("%HTTP404%"), QString::number(m_httpNotFound.serverPort()))
            .replace(QLatin1String("%SILENT%"), QString::number(m_silent.serverPort()))
            .replace(QLatin1String("%ENDLESS%"), QString::number(m_endless.serverPort()))
            .replace(QLatin1String("%HTTPS%"), QString::number(m_https.serverPort()))
            .replace(QLatin1String("%HTTPS404%"), QString::number(m_httpsNotFound.serverPort()))
            .replace(QLatin1String("%HTTPSTOHTTP%"), QString::number(m_httpsToHttp.serverPort()))
            .replace(QLatin1String("%LOOP%"), QString::number(m_redirectLoop.serverPort()))
            .replace(QLatin1String("%CLOSED%"), QString::number(m_closedPort));
    }

    void writeFile(const QString &name, const QByteArray &content) const
    {
        QFile file(QDir(m_dir.path()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A catalog of one category menu whose entries open the given targets
    // (a target starting with "/re_/" is a playlist), checked as the
    // program checks the built-in one.
    std::vector<linkcheck::CheckResult> checkCatalog(const QStringList &targets, int jobs, int timeoutMs) const
    {
        QJsonArray children;
        for (int i = 0; i < targets.size(); ++i) {
            const bool playlist = targets[i].startsWith(QLatin1String("/re_/"));
            children.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("movi%1").arg(101 + i)},
                                        {QStringLiteral("caption"), QStringLiteral("《片%1》").arg(i)},
                                        {playlist ? QStringLiteral("playlist") : QStringLiteral("stream"), withPorts(targets[i])}});
        }
        const QJsonObject menu{{QStringLiteral("name"), QStringLiteral("huayumovie")},
                               {QStringLiteral("caption"), QStringLiteral("华语影视")},
                               {QStringLiteral("children"), children}};
        const QJsonObject carrier{{QStringLiteral("name"), QStringLiteral("Form1")}, {QStringLiteral("menus"), QJsonArray{menu}}};
        QString error;
        const catalog::Catalog fixture = catalog::Catalog::fromJson(
            QJsonDocument(QJsonObject{{QStringLiteral("carriers"), QJsonArray{carrier}}}).toJson(), &error);
        if (!error.isEmpty())
            qWarning() << error;
        linkcheck::LinkCheck check(linkcheck::catalogTargets(catalog::reachableEntries(fixture)), jobs, timeoutMs);
        return linkcheck::runLinkCheck(check);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const QTcpServer *server : {static_cast<QTcpServer *>(&m_rtsp), static_cast<QTcpServer *>(&m_http),
                                         static_cast<QTcpServer *>(&m_silent)})
            QVERIFY(server->isListening());
        // A port that was just listening and is closed now refuses.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        m_closedPort = closed.serverPort();
        closed.close();

        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("re_")));
        writeFile(QStringLiteral("re_/good.asx"), withPorts(QStringLiteral(
            "<ASX version=\"3.0\"><Entry><Ref href=\"rtsp://127.0.0.1:%RTSP%/live/good\" /></Entry></ASX>")).toUtf8());
        writeFile(QStringLiteral("re_/deadref.asx"), withPorts(QStringLiteral(
            "<ASX version=\"3.0\"><ENTRY><REF HREF=\"rtsp://127.0.0.1:%RTSP%/live/other\" /></ENTRY>"
            "<ENTRY><REF HREF=\"mms://127.0.0.1:%CLOSED%/live\" /></ENTRY></ASX>")).toUtf8());
        writeFile(QStringLiteral("re_/broken.asx"), "<ASX version=\"3.0\"><ENTRY><REF HREF=\"mms://x\"></ENTRY>");
        writeFile(QStringLiteral("re_/notasx.asx"), "<html><body>moved</body></html>");
        // As playlists in the wild write query strings: a bare '&'.
        writeFile(QStringLiteral("re_/ampersand.asx"), withPorts(QStringLiteral(
            "<ASX version=\"3.0\"><ENTRY><REF HREF=\"rtsp://127.0.0.1:%RTSP%/live?id=1&bw=300&amp;x=&#49;\"/></ENTRY></ASX>")).toUtf8());
        writeFile(QStringLiteral("re_/notxml.asx"), "<ASX version=\"3.0\"><ENTRY><REF HREF=\"rtsp://a?b=1&c\"></ASX>");
        writeFile(QStringLiteral("re_/nested.asx"), "<ASX>" + QByteArray(100000, 'x').replace("x", "<a>") + "</ASX>");
        QVERIFY(::mkfifo(QFile::encodeName(QDir(m_dir.path()).filePath(QStringLiteral("re_/fifo.asx"))).constData(), 0600) == 0);
        QFile large(QDir(m_dir.path()).filePath(QStringLiteral("re_/large.asx")));
        QVERIFY(large.open(QIODevice::WriteOnly) && large.write("<ASX>") == 5 && large.resize(400 << 20));
        large.close();
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("re_/folder.asx")));
        platform::setProgramFolderForTesting(m_dir.path());
    }

    void cleanupTestCase() { platform::setProgramFolderForTesting(QString()); }

    void states_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("detail");  // a prefix; empty: none
        QTest::newRow("rtsp OPTIONS 200") << "rtsp://127.0.0.1:%RTSP%/电影/a.rm" << "reachable" << "";
        QTest::newRow("rtsp 404") << "rtsp://127.0.0.1:%RTSP404%/a.rm" << "error" << "RTSP/1.0 404 Not Found";
        QTest::newRow("http HEAD 200") << "http://127.0.0.1:%HTTP%/a.rm" << "reachable" << "";
        QTest::newRow("http ranged GET after HEAD refused") << "http://127.0.0.1:%NOHEAD%/a.rm" << "reachable" << "";
        QTest::newRow("http 404") << "http://127.0.0.1:%HTTP404%/a.rm" << "error" << "HTTP/1.1 404 Not Found";
        QTest::newRow("mms port listening") << "mms://127.0.0.1:%RTSP%/live" << "unconfirmed" << "only the port was tried";
        QTest::newRow("pnm port closed") << "pnm://127.0.0.1:%CLOSED%/a.rm" << "refused" << "";
        QTest::newRow("rtsp server silent") << "rtsp://127.0.0.1:%SILENT%/a.rm" << "timed out" << "";
        QTest::newRow("https HEAD 200") << "https://127.0.0.1:%HTTPS%/live/a.m3u8" << "reachable" << "";
        QTest::newRow("https 404") << "https://127.0.0.1:%HTTPS404%/live/a.m3u8" << "error" << "HTTP/1.1 404 Not Found";
        QTest::newRow("https redirected to http") << "https://127.0.0.1:%HTTPSTOHTTP%/a.m3u8" << "error" << "redirected to an address less safe";
        QTest::newRow("http redirected without end") << "http://127.0.0.1:%LOOP%/a.rm" << "error" << "redirected more than 5 times";
        QTest::newRow("http first line without end") << "http://127.0.0.1:%ENDLESS%/a.rm" << "error" << "closed the connection without an answer";
        QTest::newRow("udp: not asked") << "udp://@127.0.0.1:%RTSP%" << "not checked" << "scheme udp is not checked";
        QTest::newRow("name not found") << "rtsp://kesmira-check.invalid/a.rm" << "name not found" << "";
        QTest::newRow("playlist, REF reachable") << "/re_/good.asx" << "reachable" << "";
        QTest::newRow("playlist, one REF refused") << "/re_/deadref.asx" << "refused" << "REF mms://127.0.0.1:";
        QTest::newRow("playlist missing") << "/re_/none.asx" << "error" << "no playlist file";
        QTest::newRow("playlist not well formed") << "/re_/broken.asx" << "error" << "not an ASX playlist: line 1";
        QTest::newRow("playlist of another kind") << "/re_/notasx.asx" << "error" << "not an ASX playlist: the root element is <html>";
        QTest::newRow("playlist with a bare '&'") << "/re_/ampersand.asx" << "reachable" << "";
        QTest::newRow("playlist not XML, '&' aside") << "/re_/notxml.asx" << "error" << "not an ASX playlist: line 1";
        QTest::newRow("playlist nested 100,000 deep") << "/re_/nested.asx" << "error"
                                                      << "not an ASX playlist: line 1: elements nested more than";
        QTest::newRow("playlist a FIFO") << "/re_/fifo.asx" << "error" << "playlist not read: not a regular file";
        QTest::newRow("playlist of 400 MB") << "/re_/large.asx" << "error" << "playlist not read: too large";
        QTest::newRow("playlist a folder") << "/re_/folder.asx" << "error" << "playlist not read: a folder";
        QTest::newRow("rtsp lines ending in a bare CR") << "rtsp://127.0.0.1:%RTSPCR%/a.rm" << "reachable" << "";
    }
    void states()
    {
        QFETCH(QString, target);
        QFETCH(QString, word);
        QFETCH(QString, detail);
        if (target.contains(QLatin1String(".invalid")) && QHostInfo::fromName(QStringLiteral("kesmira-check.invalid")).error() != QHostInfo::HostNotFound)
            QSKIP("the resolver gives no answer for unknown names here");
        // The loopback servers' certificate trusted as an authority of the
        // system's would be.
        QSslConfiguration tls = m_systemTls;
        tls.addCaCertificate(LoopbackServer::tlsAuthority());
        QSslConfiguration::setDefaultConfiguration(tls);
        auto untrust = qScopeGuard([this] { QSslConfiguration::setDefaultConfiguration(m_systemTls); });
        const auto results = checkCatalog({target}, 8, 1000);
        QCOMPARE(results.size(), size_t(1));
        QCOMPARE(results[0].result.word(), word);
        QVERIFY2(detail.isEmpty() ? results[0].result.detail.isEmpty() : results[0].result.detail.startsWith(withPorts(detail)),
                 qPrintable(results[0].result.detail));
        QCOMPARE(results[0].target.entries, QStringList{QStringLiteral("movi101")});
    }

    // A server whose certificate no authority of the system's vouches for
    // is not taken for the stream, as players do not take it.
    void untrustedCertificate()
    {
        const auto results = checkCatalog({QStringLiteral("https://127.0.0.1:%HTTPS%/live/a.m3u8")}, 8, 1000);
        QCOMPARE(results.size(), size_t(1));
        QCOMPARE(results[0].result.word(), QStringLiteral("error"));
        QVERIFY2(results[0].result.detail.startsWith(QLatin1String("TLS: ")), qPrintable(results[0].result.detail));
    }

    // What an http address carries besides its place is not sent: no
    // credentials, and the path as a player asks for it.
    void httpSendsNoCredentials()
    {
        m_http.requests.clear();
        const auto results = checkCatalog({QStringLiteral("http://member:secret@127.0.0.1:%HTTP%/vip/a.rm")}, 8, 2000);
        QCOMPARE(results.size(), size_t(1));
        QCOMPARE(results[0].result.word(), QStringLiteral("reachable"));
        QCOMPARE(m_http.requests.size(), 1);
        QVERIFY2(m_http.requests.first().startsWith(QLatin1String("HEAD /vip/a.rm HTTP/1.1\r\n")), qPrintable(m_http.requests.first()));
        QVERIFY2(!m_http.requests.first().contains(QLatin1String("Authorization"), Qt::CaseInsensitive), qPrintable(m_http.requests.first()));
        QVERIFY(!m_http.requests.first().contains(QLatin1String("secret")));
    }

    // The User-Agent and Referer a list's stream wants go with its request;
    // without them, the program's own User-Agent and no Referer.
    void headersTheListAsksFor()
    {
        const QString address = withPorts(QStringLiteral("http://127.0.0.1:%HTTP%/live/a.m3u8"));
        for (const bool asked : {true, false}) {
            m_http.requests.clear();
            linkcheck::CheckTarget target{address, {}, {}};
            if (asked) {
                target.userAgent = QStringLiteral("Mozilla/5.0 (Kodi) 电视");
                target.referrer = QStringLiteral("http://ref.example/tv/");
            }
            linkcheck::LinkCheck check({target}, 8, 2000);
            const std::vector<linkcheck::CheckResult> results = linkcheck::runLinkCheck(check);
            QCOMPARE(results.size(), size_t(1));
            QCOMPARE(results[0].result.word(), QStringLiteral("reachable"));
            QCOMPARE(m_http.requests.size(), 1);
            const QString sent = m_http.requests.first();
            QVERIFY2(sent.contains(asked ? QStringLiteral("\r\nUser-Agent: Mozilla/5.0 (Kodi) 电视\r\n")
                                         : QStringLiteral("\r\nUser-Agent: kesmira\r\n")),
                     qPrintable(sent));
            QCOMPARE(sent.contains(QStringLiteral("\r\nReferer: http://ref.example/tv/\r\n")), asked);
        }
    }

    // A REF with a bare '&' is probed as players would open it.
    void ampersandKeptInTheAddress()
    {
        m_rtsp.requests.clear();
        checkCatalog({QStringLiteral("/re_/ampersand.asx")}, 8, 2000);
        QCOMPARE(m_rtsp.requests.size(), 1);
        QVERIFY2(m_rtsp.requests[0].startsWith(withPorts(QStringLiteral("OPTIONS rtsp://127.0.0.1:%RTSP%/live?id=1&bw=300&x=1 "))),
                 qPrintable(m_rtsp.requests[0]));
    }

    // Nothing from a target list or a playlist can start a report line of
    // its own, reorder it or reach the terminal as a control sequence.
    void textReportCannotBeForged()
    {
        writeFile(QStringLiteral("re_/forged.asx"), withPorts(QStringLiteral(
            "<ASX><ENTRY><REF HREF=\"rtsp://127.0.0.1:%CLOSED%/x&#10;reachable        rtsp://forged.example/ok\"/></ENTRY></ASX>")).toUtf8());
        const QString list = withPorts(QStringLiteral(
            "rtsp://127.0.0.1:%CLOSED%/a\x1b[2J.rm\n"
            "rtsp://127.0.0.1:%CLOSED%/b\u202e.rm\n"
            "rtsp://127.0.0.1:%CLOSED%/c\u009b31m.rm\n"
            "rtsp://127.0.0.1:%CLOSED%/d\rreachable        rtsp://forged.example/ok\n"))
            + QDir(m_dir.path()).filePath(QStringLiteral("re_/forged.asx")) + QLatin1Char('\n');
        writeFile(QStringLiteral("forged.txt"), list.toUtf8());
        QProcess program;
        program.start(QStringLiteral(KESMIRA_CATALOG_TOOL),
                      {QStringLiteral("check"), QStringLiteral("--timeout"), QStringLiteral("2"), QStringLiteral("--targets"),
                       QDir(m_dir.path()).filePath(QStringLiteral("forged.txt"))});
        QTRY_VERIFY_WITH_TIMEOUT(program.state() == QProcess::NotRunning, 60000);
        QCOMPARE(program.exitCode(), 1);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        for (const QChar c : out)
            QVERIFY2(c == QLatin1Char('\n') || c.isPrint(), qPrintable(QString::number(c.unicode(), 16)));
        const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5 + 2);
        for (const QString &line : lines.mid(1, 5))
            QVERIFY2(line.startsWith(QLatin1String("refused ")), qPrintable(line));
    }

    // The only thing sent is the probe: an OPTIONS request for the address
    // as a URI, without the user part; a HEAD before the ranged GET.
    void whatIsSent()
    {
        m_rtsp.requests.clear();
        m_httpWithoutHead.requests.clear();
        checkCatalog({QStringLiteral("rtsp://kesm:mv2005@127.0.0.1:%RTSP%/电影/a [1].rm"),
                      QStringLiteral("http://u:pw@127.0.0.1:%NOHEAD%/a.rm")}, 8, 2000);
        QCOMPARE(m_rtsp.requests.size(), 1);
        QVERIFY2(m_rtsp.requests[0].startsWith(withPorts(QStringLiteral(
                     "OPTIONS rtsp://127.0.0.1:%RTSP%/%E7%94%B5%E5%BD%B1/a%20%5B1%5D.rm RTSP/1.0\r\nCSeq: 1\r\n"))),
                 qPrintable(m_rtsp.requests[0]));
        QCOMPARE(m_httpWithoutHead.requests.size(), 2);
        QVERIFY(m_httpWithoutHead.requests[0].startsWith(QLatin1String("HEAD /a.rm HTTP/1.1\r\n")));
        QVERIFY(m_httpWithoutHead.requests[1].startsWith(QLatin1String("GET /a.rm HTTP/1.1\r\n")));
        for (const QString &request : m_rtsp.requests + m_httpWithoutHead.requests) {
            QVERIFY(!request.contains(QLatin1String("mv2005")));
            QVERIFY(!request.contains(QLatin1String("Authorization")));
        }
    }

    // An address shared by two entries and a playlist's REF is probed once.
    void eachAddressOnce()
    {
        m_rtsp.requests.clear();
        const auto results = checkCatalog({QStringLiteral("rtsp://127.0.0.1:%RTSP%/live/good"),
                                           QStringLiteral("rtsp://127.0.0.1:%RTSP%/live/good"), QStringLiteral("/re_/good.asx")},
                                          8, 2000);
        QCOMPARE(results.size(), size_t(2));
        QCOMPARE(results[0].target.entries, (QStringList{QStringLiteral("movi101"), QStringLiteral("movi102")}));
        QCOMPARE(m_rtsp.requests.size(), 1);
    }

    // A target list: one target a line, in the order first given, each once
    // however often it comes; a path is the line's bytes.
    void targetList()
    {
        const QByteArray gbkPath = "/tmp/" + QByteArray::fromHex("bddacabf") + "/re_/c1.asx";
        const auto targets = linkcheck::targetsFromList("# comment\r\n\nrtsp://h.example/b.rm\r\n  " + gbkPath
                                                          + "\nrtsp://h.example/a.rm\nrtsp://h.example/b.rm\n" + gbkPath + '\n');
        QCOMPARE(targets.size(), size_t(3));
        QCOMPARE(targets[0].address, QStringLiteral("rtsp://h.example/b.rm"));
        QVERIFY(!targets[0].playlist());
        QCOMPARE(targets[1].file, gbkPath);
        QVERIFY(targets[1].playlist());
        QCOMPARE(targets[2].address, QStringLiteral("rtsp://h.example/a.rm"));
    }

    // No more probes at once than --jobs, and each one ends at its time-out.
    void boundedJobs()
    {
        // Five silent servers, so that no probe stands in for another's.
        LoopbackServer::Tally tally;
        std::vector<std::unique_ptr<LoopbackServer>> servers;
        QStringList targets;
        for (int i = 0; i < 5; ++i) {
            servers.push_back(std::make_unique<LoopbackServer>(LoopbackServer::Kind::Silent, &tally));
            targets << QStringLiteral("rtsp://127.0.0.1:%1/%2.rm").arg(servers.back()->serverPort()).arg(i);
        }
        const auto results = checkCatalog(targets, 2, 300);
        QCOMPARE(results.size(), size_t(5));
        for (const linkcheck::CheckResult &result : results)
            QCOMPARE(result.result.word(), QStringLiteral("timed out"));
        QCOMPARE(tally.mostOpenAtOnce, 2);
        QTRY_COMPARE(tally.open, 0);
    }

    void exitStatus_data()
    {
        QTest::addColumn<QString>("targets");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("statuses");  // dead first
        QTest::newRow("all reachable") << "# loopback\nrtsp://127.0.0.1:%RTSP%/a.rm\n\nhttp://127.0.0.1:%HTTP%/b.rm\n"
                                       << 0 << QStringList{QStringLiteral("reachable"), QStringLiteral("reachable")};
        QTest::newRow("one refused") << "rtsp://127.0.0.1:%RTSP%/a.rm\nrtsp://u:secret@127.0.0.1:%CLOSED%/c.rm\n"
                                     << 1 << QStringList{QStringLiteral("refused"), QStringLiteral("reachable")};
        QTest::newRow("nothing to check") << "\n# none\n" << 0 << QStringList{};
    }
    // The program with --targets: 0 when all is reachable, 1 when anything
    // is dead; JSON lists dead targets first and never a password.
    void exitStatus()
    {
        QFETCH(QString, targets);
        QFETCH(int, exitCode);
        QFETCH(QStringList, statuses);
        writeFile(QStringLiteral("targets.txt"), withPorts(targets).toUtf8());
        QProcess program;
        program.start(QStringLiteral(KESMIRA_CATALOG_TOOL),
                      {QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("--timeout"), QStringLiteral("2"),
                       QStringLiteral("--targets"), QDir(m_dir.path()).filePath(QStringLiteral("targets.txt"))});
        // The servers live in this process: keep serving while it runs.
        QTRY_VERIFY_WITH_TIMEOUT(program.state() == QProcess::NotRunning, 60000);
        const QByteArray out = program.readAllStandardOutput();
        const QByteArray err = program.readAllStandardError();
        QCOMPARE(program.exitCode(), exitCode);
        QVERIFY(!out.contains("secret") && !err.contains("secret"));
        const QJsonObject report = QJsonDocument::fromJson(out).object();
        QVERIFY(report[QLatin1String("limitSeconds")].toDouble() > 0);
        QStringList got;
        for (const QJsonValue &target : report[QLatin1String("targets")].toArray())
            got << target[QLatin1String("status")].toString();
        QCOMPARE(got, statuses);
    }
};

QTEST_GUILESS_MAIN(TestCatalogCheck)
#include "tst_catalogcheck.moc"

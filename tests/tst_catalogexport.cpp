#include "catalog/catalog.h"
#include "catalog/reachable.h"
#include "catalogtool/playlistexport.h"
#include "playlists/m3uplaylist.h"
#include "playlists/xspfplaylist.h"
#include "platform/programfolder.h"
#include "tests/support/process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include <unistd.h>

// Playlists for other players: the exact M3U, XSPF checked against the
// format's schema, and both read back by VLC's own playlist parser.
class TestCatalogExport : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_programFolder;  // spaces and Chinese, so file URIs must be encoded
    catalog::Catalog m_catalog;

    // Fixtures are written with single quotes to stay readable.
    static QByteArray json(const char *text) { return QByteArray(text).replace('\'', '"'); }

    std::vector<playlists::WrittenItem> items(bool showPasswords = false) const
    {
        return catalogtool::playlistItems(catalog::reachableEntries(m_catalog), showPasswords);
    }

    QString writeFile(const QString &name, const QByteArray &content) const
    {
        const QString path = QDir(m_dir.path()).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return {};
        file.setPermissions(file.permissions() | QFile::ReadOther);
        return path;
    }

    using Run = support::ProcessRun;  // both channels in out
    static Run run(const QString &program, const QStringList &arguments)
    {
        return support::runProcess(program, arguments, {.mergeChannels = true});
    }

    static Run xmllint(const QString &path)
    {
        return run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                               QStringLiteral(KESMIRA_SOURCE_DIR "/tests/data/xspf-1.xsd"), path});
    }

    struct Track {
        QString location;
        QString title;
        QString album;
    };
    static QList<Track> xspfTracks(const QByteArray &xml)
    {
        QList<Track> tracks;
        QXmlStreamReader reader(xml);
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = reader.name();
            if (name == QLatin1String("track"))
                tracks.append(Track{});
            else if (tracks.isEmpty())
                continue;
            else if (name == QLatin1String("location"))
                tracks.last().location = reader.readElementText();
            else if (name == QLatin1String("title"))
                tracks.last().title = reader.readElementText();
            else if (name == QLatin1String("album"))
                tracks.last().album = reader.readElementText();
        }
        return tracks;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // VLC runs as another user below; it must be able to read the files.
        QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ReadOther | QFile::ExeOther);
        m_programFolder = QDir(m_dir.path()).filePath(QStringLiteral("节目 folder"));
        QVERIFY(QDir().mkpath(m_programFolder + QStringLiteral("/re_")));
        for (const QString &folder : {m_programFolder, m_programFolder + QStringLiteral("/re_")})
            QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadOther | QFile::ExeOther);
        QVERIFY(!writeFile(QStringLiteral("节目 folder/re_/m2.asx"),
                           "<ASX version=\"3.0\"><ENTRY><REF HREF=\"rtsp://127.0.0.1:1/m2.rm\" /></ENTRY></ASX>\n")
                     .isEmpty());
        platform::setProgramFolderForTesting(m_programFolder);

        QString error;
        m_catalog = catalog::Catalog::fromJson(json("{'carriers':[{'name':'Form1','menus':["
            "{'name':'huayumovie','caption':'华语影视','children':["
              "{'name':'movi122','caption':'《功夫》','stream':'mms://127.0.0.1:1/own.wmv','children':["
                "{'name':'movi122a','caption':'地址一','stream':'rtsp://127.0.0.1:1/电影/功夫 [上].rmvb'},"
                "{'name':'movi122b','caption':'地址二','hidden':true,'stream':'rtsp://127.0.0.1:1/hidden.rm'}]},"
              "{'name':'movi124','caption':'《千机变2\\\"花都\\\"》','stream':'rtsp://kesm:mv2005@127.0.0.1:1/vip/a%20b.rm'},"
              "{'name':'movi127','caption':'暂时无更多'}]},"
            "{'name':'tvmovie','caption':'电视台','children':["
              "{'name':'oumei001','caption':'《良太的夏天》','playlist':'/re_/m2.asx'}]},"
            "{'name':'helpmovie','caption':'帮助','children':[{'name':'about','caption':'关于','help':true}]}]}]}"),
                                               &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void cleanupTestCase() { platform::setProgramFolderForTesting(QString()); }

    // One item per reachable entry that opens something, titled by its menu
    // path and grouped by the category button's caption.
    void m3u()
    {
        const QString expected = QStringLiteral(
            "#EXTM3U\n"
            "#EXTINF:-1 group-title=\"华语影视\",华语影视 › 《功夫》 › 地址一\n"
            "rtsp://127.0.0.1:1/电影/功夫 [上].rmvb\n"
            "#EXTINF:-1 group-title=\"华语影视\",华语影视 › 《千机变2\"花都\"》\n"
            "rtsp://kesm:***@127.0.0.1:1/vip/a%20b.rm\n"
            "#EXTINF:-1 group-title=\"免费观看\",免费观看 › 《良太的夏天》\n")
            + m_programFolder + QStringLiteral("/re_/m2.asx\n");
        QCOMPARE(QString::fromUtf8(playlists::writeM3u(items())), expected);
    }

    void xspfTracksReadBack_data()
    {
        QTest::addColumn<bool>("showPasswords");
        QTest::addColumn<QString>("secondTarget");
        QTest::newRow("masked") << false << "rtsp://kesm:***@127.0.0.1:1/vip/a b.rm";
        QTest::newRow("shown") << true << "rtsp://kesm:mv2005@127.0.0.1:1/vip/a b.rm";
    }
    // Locations are URIs in visible ASCII that decode to the target; the
    // menu path and category come back as written.
    void xspfTracksReadBack()
    {
        QFETCH(bool, showPasswords);
        QFETCH(QString, secondTarget);
        const QList<Track> tracks = xspfTracks(playlists::writeXspf(items(showPasswords)));
        QCOMPARE(tracks.size(), 3);
        const QStringList decoded{QStringLiteral("rtsp://127.0.0.1:1/电影/功夫 [上].rmvb"), secondTarget,
                                  QStringLiteral("file://") + m_programFolder + QStringLiteral("/re_/m2.asx")};
        const QStringList titles{QStringLiteral("华语影视 › 《功夫》 › 地址一"), QStringLiteral("华语影视 › 《千机变2\"花都\"》"),
                                 QStringLiteral("免费观看 › 《良太的夏天》")};
        for (int i = 0; i < tracks.size(); ++i) {
            QVERIFY2(QRegularExpression(QStringLiteral("^[!-~]+$")).match(tracks[i].location).hasMatch(),
                     qPrintable(tracks[i].location));
            QCOMPARE(QUrl::fromPercentEncoding(tracks[i].location.toUtf8()), decoded[i]);
            QCOMPARE(tracks[i].title, titles[i]);
            QCOMPARE(tracks[i].album, titles[i].section(QStringLiteral(" › "), 0, 0));
        }
        QVERIFY(!tracks[0].location.contains(QLatin1Char('[')));
    }

    void schema_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("valid");
        QTest::newRow("exported") << QByteArray() << true;
        // The schema itself catches what an export must never do.
        QTest::newRow("raw Chinese in a location")
            << QByteArray("<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><trackList><track>"
                          "<location>rtsp://127.0.0.1/电影.rm</location></track></trackList></playlist>")
            << false;
        QTest::newRow("no trackList") << QByteArray("<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"/>") << false;
    }
    void schema()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, valid);
        const QString path = writeFile(QStringLiteral("schema.xspf"), xml.isEmpty() ? playlists::writeXspf(items()) : xml);
        const Run check = xmllint(path);
        QVERIFY2(check.exitCode >= 0, "xmllint did not run (libxml2-utils)");
        QVERIFY2((check.exitCode == 0) == valid, check.out.constData());
    }

    void vlcReads_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("m3u") << "kesmira.m3u";
        QTest::newRow("xspf") << "kesmira.xspf";
    }
    // VLC's playlist parser turns every item into an input of its own; its
    // debug log names each one ("`URI' gives access"). Every target is on a
    // closed loopback port or is a playlist leading there, so playback ends
    // at once.
    void vlcReads()
    {
        QFETCH(QString, file);
        const QString cvlc = QStandardPaths::findExecutable(QStringLiteral("cvlc"));
        QVERIFY2(!cvlc.isEmpty(), "cvlc is not installed (vlc-bin, vlc-plugin-base)");
        const QByteArray playlist = file.endsWith(QLatin1String(".m3u")) ? playlists::writeM3u(items()) : playlists::writeXspf(items());
        const QString path = writeFile(file, playlist);

        QStringList arguments{QStringLiteral("-vv"), QStringLiteral("--intf"), QStringLiteral("dummy"),
                              QStringLiteral("--vout"), QStringLiteral("dummy"), QStringLiteral("--aout"), QStringLiteral("dummy"),
                              QStringLiteral("--no-one-instance"), QStringLiteral("--play-and-exit"), path};
        QString program = cvlc;
        // VLC refuses to run as root; an unprivileged user reads the files.
        if (::geteuid() == 0) {
            arguments = QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                                    QStringLiteral("env"), QStringLiteral("HOME=") + m_dir.path(), cvlc} + arguments;
            program = QStringLiteral("runuser");
        }
        const Run vlc = run(program, arguments);
        QSet<QString> opened;
        static const QRegularExpression access(QStringLiteral("`([^']*)' gives access"));
        for (const QRegularExpressionMatch &match : access.globalMatch(QString::fromUtf8(vlc.out)))
            opened.insert(QUrl::fromPercentEncoding(match.captured(1).toUtf8()));
        for (const QString &expected : {QStringLiteral("rtsp://127.0.0.1:1/电影/功夫 [上].rmvb"),
                                        QStringLiteral("rtsp://kesm:***@127.0.0.1:1/vip/a b.rm"),
                                        QStringLiteral("file://") + m_programFolder + QStringLiteral("/re_/m2.asx")}) {
            QVERIFY2(opened.contains(expected), qPrintable(expected + QStringLiteral(" not opened; VLC opened: ")
                                                          + QStringList(opened.values()).join(QLatin1String(", "))));
        }
    }

    // The built-in catalog through the program: one item per reachable
    // entry with a target, and an XSPF the schema accepts.
    void builtInExport()
    {
        const QString m3uPath = QDir(m_dir.path()).filePath(QStringLiteral("built-in.m3u"));
        const QString xspfPath = QDir(m_dir.path()).filePath(QStringLiteral("built-in.xspf"));
        for (const auto &[format, path] : {std::pair{QStringLiteral("m3u"), m3uPath}, std::pair{QStringLiteral("xspf"), xspfPath}}) {
            const Run exported = run(QStringLiteral(KESMIRA_CATALOG_TOOL),
                                     {QStringLiteral("export"), QStringLiteral("--format"), format, QStringLiteral("-o"), path});
            QVERIFY2(exported.exitCode == 0, exported.out.constData());
        }
        QFile m3u(m3uPath);
        QVERIFY(m3u.open(QIODevice::ReadOnly));
        QCOMPARE(m3u.readAll().count("\n#EXTINF:-1 group-title="), 225);
        QFile xspf(xspfPath);
        QVERIFY(xspf.open(QIODevice::ReadOnly));
        QCOMPARE(xspfTracks(xspf.readAll()).size(), 225);
        const Run check = xmllint(xspfPath);
        QVERIFY2(check.exitCode == 0, check.out.constData());
    }
};

QTEST_GUILESS_MAIN(TestCatalogExport)
#include "tst_catalogexport.moc"

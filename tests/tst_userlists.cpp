#include "catalog/reachable.h"
#include "catalog/entryaction.h"
#include "catalogtool/playlistexport.h"
#include "playlists/m3uplaylist.h"
#include "playlists/xspfplaylist.h"
#include "catalogtool/problemwords.h"
#include "favourites/habits.h"
#include "search/searchindex.h"
#include "settings/usersettings.h"
#include "userlists/listexport.h"
#include "userlists/listimport.h"
#include "userlists/listsmenu.h"
#include "userlists/listwords.h"
#include "userlists/liststore.h"
#include "userlists/pinyin.h"
#include "userlists/userlists.h"
#include "tests/support/kept.h"
#include "tests/support/loopbackserver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/inotify.h>
#include <unistd.h>

namespace {
// A number as the kept lists write it.
QByteArray bigEndian(quint32 value)
{
    const quint32 big = qToBigEndian(value);
    return QByteArray(reinterpret_cast<const char *>(&big), sizeof big);
}
}  // namespace

using userlists::UserLists;

// The user's own lists: what an import keeps and skips, what it refuses,
// how a list is kept on disk and set aside when damaged, lists fetched from
// a loopback server and refreshed, and their entries found as the catalog's.
class TestUserLists : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Made anew for each test, as a start of the program reads the folder.
    std::unique_ptr<support::Kept> m_kept;
    QStringList m_told;
    QProcess m_server;
    QString m_planPath;
    QString m_base;  // "http://127.0.0.1:PORT"

    // "group|caption|action|target", one entry a line; action s, f, or c
    // for a channel, its sources' targets then separated by blanks.
    static QStringList entriesOf(const userlists::UserList &list)
    {
        QStringList entries;
        const auto add = [&entries](const QString &group, const catalog::Entry &entry) {
            const char *action = entry.action == catalog::ActionKind::Stream      ? "s"
                                 : entry.action == catalog::ActionKind::LocalFile ? "f"
                                 : entry.action == catalog::ActionKind::Sources   ? "c"
                                                                                  : "?";
            QStringList targets{entry.target};
            if (entry.action == catalog::ActionKind::Sources) {
                targets.clear();
                for (const catalog::Entry &source : entry.children)
                    targets << source.target;
            }
            entries << QStringLiteral("%1|%2|%3|%4").arg(group, entry.caption, QLatin1String(action), targets.join(u' '));
        };
        for (const catalog::Entry &child : list.root.children) {
            if (!userlists::isGroup(child))
                add({}, child);
            else
                for (const catalog::Entry &entry : child.children)
                    add(child.caption, entry);
        }
        return entries;
    }

    void plan(int status, const QByteArray &body, const QByteArray &type = "audio/x-mpegurl", qint64 gzipInflatingTo = 0)
    {
        QFile file(m_planPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QJsonObject plan{{"status", status},
                         {"body_hex", QString::fromLatin1(body.toHex())},
                         {"content_type", QString::fromLatin1(type)}};
        if (gzipInflatingTo > 0)
            plan.insert("gzip_inflating_to", gzipInflatingTo);
        file.write(QJsonDocument(plan).toJson());
    }

    // Why an import or a refresh failed, in the catalog tool's words; empty
    // when it did not.
    template<typename Result>
    static QString errorOf(const Result &result)
    {
        return result.error ? catalogtool::problemText(*result.error, result.skipped) : QString();
    }

    static QStringList skippedOf(const userlists::ImportResult &result)
    {
        QStringList skipped;
        for (const userlists::ListProblem &problem : result.skipped)
            skipped << catalogtool::problemText(problem);
        return skipped;
    }

    userlists::Report importNow(const QString &location, const QString &name = {})
    {
        std::optional<userlists::Report> report;
        m_kept->lists.importFrom(location, name, [&report](userlists::Report done) { report = done; });
        if (!QTest::qWaitFor([&report] { return report.has_value(); }, 20000))
            return {name, userlists::ListProblem{userlists::ListProblem::Kind::TransferFailed}, 0, {}};
        return *report;
    }

    std::vector<userlists::Report> refreshNow(const QString &name = {})
    {
        std::optional<std::vector<userlists::Report>> reports;
        m_kept->lists.refresh(name, [&reports](std::vector<userlists::Report> done) { reports = done; });
        if (!QTest::qWaitFor([&reports] { return reports.has_value(); }, 20000))
            return {};
        return *reports;
    }

    std::shared_ptr<const userlists::UserList> listNamed(const QString &name)
    {
        for (const auto &list : *m_kept->lists.lists()) {
            if (list->name == name)
                return list;
        }
        return nullptr;
    }

    // As the program starts again: the lists and habits read anew, what
    // was changed written first.
    void restart()
    {
        m_kept.reset();
        m_kept = std::make_unique<support::Kept>();
        connect(&m_kept->directory, &catalog::Directory::problem, this,
                [this](const catalog::Problem &problem) { m_told.append(problem.path); });
    }

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_home.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(content);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));

        m_planPath = m_home.filePath(QStringLiteral("plan.json"));
        plan(200, "#EXTM3U\n");
        m_server.start(QStringLiteral("python3"),
                       {QStringLiteral(KESMIRA_SOURCE_DIR "/tests/support/updateserver.py"), m_planPath});
        QVERIFY(m_server.waitForStarted());
        QVERIFY(m_server.waitForReadyRead(10000));
        m_base = QStringLiteral("http://127.0.0.1:%1").arg(m_server.readLine().trimmed().toInt());
    }

    void cleanupTestCase()
    {
        m_server.closeWriteChannel();
        if (!m_server.waitForFinished(3000))
            m_server.kill();
    }

    void init()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
        QDir(m_home.filePath(QStringLiteral("data"))).removeRecursively();
        restart();
        m_told.clear();
    }

    void keepsWhatAPlayerOpens_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("fromAddress");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("skipped");
        QTest::newRow("from a file: streams verbatim, media beside the list, nothing else")
            << QByteArray("#EXTM3U\n"
                          "#EXTINF:-1 group-title=\"电视\",台 1\nrtsp://user:secret@tv.example/一台?a=1&b=2\n"
                          "#EXTINF:-1,Film\nfilms/film.mp4\n"
                          "#EXTINF:-1,Up\n../shared/a b.mkv\n"
                          "#EXTINF:-1,Encoded\nfile:///media/a%20b.mp3\n"
                          "#EXTINF:-1,Nested list\n/media/more.m3u\n"
                          "#EXTINF:-1,Secrets\n/etc/passwd\n"
                          "#EXTINF:-1,Starter\nfile:///usr/share/applications/evil.desktop\n"
                          "#EXTINF:-1,Script\njavascript:alert(1)\n"
                          "#EXTINF:-1,Option\n--help\n"
                          "#EXTINF:-1,Windows\nC:\\Films\\a.mp4\n"
                          "#EXTINF:-1,Control\nhttp://tv.example/\x01x\n"
                          "#EXTINF:-1,Empty scheme\nudp://\n")
            << false
            << QStringList{"电视|台 1|s|rtsp://user:secret@tv.example/一台?a=1&b=2", "|Film|f|HOME/lists/films/film.mp4",
                           "|Up|f|HOME/shared/a b.mkv", "|Encoded|f|/media/a b.mp3", "|Nested list|f|/media/more.m3u"}
            << QStringList{"line 13: 'passwd' is not a media or playlist file",
                           "line 15: 'evil.desktop' is not a media or playlist file",
                           "line 17: 'javascript:' is not a stream a player opens",
                           "line 19: an address starting with '-' is refused", "line 21: a Windows path",
                           "line 23: an address holding a control character is refused",
                           "line 25: 'udp:' without an address after '//'"};
        QTest::newRow("from an address: network streams only, relative ones under it")
            << QByteArray("#EXTM3U\n#EXTINF:-1,Rel\nlive/1.ts\n#EXTINF:-1,Root\n/abs/2.ts\n"
                          "#EXTINF:-1,Udp\nudp://@239.0.0.1:1234\n#EXTINF:-1,Mms\nmmsh://a.example/x\n"
                          "#EXTINF:-1,Local\nfile:///home/user/film.mp4\n#EXTINF:-1,Smb\nsmb://nas/film.mp4\n"
                          "#EXTINF:-1,Bad host\n//a host/x.ts\n")
            << true
            << QStringList{"|Rel|s|http://h.example/lists/live/1.ts", "|Root|s|http://h.example/abs/2.ts",
                           "|Udp|s|udp://@239.0.0.1:1234", "|Mms|s|mmsh://a.example/x"}
            << QStringList{"line 11: a list from an address may not name files on this computer",
                           "line 13: 'smb:' is not a stream a player opens", "line 15: '//a host/x.ts' does not name a stream"};
        QTest::newRow("untitled entries show their file or address, a password masked; else tvg-name")
            << QByteArray("#EXTM3U\nhttp://a.example/x\nrtsp://me:secret@a.example/y\n#EXTINF:-1 tvg-name=\"Named\",\n"
                          "http://a.example/z\n")
            << false
            << QStringList{"|http://a.example/x|s|http://a.example/x", "|rtsp://me:***@a.example/y|s|rtsp://me:secret@a.example/y",
                           "|Named|s|http://a.example/z"}
            << QStringList();
        QTest::newRow("one title of a group is one channel of its sources; the same row again is one")
            << QByteArray("#EXTM3U\n"
                          "#EXTINF:-1 group-title=\"央视\",CCTV-1\nhttp://a.example/1.m3u8\n"
                          "#EXTINF:-1 group-title=\"卫视\",CCTV-1\nhttp://c.example/1.m3u8\n"
                          "#EXTINF:-1 group-title=\"央视\",CCTV-1\nhttp://b.example/1.m3u8\n"
                          "#EXTINF:-1 group-title=\"央视\",CCTV-1\nhttp://a.example/1.m3u8\n"
                          "#EXTINF:-1 group-title=\"央视\",CCTV-1\nsmb://nas/1.ts\n"
                          "#EXTINF:-1 group-title=\"央视\",CCTV-2\nhttp://a.example/2.m3u8\n"
                          "#EXTINF:-1 group-title=\"央视\",CCTV-2\nhttp://a.example/2.m3u8\n"
                          "#EXTINF:-1,湖南卫视\nhttp://a.example/hn\n#EXTINF:-1,湖南卫视\nhttp://b.example/hn\n")
            << true
            << QStringList{"央视|CCTV-1|c|http://a.example/1.m3u8 http://b.example/1.m3u8", "央视|CCTV-2|s|http://a.example/2.m3u8",
                           "卫视|CCTV-1|s|http://c.example/1.m3u8", "|湖南卫视|c|http://a.example/hn http://b.example/hn"}
            << QStringList{"line 11: 'smb:' is not a stream a player opens"};
        // Windows' "Unicode": UTF-16, little-endian with its mark, or
        // big-endian without one; XML saying so.
        const auto utf16 = [](const QString &text, bool bigEndian, bool mark) {
            QByteArray bytes = mark ? QByteArray(bigEndian ? "\xFE\xFF" : "\xFF\xFE") : QByteArray();
            for (const QChar c : text) {
                const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
                bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
            }
            return bytes;
        };
        const QString m3u16 = QStringLiteral("#EXTM3U\n#EXTINF:-1 group-title=\"央视\",CCTV-1 综合\nhttp://a.example/1\n");
        QTest::newRow("UTF-16 with its mark") << utf16(m3u16, false, true) << true
                                              << QStringList{"央视|CCTV-1 综合|s|http://a.example/1"} << QStringList();
        QTest::newRow("UTF-16 big-endian without a mark") << utf16(m3u16, true, false) << true
                                                          << QStringList{"央视|CCTV-1 综合|s|http://a.example/1"} << QStringList();
        QTest::newRow("XSPF declared UTF-16")
            << utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<playlist version=\"1\" "
                                    "xmlns=\"http://xspf.org/ns/0/\"><trackList><track><location>http://a.example/x</location>"
                                    "<title>新闻</title></track></trackList></playlist>\n"), false, true)
            << true << QStringList{"|新闻|s|http://a.example/x"} << QStringList();
        QTest::newRow("titles keep no character that moves other text")
            << QByteArray("#EXTM3U\n#EXTINF:-1 group-title=\"\xE2\x80\xAE\xE6\x96\xB0\xE9\x97\xBB\",rlo \xE2\x80\xAEgnp.exe\n"
                          "http://a.example/r\n#EXTINF:-1,a\tb\xE2\x81\xA6" "c\xE2\x81\xA9\nhttp://a.example/t\n")
            << true << QStringList{"新闻|rlo gnp.exe|s|http://a.example/r", "|a bc|s|http://a.example/t"} << QStringList();
        QTest::newRow("an ASX entry's references are its sources; a reference to a list is an entry")
            << QByteArray("<ASX version=\"3.0\"><ENTRY><TITLE>A</TITLE><REF href=\"http://a.example/a1\"/>"
                          "<REF href=\"mms://a.example/a2\"/></ENTRY>\n<ENTRY><REF href=\"http://a.example/u1\"/>"
                          "<REF href=\"smb://nas/u\"/><REF href=\"http://a.example/u2\"/></ENTRY>\n"
                          "<ENTRYREF href=\"http://a.example/more.asx\"/><ENTRY><TITLE>One</TITLE>"
                          "<REF href=\"http://a.example/one\"/></ENTRY></ASX>\n")
            << true
            << QStringList{"|A|c|http://a.example/a1 mms://a.example/a2", "|http://a.example/u1|c|http://a.example/u1 http://a.example/u2",
                           "|http://a.example/more.asx|s|http://a.example/more.asx", "|One|s|http://a.example/one"}
            << QStringList{"line 2: 'smb:' is not a stream a player opens"};
    }
    void keepsWhatAPlayerOpens()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, fromAddress);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, skipped);
        const userlists::ListSource source{fromAddress ? QStringLiteral("http://h.example/lists/tv.m3u")
                                                       : m_home.filePath(QStringLiteral("lists/tv.m3u")),
                                           fromAddress};
        const userlists::ImportResult result = userlists::importPlaylist(content, source, QStringLiteral("tv"));
        QVERIFY2(result.ok(), qPrintable(errorOf(result)));
        entries.replaceInStrings(QStringLiteral("HOME"), QDir::cleanPath(m_home.path()));
        QCOMPARE(entriesOf(result.list), entries);
        QCOMPARE(skippedOf(result), skipped);
    }

    void refusesWhatIsNoPlaylist_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << QByteArray() << QByteArray() << "it is empty";
        QTest::newRow("blank") << QByteArray(" \r\n\t\n") << QByteArray() << "it is empty";
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << QByteArray()
                                << "it is a binary file, not a playlist";
        QTest::newRow("a web page") << QByteArray("\n<!DOCTYPE html>\n<html><body>Log in</body></html>")
                                    << QByteArray() << "it is a web page (HTML), not a playlist";
        QTest::newRow("a web page by its type") << QByteArray("http://a.example/x\n")
                                                << QByteArray("text/html; charset=utf-8")
                                                << "it is a web page (HTML), not a playlist";
        // Panel servers serve lists so: the content tells.
        QTest::newRow("a list served as a web page") << QByteArray("\xEF\xBB\xBF#EXTM3U\nhttp://a.example/x\n")
                                                     << QByteArray("text/html; charset=utf-8") << "";
        QTest::newRow("over the size") << QByteArray("#EXTM3U\n") + QByteArray(userlists::kMaxPlaylistBytes, '#')
                                       << QByteArray() << "it is too large (more than 32 MiB)";
        QTest::newRow("no format") << QByteArray("Dear diary,\n") << QByteArray()
                                   << "it is not a playlist (M3U, XSPF, PLS or ASX)";
        QTest::newRow("no entry") << QByteArray("#EXTM3U\n#EXTINF:-1,A\n") << QByteArray() << "it holds no entries";
        QTest::newRow("no entry usable")
            << QByteArray("#EXTM3U\nftp://a.example/x\n") << QByteArray()
            << "none of its 1 entries can be opened (line 2: 'ftp:' is not a stream a player opens)";
        QTest::newRow("broken XML") << QByteArray("<playlist><trackList>") << QByteArray()
                                    << "it is not a usable playlist: line 1: Premature end of document.";
    }
    void refusesWhatIsNoPlaylist()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, error);
        const userlists::ListSource source{QStringLiteral("http://h.example/get"), true, contentType};
        QCOMPARE(errorOf(userlists::importPlaylist(content, source, QStringLiteral("tv"))), error);
    }

    // The options a stream wants are kept with its entry, on disk too; the
    // address is the bare one everywhere (opened, copied, shown); an export
    // writes them as players read them.
    void streamOptionsKept()
    {
        const QString path = writeFile(QStringLiteral("files/kodi.m3u"),
                                       "#EXTM3U\n#EXTINF:-1 group-title=\"卫视\",湖南卫视\n"
                                       "http://h.example/hunan/index.m3u8|User-Agent=Mozilla%2F5.0&Referer=http://r.example/\n");
        QVERIFY(importNow(path).ok());
        restart();
        const auto list = listNamed(QStringLiteral("kodi"));
        QVERIFY(list);
        const catalog::Entry &entry = list->root.children.front().children.front();
        QCOMPARE(entry.target, QStringLiteral("http://h.example/hunan/index.m3u8"));
        QCOMPARE(entry.details[catalog::Detail::UserAgent].toString(), QStringLiteral("Mozilla/5.0"));
        QCOMPARE(entry.details[catalog::Detail::Referrer].toString(), QStringLiteral("http://r.example/"));
        QCOMPARE(catalog::handedOverTarget(entry), entry.target);

        std::shared_ptr<const userlists::Lists> kept;
        std::vector<catalog::ReachableEntry> listed;
        for (const catalog::ReachableEntry &reachable : m_kept->lists.reachableEntries(&kept)) {
            if (reachable.entry == &entry)
                listed.push_back(reachable);
        }
        QCOMPARE(listed.size(), size_t(1));
        const QByteArray exported = playlists::writeM3u(catalogtool::playlistItems(listed, false));
        QVERIFY2(exported.contains("#EXTVLCOPT:http-user-agent=Mozilla/5.0\n#EXTVLCOPT:http-referrer=http://r.example/\n"
                                   "http://h.example/hunan/index.m3u8\n"),
                 exported.constData());
    }

    // A list imported or removed by another program (the catalog tool)
    // while this one runs shows here, read anew off the window's thread.
    void followsWhatAnotherProgramDoes()
    {
        QVERIFY(m_kept->lists.lists()->empty());  // looked at once
        support::Kept other;
        std::optional<userlists::Report> report;
        other.lists.importFrom(writeFile(QStringLiteral("elsewhere.m3u"), "http://a.example/e\n"), {},
                               [&report](userlists::Report done) { report = done; });
        QTRY_VERIFY_WITH_TIMEOUT(report.has_value(), 20000);
        QVERIFY(report->ok());
        QSignalSpy changed(&m_kept->lists, &UserLists::changed);
        QTRY_VERIFY_WITH_TIMEOUT(listNamed(QStringLiteral("elsewhere")), 10000);
        QCOMPARE(changed.size(), 1);
        QVERIFY(m_kept->directory.find(listNamed(QStringLiteral("elsewhere"))->root.children.front().name));
        QVERIFY(!other.lists.remove(QStringLiteral("elsewhere")));
        QTRY_VERIFY_WITH_TIMEOUT(!listNamed(QStringLiteral("elsewhere")), 10000);
    }

    // Bounds a user meets: an address no player could be handed, and a
    // list past the most entries kept, each told.
    void boundsAtImport()
    {
        QByteArray content = "#EXTM3U\n#EXTINF:-1,Long\nhttp://a.example/" + QByteArray(9000, 'x') + "\n";
        for (qsizetype i = 0; i < userlists::kMaxEntries + 2; ++i)
            content += "http://a.example/" + QByteArray::number(i) + '\n';
        const userlists::ImportResult result = userlists::importPlaylist(
            content, {QStringLiteral("http://h.example/big.m3u"), true}, QStringLiteral("big"));
        QVERIFY2(result.ok(), qPrintable(errorOf(result)));
        QCOMPARE(result.list.entryCount(), userlists::kMaxEntries);
        QCOMPARE(skippedOf(result), (QStringList{"line 3: an address longer than 8192 bytes is refused",
                                                 QStringLiteral("line %1: a list holds at most 200000 entries; the 2 from here on were left out")
                                                     .arg(userlists::kMaxEntries + 4)}));
    }

    // What a list says of its streams and where its guide is are kept with
    // it, on disk too, in no more room than the list itself takes.
    void detailsKeptWithinTheirSize()
    {
        QByteArray content = "#EXTM3U x-tvg-url=\"http://g.example/e.xml.gz,http://g.example/f.xml\" url-tvg='http://g.example/e.xml.gz'\n"
                             "#EXTINF:-1 tvg-id=\"CCTV1.cn\" tvg-name='CCTV1 综合' tvg-logo=https://l.example/CCTV1.png "
                             "catchup=\"append\" catchup-source=\"?playseek=${(b)yyyyMMddHHmmss}\" catchup-days=7 "
                             "group-title=\"央视\",CCTV-1 综合\nhttp://[2409:8087::1]:80/cctv1/index.m3u8\n"
                             "#EXTINF:-1 radio=\"true\" tvg-logo=\"\" group-title=\"广播\",中国之声\nhttp://r.example/zgzs.aac\n";
        // As large lists are written: most entries with an id, a name and a logo.
        for (int i = 0; i < 300; ++i) {
            const QByteArray n = QByteArray::number(i);
            content += "#EXTINF:-1 tvg-id=\"ch" + n + "\" tvg-name=\"频道" + n + "\" tvg-logo=\"https://l.example/" + n
                       + ".png\" group-title=\"地方\",频道" + n + " 高清\nhttp://[2409:8087:7000:20::4]:80/ch" + n
                       + "/index.m3u8\n";
        }
        const QString path = writeFile(QStringLiteral("files/iptv.m3u"), content);
        QVERIFY(importNow(path).ok());
        restart();
        const auto list = listNamed(QStringLiteral("iptv"));
        QVERIFY(list);
        QCOMPARE(list->guideAddresses, (QStringList{"http://g.example/e.xml.gz", "http://g.example/f.xml"}));
        using catalog::Detail;
        const catalog::StreamDetails &cctv = list->root.children.at(0).children.at(0).details;
        const QHash<Detail, QString> expected{{Detail::GuideId, "CCTV1.cn"},
                                              {Detail::GuideName, "CCTV1 综合"},
                                              {Detail::Logo, "https://l.example/CCTV1.png"},
                                              {Detail::Catchup, "append"},
                                              {Detail::CatchupSource, "?playseek=${(b)yyyyMMddHHmmss}"},
                                              {Detail::CatchupDays, "7"}};
        for (int d = 0; d < catalog::kDetailCount; ++d)
            QCOMPARE(cctv[Detail(d)].toString(), expected.value(Detail(d)));
        const catalog::StreamDetails &radio = list->root.children.at(1).children.at(0).details;
        QCOMPARE(radio[Detail::Radio].toString(), QStringLiteral("true"));
        QVERIFY(radio[Detail::Logo].isEmpty());
        QCOMPARE(list->root.children.at(2).children.at(299).details[Detail::GuideId].toString(), QStringLiteral("ch299"));

        const qint64 kept = QFileInfo(userlists::store::pathOf(QStringLiteral("iptv"))).size();
        QVERIFY2(kept <= content.size() * 12 / 10, qPrintable(QStringLiteral("%1 bytes kept of %2").arg(kept).arg(content.size())));
    }

    // A list exported as it is comes back the same: its groups, titles,
    // channels, addresses and what its streams want, in M3U and XSPF alike.
    void exportedAsItIs()
    {
        const QByteArray content = "#EXTM3U x-tvg-url=\"http://g.example/e.xml\"\n"
                                   "#EXTINF:-1 tvg-id=\"c1\" tvg-logo=\"http://l.example/1.png\" group-title=\"央视\",CCTV-1 综合\n"
                                   "http://h.example/cctv1.m3u8\n"
                                   "#EXTINF:-1 tvg-id=\"c1\" group-title=\"央视\",CCTV-1 综合\nhttp://h2.example/cctv1.m3u8\n"
                                   "#EXTINF:-1 group-title=\"央视\",CCTV-4K \"超高清\"\nhttp://h.example/4k.m3u8|User-Agent=A%2F1\n"
                                   "#EXTINF:-1 group-title=\"卫视\",湖南卫视\n#EXTVLCOPT:http-referrer=http://r.example/\n"
                                   "https://h.example/hunan.m3u8?a=1&b=2\n"
                                   "#EXTINF:-1,无分组台\nrtsp://h.example/live\n";
        const userlists::ListSource source{QStringLiteral("http://h.example/tv.m3u"), true};
        const userlists::ImportResult original = userlists::importPlaylist(content, source, QStringLiteral("tv"));
        QVERIFY(original.ok());
        for (const bool xspf : {false, true}) {
            const auto items = userlists::exportedItems(original.list, false);
            const QByteArray exported = xspf ? playlists::writeXspf(items) : playlists::writeM3u(items, original.list.guideAddresses);
            const userlists::ImportResult back = userlists::importPlaylist(
                exported, {xspf ? QStringLiteral("http://h.example/tv.xspf") : QStringLiteral("http://h.example/tv.m3u"), true},
                QStringLiteral("tv"));
            QVERIFY2(back.ok(), exported.constData());
            QCOMPARE(entriesOf(back.list), entriesOf(original.list));
            const catalog::Entry &channel = back.list.root.children.front().children.front();
            QCOMPARE(channel.children.size(), size_t(2));
            QCOMPARE(channel.children.front().details[catalog::Detail::Logo].toString(), QStringLiteral("http://l.example/1.png"));
            if (xspf)
                continue;  // XSPF has no place for a stream's options
            QCOMPARE(channel.children.back().details[catalog::Detail::GuideId].toString(), QStringLiteral("c1"));
            QCOMPARE(back.list.guideAddresses, QStringList{"http://g.example/e.xml"});
            QCOMPARE(back.list.root.children.front().children.back().details[catalog::Detail::UserAgent].toString(),
                     QStringLiteral("A/1"));
            QCOMPARE(back.list.root.children.at(1).children.front().details[catalog::Detail::Referrer].toString(),
                     QStringLiteral("http://r.example/"));
        }
    }

    // The window tells why in its own words, the skipped lines by number.
    void windowTellsInChinese_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("told");
        QTest::newRow("a web page saved as .m3u")
            << QByteArray("<!DOCTYPE html>\n<html><body>Log in</body></html>")
            << QStringLiteral("无法导入播放列表：这是网页（HTML），不是播放列表");
        QTest::newRow("nothing a player opens")
            << QByteArray("#EXTM3U\nftp://a.example/x\n")
            << QStringLiteral("无法导入播放列表：1 个条目都无法打开（第 2 行：“ftp:”不是播放器能打开的流）");
        QTest::newRow("some lines skipped")
            << QByteArray("#EXTM3U\n#EXTINF:-1,A\n#EXTINF:-1,B\nhttp://a.example/b\nmms:\n")
            << QStringLiteral("已导入列表“tv”：1 个条目。\n跳过了 2 处：\n第 2 行：#EXTINF 后面没有地址\n"
                              "第 5 行：“mms:”后面没有“//”和地址");
        QTest::newRow("broken XML")
            << QByteArray("<playlist><trackList>")
            << QStringLiteral("无法导入播放列表：这个播放列表无法使用：第 1 行：XML 格式错误（Premature end of document.）");
    }
    void windowTellsInChinese()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, told);
        const userlists::ImportResult result =
            userlists::importPlaylist(content, {QStringLiteral("http://h.example/tv.m3u"), true}, QStringLiteral("tv"));
        userlists::Report report{QStringLiteral("tv"), result.error, result.list.entryCount(), result.skipped};
        QCOMPARE(userlists::reportText(report, false), told);
    }

    // Every reason has words in both languages, and the window's hold no
    // English beyond the names of formats and schemes.
    void wordsForEveryReason()
    {
        using Kind = userlists::ListProblem::Kind;
        static const QRegularExpression english(QStringLiteral("\\b[a-z]{3,}\\b"));
        for (int kind = 0; kind <= int(Kind::NotMedia); ++kind) {
            const userlists::ListProblem problem{Kind(kind), 3, QStringLiteral("X"), 7, 9,
                                                 playlists::Problem{playlists::Problem::Kind::NoReference}};
            const QString chinese = userlists::problemText(problem);
            QVERIFY2(!catalogtool::problemText(problem).isEmpty(), qPrintable(QString::number(kind)));
            QVERIFY2(chinese.startsWith(QStringLiteral("第 3 行：")) && chinese.size() > 6, qPrintable(chinese));
            QVERIFY2(!english.match(QString(chinese).remove(QStringLiteral("http")).remove(QStringLiteral("file"))).hasMatch(),
                     qPrintable(chinese));
        }
    }

    void pinyinForTheSearch_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("pinyin");
        QTest::newRow("Han") << "中央电视台" << "zhong yang dian shi tai";
        QTest::newRow("mixed") << "CCTV-1 综合" << "cctv 1 zong he";
        QTest::newRow("none") << "BBC One" << "";
    }
    void pinyinForTheSearch()
    {
        QFETCH(QString, caption);
        QFETCH(QString, pinyin);
        QCOMPARE(userlists::pinyinOf(caption), pinyin);
    }

    // Imported, kept, read at the next start, found by name and by the
    // search, favoured, removed with its favourites.
    void keptWholeAndRemovedWithItsHabits()
    {
        const QString path = writeFile(QStringLiteral("files/体育.m3u"),
                                       "#EXTM3U\n#EXTINF:-1 group-title=\"足球\",中央五套\nhttp://a.example/5\n"
                                       "#EXTINF:-1 group-title=\"足球\",Twin\nhttp://a.example/t\n#EXTINF:-1,Twin\nhttp://a.example/t\n");
        const userlists::Report report = importNow(path);
        QVERIFY2(report.ok(), qPrintable(errorOf(report)));
        QCOMPARE(report.name, QStringLiteral("体育"));
        QCOMPARE(report.entries, 3);
        QVERIFY(QFileInfo::exists(userlists::store::pathOf(QStringLiteral("体育"))));
        // What the user keeps is theirs alone, whatever the umask.
        constexpr QFile::Permissions kPrivate = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        QCOMPARE(QFile::permissions(userlists::store::pathOf(QStringLiteral("体育"))), kPrivate);
        for (const QString &folder : {userlists::store::folder(), QFileInfo(userlists::store::folder()).absolutePath()})
            QCOMPARE(QFile::permissions(folder), kPrivate | QFile::ExeOwner | QFile::ExeUser);
        // The same file again reads that list anew; another of its name is
        // a list of its own.
        const userlists::Report again = importNow(path);
        QVERIFY(again.ok() && again.refreshed);
        QCOMPARE(again.name, QStringLiteral("体育"));
        QCOMPARE(m_kept->lists.lists()->size(), size_t(1));
        QCOMPARE(userlists::reportText(again, again.refreshed), QStringLiteral("列表“体育”已更新：3 个条目。"));
        const QString other = writeFile(QStringLiteral("other/体育.m3u"), "#EXTM3U\n#EXTINF:-1,B\nhttp://b.example/b\n");
        QCOMPARE(importNow(other).name, QStringLiteral("体育 (2)"));
        QCOMPARE(importNow(other).name, QStringLiteral("体育 (2)"));
        QCOMPARE(errorOf(importNow(path, QStringLiteral("体育"))), QStringLiteral("a list named \"体育\" exists already"));

        // A new start: read from disk, the same names.
        const auto before = listNamed(QStringLiteral("体育"));
        const QString favourite = before->root.children.front().children.front().name;
        const QString twin = before->root.children.back().name;
        QVERIFY(twin.endsWith(QLatin1String(":2")));
        m_kept->habits.setFavourite(favourite, true);
        m_kept->habits.recordOpened(twin);
        m_kept->habits.flush();
        QCOMPARE(QFile::permissions(QFileInfo(userlists::store::folder()).absolutePath() + QStringLiteral("/habits.json")), kPrivate);
        restart();
        QCOMPARE(m_kept->habits.favourites(), QStringList{favourite});
        const catalog::Entry *found = m_kept->directory.find(favourite);
        QVERIFY(found);
        QCOMPARE(found->target, QStringLiteral("http://a.example/5"));

        // The search finds it by caption, pinyin and initials, under its path.
        const auto lists = m_kept->lists.lists();
        std::vector<catalog::ReachableEntry> listed;
        for (const auto &list : *lists) {
            const auto entries = catalog::reachableFrom(list->root, QString::fromUtf16(userlists::kListsCaption));
            listed.insert(listed.end(), entries.begin(), entries.end());
        }
        const search::SearchIndex index(catalog::Catalog::builtIn(), listed);
        for (const QString &query : {QStringLiteral("中央五"), QStringLiteral("zhongyangwu"), QStringLiteral("zywt")}) {
            const auto results = index.find(query);
            QVERIFY2(!results.empty(), qPrintable(query));
            QCOMPARE(results.front()->path, QStringLiteral("我的列表 › 体育 › 足球 › 中央五套"));
        }

        QSignalSpy changed(&m_kept->lists, &UserLists::changed);
        QVERIFY(!m_kept->lists.remove(QStringLiteral("体育")));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!QFileInfo::exists(userlists::store::pathOf(QStringLiteral("体育"))));
        QVERIFY(m_kept->habits.favourites().isEmpty());
        QVERIFY(m_kept->habits.recent().empty());
        QVERIFY(!m_kept->directory.find(favourite));
        QVERIFY(listNamed(QStringLiteral("体育 (2)")));
        const std::optional<userlists::ListProblem> gone = m_kept->lists.remove(QStringLiteral("体育"));
        QVERIFY(gone);
        QCOMPARE(catalogtool::problemText(*gone), QStringLiteral("there is no list named \"体育\""));
    }

    // A list file under another name (copied by hand) is read, takes its
    // own name, and goes when the list is removed.
    void aListFileUnderAnotherName()
    {
        QVERIFY(importNow(writeFile(QStringLiteral("copied.m3u"), "http://a.example/c\n")).ok());
        const QString own = userlists::store::pathOf(QStringLiteral("copied"));
        const QString other = userlists::store::folder() + QStringLiteral("/from-a-backup.list");
        QVERIFY(QFile::rename(own, other));
        restart();
        QVERIFY(listNamed(QStringLiteral("copied")));
        QVERIFY(QFileInfo::exists(own));
        QVERIFY(!QFileInfo::exists(other));
        QVERIFY(!m_kept->lists.remove(QStringLiteral("copied")));
        QCOMPARE(QDir(userlists::store::folder()).entryList(QDir::Files), QStringList());
    }

    void setsADamagedListAside_data()
    {
        QTest::addColumn<int>("damage");  // 0 truncated, 1 a byte changed, 2 a later format, 3 not a list
        QTest::addColumn<QString>("why");
        QTest::newRow("truncated") << 0 << "damaged";
        QTest::newRow("a byte changed") << 1 << "damaged";
        QTest::newRow("a later format") << 2 << "newer";
        QTest::newRow("something else") << 3 << "damaged";
    }
    void setsADamagedListAside()
    {
        QFETCH(int, damage);
        QFETCH(QString, why);
        QVERIFY(importNow(writeFile(QStringLiteral("good.m3u"), "http://a.example/good\n")).ok());
        QVERIFY(importNow(writeFile(QStringLiteral("bad.m3u"), "http://a.example/bad\n")).ok());
        const QString badPath = userlists::store::pathOf(QStringLiteral("bad"));
        QFile file(badPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        switch (damage) {
        case 0: bytes.chop(7); break;
        case 1: bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20); break;
        case 2: bytes[7] = 4; break;  // the format after this program's
        case 3: bytes = "not a list at all"; break;
        }
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        restart();
        QVERIFY(listNamed(QStringLiteral("good")));
        QVERIFY(!listNamed(QStringLiteral("bad")));
        QVERIFY(!QFileInfo::exists(badPath));
        const QStringList aside = QDir(userlists::store::folder()).entryList({QFileInfo(badPath).fileName() + ".*"});
        QCOMPARE(aside.size(), 1);
        QVERIFY2(aside.front().contains(QLatin1Char('.') + why + QLatin1Char('-')), qPrintable(aside.front()));
        QCOMPARE(m_told.size(), 1);
        QVERIFY2(m_told.front().contains(aside.front()), qPrintable(m_told.front()));
    }

    // A kept list whose digest holds (a digest is no signature) but whose
    // count of entries no bytes after it could hold is set aside before
    // anything is made for them.
    void aCountNoBytesCouldHold()
    {
        const auto text = [](const QString &value) {
            const QByteArray utf8 = value.toUtf8();
            return bigEndian(quint32(utf8.size())) + utf8;
        };
        QByteArray body = bigEndian(quint32(0x4B534D4C)) + bigEndian(quint32(3)) + text("padded")
                          + text("/tmp/padded.m3u") + QByteArray(1, '\0') + QByteArray(8, '\0') + text({})
                          + bigEndian(quint32(0)) + bigEndian(quint32(10'000'000));
        body += QByteArray(10'000'000, '\x01');
        const QString path = userlists::store::pathOf(QStringLiteral("padded"));
        QVERIFY(QDir().mkpath(userlists::store::folder()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(body + QCryptographicHash::hash(body, QCryptographicHash::Sha1));
        file.close();
        restart();
        QVERIFY(m_kept->lists.lists()->empty());
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(m_told.size(), 1);
        QVERIFY2(m_told.front().contains(QLatin1String(".damaged-")), qPrintable(m_told.front()));
    }

    // A list from an address: fetched, refreshed, a failed refresh keeping
    // the last good copy and saying why.
    void fetchedAndRefreshedFromAnAddress()
    {
        plan(200, "#EXTM3U\n#EXTINF:-1,One\nlive/1.ts\n");
        const QString address = m_base + QStringLiteral("/tv/channels.m3u?token=x");
        const userlists::Report report = importNow(address);
        QVERIFY2(report.ok(), qPrintable(errorOf(report)));
        QCOMPARE(report.name, QStringLiteral("channels"));
        QCOMPARE(entriesOf(*listNamed(QStringLiteral("channels"))), QStringList{"|One|s|" + m_base + "/tv/live/1.ts"});

        const auto refreshedAs = [this](int status, const QByteArray &body, const QByteArray &type) {
            plan(status, body, type);
            const auto reports = refreshNow(QStringLiteral("channels"));
            return reports.size() == 1 ? reports.front() : userlists::Report{{}, userlists::ListProblem{userlists::ListProblem::Kind::TransferFailed}, 0, {}};
        };
        const QStringList kept{"|One|s|" + m_base + "/tv/live/1.ts"};
        struct Failure {
            int status;
            QByteArray body, type;
            QString error;
        };
        const Failure failures[] = {
            {500, "oops", "text/plain", "the server answered 500"},
            {200, "<html><body>Sign in</body></html>", "text/html", "it is a web page (HTML), not a playlist"},
            {200, "", "audio/x-mpegurl", "it is empty"},
            {200, "#EXTM3U\n#EXTINF:-1,Mine\nfile:///etc/hosts.mp4\n", "audio/x-mpegurl",
             "none of its 1 entries can be opened (line 3: a list from an address may not name files on this computer)"},
        };
        for (const Failure &failure : failures) {
            const userlists::Report failed = refreshedAs(failure.status, failure.body, failure.type);
            QCOMPARE(errorOf(failed), failure.error);
            QCOMPARE(entriesOf(*listNamed(QStringLiteral("channels"))), kept);
        }
        const userlists::Report refreshed = refreshedAs(200, "#EXTM3U\n#EXTINF:-1,Two\nhttp://b.example/2\n", "");
        QVERIFY2(refreshed.ok(), qPrintable(errorOf(refreshed)));
        QCOMPARE(entriesOf(*listNamed(QStringLiteral("channels"))), QStringList{"|Two|s|http://b.example/2"});
        // The copy on disk is the new one.
        restart();
        QCOMPARE(entriesOf(*listNamed(QStringLiteral("channels"))), QStringList{"|Two|s|http://b.example/2"});

        QCOMPARE(errorOf(importNow(QStringLiteral("rtsp://a.example/list.m3u"))),
                 QStringLiteral("only http and https addresses can be fetched"));
        plan(404, "");
        QCOMPARE(errorOf(importNow(m_base + QStringLiteral("/gone.m3u"))), QStringLiteral("the server answered 404"));
    }

    // Once a day at most, and only for lists from addresses.
    // A compressed answer that inflates past the cap (a few kilobytes sent,
    // a gigabyte meant) ends as soon as it passes it, with that reason.
    void compressedPastTheCap()
    {
        plan(200, "#EXTM3U\n", "audio/x-mpegurl", 256 << 20);
        QCOMPARE(errorOf(importNow(m_base + QStringLiteral("/bomb.m3u"))), QStringLiteral("it is too large (more than 32 MiB)"));
        // Compressed and within it, a list is a list.
        plan(200, "#EXTM3U\nhttp://a.example/1\n", "audio/x-mpegurl", 1 << 20);
        QCOMPARE(errorOf(importNow(m_base + QStringLiteral("/packed.m3u"))), QString());
    }

    // A list's https address redirected to plain http is refused, and said
    // so, not as a connection that failed.
    void httpsToHttpTold()
    {
        support::LoopbackServer server(support::LoopbackServer::Kind::HttpsToHttp);
        const QSslConfiguration system = QSslConfiguration::defaultConfiguration();
        QSslConfiguration tls = system;
        tls.addCaCertificate(support::LoopbackServer::tlsAuthority());
        QSslConfiguration::setDefaultConfiguration(tls);
        const userlists::Report report = importNow(QStringLiteral("https://127.0.0.1:%1/tv.m3u").arg(server.serverPort()));
        QSslConfiguration::setDefaultConfiguration(system);
        QCOMPARE(errorOf(report), QStringLiteral("redirected from https to plain http, which is refused"));
        QCOMPARE(userlists::problemText(*report.error), QStringLiteral("服务器把 https 地址转向了不加密的 http 地址，已拒绝"));
    }

    // A refresh that brings far less than the list had (a server's bad
    // moment) keeps the list unless forced; a favourite that is not there
    // for a while stays kept, and shows again once its entry is back.
    void shortRefreshKeepsTheList()
    {
        const QByteArray full = "#EXTM3U\n#EXTINF:-1,A\nhttp://a.example/a\n#EXTINF:-1,B\nhttp://a.example/b\n"
                                "#EXTINF:-1,C\nhttp://a.example/c\n#EXTINF:-1,D\nhttp://a.example/d\n";
        plan(200, full);
        QVERIFY(importNow(m_base + QStringLiteral("/short.m3u")).ok());
        const QString favourite = listNamed(QStringLiteral("short"))->root.children.back().name;
        m_kept->habits.setFavourite(favourite, true);

        plan(200, "#EXTM3U\n#EXTINF:-1,A\nhttp://a.example/a\n");
        std::vector<userlists::Report> reports = refreshNow(QStringLiteral("short"));
        QCOMPARE(reports.size(), size_t(1));
        QCOMPARE(errorOf(reports.front()), QStringLiteral("it now has 1 entries where it had 4 (refresh --force takes it so)"));
        QCOMPARE(listNamed(QStringLiteral("short"))->entryCount(), 4);
        QVERIFY(m_kept->directory.find(favourite));

        std::optional<std::vector<userlists::Report>> forced;
        m_kept->lists.refresh(QStringLiteral("short"), [&forced](std::vector<userlists::Report> done) { forced = done; }, true);
        QTRY_VERIFY_WITH_TIMEOUT(forced.has_value(), 20000);
        QVERIFY(forced->front().ok());
        QCOMPARE(listNamed(QStringLiteral("short"))->entryCount(), 1);
        QVERIFY(!m_kept->directory.find(favourite));
        m_kept->habits.flush();
        restart();
        QCOMPARE(m_kept->habits.favourites(), QStringList{favourite});

        plan(200, full);
        QVERIFY(refreshNow(QStringLiteral("short")).front().ok());
        QVERIFY(m_kept->directory.find(favourite));
        QCOMPARE(m_kept->habits.favourites(), QStringList{favourite});
    }

    void refreshesInTheBackgroundOnceADay()
    {
        const QString fromFile = writeFile(QStringLiteral("files/local.m3u"), "#EXTM3U\nhttp://a.example/local\n");
        QVERIFY(importNow(fromFile).ok());
        plan(200, "#EXTM3U\nhttp://a.example/1\n");
        QVERIFY(importNow(m_base + QStringLiteral("/daily.m3u")).ok());
        settings::setLastListRefresh(QDateTime::currentDateTimeUtc().addSecs(-3600));
        plan(200, "#EXTM3U\nhttp://a.example/2\n");
        QSignalSpy changed(&m_kept->lists, &UserLists::changed);
        std::optional<std::vector<userlists::Report>> reports;
        const auto told = [&reports](std::vector<userlists::Report> done) { reports = std::move(done); };
        m_kept->lists.refreshIfDue(told);
        QVERIFY(reports && reports->empty());
        QCOMPARE(changed.size(), 0);
        settings::setLastListRefresh(QDateTime::currentDateTimeUtc().addSecs(-25 * 3600));
        reports.reset();
        m_kept->lists.refreshIfDue(told);
        QTRY_VERIFY_WITH_TIMEOUT(reports.has_value(), 20000);
        QCOMPARE(reports->size(), size_t(1));
        QVERIFY(reports->front().ok());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(entriesOf(*listNamed(QStringLiteral("daily"))), QStringList{"|http://a.example/2|s|http://a.example/2"});
        QVERIFY(settings::lastListRefresh().secsTo(QDateTime::currentDateTimeUtc()) < 60);

        // After a start, before anything looked at the lists: they are read
        // off the window's thread first; the list from a file is not read
        // again, nor are the kept lists at the start itself, by the files
        // this process opens.
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        const auto openedSince = [watch] {
            QStringList opened;
            alignas(inotify_event) char buffer[4096];
            for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
                for (ssize_t at = 0; at < got;) {
                    const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                    opened << QString::number(event->wd) + QLatin1Char(':') + QString::fromUtf8(event->len ? event->name : "");
                    at += ssize_t(sizeof(inotify_event) + event->len);
                }
            }
            return opened;
        };
        const int sourceWatch = inotify_add_watch(watch, QFile::encodeName(fromFile).constData(), IN_OPEN);
        QVERIFY(sourceWatch >= 0);
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(userlists::store::folder()).constData(), IN_OPEN) >= 0);
        restart();
        QCoreApplication::processEvents();
        QCOMPARE(openedSince(), QStringList());
        settings::setLastListRefresh(QDateTime::currentDateTimeUtc().addSecs(-25 * 3600));
        plan(200, "#EXTM3U\nhttp://a.example/3\n");
        reports.reset();
        m_kept->lists.refreshIfDue(told);
        QVERIFY(!reports);
        QTRY_VERIFY_WITH_TIMEOUT(reports.has_value(), 20000);
        QCOMPARE(reports->size(), size_t(1));
        QCOMPARE(reports->front().name, QStringLiteral("daily"));
        QCOMPARE(entriesOf(*listNamed(QStringLiteral("daily"))), QStringList{"|http://a.example/3|s|http://a.example/3"});
        const QStringList opened = openedSince();
        QVERIFY2(opened.contains(QStringLiteral("%1:%2").arg(opened.value(0).section(u':', 0, 0),
                                                          QFileInfo(userlists::store::pathOf(QStringLiteral("local"))).fileName())),
                 qPrintable(opened.join(u' ')));  // the kept lists were read
        const QString source = QString::number(sourceWatch) + QLatin1Char(':');
        QVERIFY2(std::none_of(opened.cbegin(), opened.cend(), [&source](const QString &event) { return event.startsWith(source); }),
                 qPrintable(opened.join(u' ')));
        close(watch);
    }
};

QTEST_GUILESS_MAIN(TestUserLists)
#include "tst_userlists.moc"

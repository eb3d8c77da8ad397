#include "catalog/reachable.h"
#include "catalog/streamaddress.h"

#include <QTest>

#include <algorithm>

// Which entries a user reaches through the category menus, and their paths.
class TestReachable : public QObject {
    Q_OBJECT

private:
    static const catalog::ReachableEntry *byName(const std::vector<catalog::ReachableEntry> &entries, const char *name)
    {
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const catalog::ReachableEntry &e) { return e.entry->name == QLatin1String(name); });
        return found == entries.end() ? nullptr : &*found;
    }

private slots:
    // The built-in catalog's reachable part: 320 displayed entries below the
    // category menus; 226 of them store a target, and all but 《功夫》, whose
    // submenu opens instead, open it when chosen.
    void builtInCounts()
    {
        const auto entries = catalog::reachableEntries(catalog::Catalog::builtIn());
        QCOMPARE(entries.size(), size_t(320));
        const auto storing = std::count_if(entries.begin(), entries.end(), [](const catalog::ReachableEntry &e) {
            return e.entry->action == catalog::ActionKind::Stream || e.entry->action == catalog::ActionKind::Playlist;
        });
        QCOMPARE(storing, 226);
        QCOMPARE(std::count_if(entries.begin(), entries.end(), [](const catalog::ReachableEntry &e) { return e.opensTarget(); }), 225);
        QVERIFY(!byName(entries, "movi122")->opensTarget());
    }

    void paths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");  // empty: not reachable
        QTest::addColumn<int>("depth");
        QTest::newRow("source of a title") << "movi122a" << "华语影视 › 《功夫》 › 地址一" << 1;
        QTest::newRow("button caption, not menu caption") << "oumei001" << "免费观看 › 《良太的夏天》" << 0;
        QTest::newRow("deepest playlist") << "mianfeitv1101"
                                          << "免费观看 › 免费网络电视台 › 电视台:中央电视台 › 中央电视1套" << 2;
        QTest::newRow("placeholder is displayed") << "nettvtv16" << "网络电视 › 收费网络电视台 › 更多更新中..." << 1;
        QTest::newRow("hidden") << "movi107b" << "" << 0;
        QTest::newRow("below a hidden entry, own flag unset") << "zirimovie01a" << "" << 0;
        QTest::newRow("below a hidden episode") << "lianxuf30123" << "" << 0;
        QTest::newRow("menu no button pops up") << "FFF02tz" << "" << 0;
    }
    void paths()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(int, depth);
        const auto entries = catalog::reachableEntries(catalog::Catalog::builtIn());
        const catalog::ReachableEntry *entry = byName(entries, qPrintable(name));
        if (path.isEmpty()) {
            QVERIFY(!entry);
            return;
        }
        QVERIFY(entry);
        QCOMPARE(catalog::joinedMenuPath(entry->path), path);
        QCOMPARE(entry->depth(), depth);
    }

    // Equal captions stay separate entries, in stored order.
    void equalCaptionsKeepTheirPlace()
    {
        const auto entries = catalog::reachableEntries(catalog::Catalog::builtIn());
        QStringList names;
        for (const catalog::ReachableEntry &entry : entries) {
            if (entry.entry->caption == QStringLiteral("《千机变2花都大战》"))
                names << entry.entry->name;
        }
        QCOMPARE(names, (QStringList{QStringLiteral("movi105"), QStringLiteral("movi124")}));
    }

    void masking_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("masked");
        QTest::newRow("user and password") << "rtsp://kesm:mv2005@198.51.100.60/vip/a.rm" << "rtsp://kesm:***@198.51.100.60/vip/a.rm";
        QTest::newRow("port after the host") << "rtsp://u:p@h.example:554/a" << "rtsp://u:***@h.example:554/a";
        QTest::newRow("'@' inside a password") << "rtsp://u:p@ss@h.example/a" << "rtsp://u:***@h.example/a";
        QTest::newRow("'@' in the path only") << "rtsp://h.example:554/a@b/c.rm" << "rtsp://h.example:554/a@b/c.rm";
        QTest::newRow("'/' inside a password") << "rtsp://vip:se/cret@h.example/x" << "rtsp://vip:***@h.example/x";
        QTest::newRow("'/' and '@' inside a password") << "rtsp://vip:a/b@c@h.example:554/x" << "rtsp://vip:***@h.example:554/x";
        QTest::newRow("'@' in the path after a port") << "rtsp://h.example:554/a/b@c.rm" << "rtsp://h.example:554/a/b@c.rm";
        QTest::newRow("user name alone") << "rtsp://guest@h.example/a" << "rtsp://guest@h.example/a";
        QTest::newRow("no authority") << "/re_/m1.asx" << "/re_/m1.asx";
    }
    void masking()
    {
        QFETCH(QString, address);
        QFETCH(QString, masked);
        QCOMPARE(catalog::maskedPassword(address), masked);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("endpoint");  // empty: does not parse
        QTest::newRow("rtsp default port") << "rtsp://192.0.2.15/movie/天下有贼/天下有贼1.rmvb" << "192.0.2.15:554";
        QTest::newRow("mms default port") << "mms://Live1.TV.example/channelv" << "live1.tv.example:1755";
        QTest::newRow("mmst default port") << "mmst://192.0.2.125/arirang" << "192.0.2.125:1755";
        QTest::newRow("pnm default port") << "pnm://192.0.2.9/a.rm" << "192.0.2.9:7070";
        QTest::newRow("http default port") << "http://192.0.2.9/live/a.m3u8" << "192.0.2.9:80";
        QTest::newRow("https default port") << "https://192.0.2.9/live/a.m3u8" << "192.0.2.9:443";
        QTest::newRow("given port, credentials") << "rtsp://u:p@198.51.100.52:7070/a" << "198.51.100.52:7070";
        QTest::newRow("IPv6 literal") << "http://[::1]:8000/a.rm" << "[::1]:8000";
        QTest::newRow("'/' inside a password") << "rtsp://vip:se/cret@198.51.100.8/x" << "198.51.100.8:554";
        QTest::newRow("no scheme") << "192.0.2.1/a.rm" << "";
        QTest::newRow("port out of range") << "rtsp://h.example:70000/a" << "";
        QTest::newRow("no host") << "rtsp:///a" << "";
    }
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, endpoint);
        const auto parsed = catalog::StreamAddress::parse(address);
        QCOMPARE(parsed.has_value(), !endpoint.isEmpty());
        if (parsed)
            QCOMPARE(parsed->endpoint(), endpoint);
    }
};

QTEST_GUILESS_MAIN(TestReachable)
#include "tst_reachable.moc"

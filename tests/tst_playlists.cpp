/*
 * Feeds short M3U, PLS, XSPF and ASX lists to the playlist readers and compares the items, the
 * problems and the error they give. Most tables hold the raw bytes and the expected results as
 * text; check() detects the format, reads the list and turns the result into the same text through
 * itemsOf() and problemsOf(). Separate tests cover the stream options, the stricter decoding of
 * .m3u8 and the detection of formats. Rows share no state, so each can run alone.
 */
#include "playlists/playlist.h"
#include "playlists/problemwords.h"

#include <QTest>

// The playlist readers on the quirks of lists in the wild, one table a
// format: what each item is, and which lines are skipped and why.
class TestPlaylists : public QObject {
    Q_OBJECT

    // "title|group|target@line", one item a line.
    static QStringList itemsOf(const playlists::Playlist &playlist)
    {
        QStringList items;
        for (const playlists::Item &item : playlist.items)
            items << QStringLiteral("%1|%2|%3@%4").arg(item.title, item.group, item.target).arg(item.line);
        return items;
    }

    // "line: text", one problem a line.
    static QStringList problemsOf(const playlists::Playlist &playlist)
    {
        QStringList problems;
        for (const playlists::Problem &problem : playlist.problems)
            problems << QStringLiteral("%1: %2").arg(problem.line).arg(playlists::englishText(problem));
        return problems;
    }

    // check() fetches these columns by name, so a table that feeds it must call this before its
    // first row.
    static void addColumns()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QString>("error");
    }

    static void check(playlists::Format format, const QString &name)
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, items);
        QFETCH(QStringList, problems);
        QFETCH(QString, error);
        // Detection is tested on each row too, but the reading below uses the expected format, not
        // the detected one.
        QCOMPARE(playlists::formatOf(content, name), format);
        const playlists::Playlist playlist = playlists::readPlaylist(content, format, name);
        // No error becomes an empty string, which is what rows without one expect. It is compared
        // first, so a list refused as a whole is reported by its reason rather than by its lack of
        // items.
        QCOMPARE(playlist.error ? playlists::englishTextWithLine(*playlist.error) : QString(), error);
        QCOMPARE(itemsOf(playlist), items);
        QCOMPARE(problemsOf(playlist), problems);
    }

private slots:
    void m3u_data()
    {
        addColumns();
        // The title starts after the first comma outside quotes; the one within "CCTV-1, 综合" must
        // not end the attributes. The item's line is that of its address, 3, not that of its
        // #EXTINF.
        QTest::newRow("extended, attributes with blanks and commas, the title after them")
            << QByteArray("#EXTM3U x-tvg-url=\"http://epg.example/a.xml\"\n"
                          "#EXTINF:-1 tvg-id=\"cctv1\" tvg-name=\"CCTV-1, 综合\" tvg-logo=\"http://l.example/1.png\" "
                          "group-title=\"央视 频道\",CCTV-1 综合\n"
                          "http://tv.example/cctv1.m3u8\n")
            << QStringList{"CCTV-1 综合|央视 频道|http://tv.example/cctv1.m3u8@3"} << QStringList() << QString();
        QTest::newRow("CRLF, CR, blank lines, a byte-order mark, other tags skipped")
            << QByteArray("\xEF\xBB\xBF#EXTM3U\r\n\r\n#EXTINF:0,One\r\n#EXTVLCOPT:network-caching=1000\r\n"
                          "rtsp://a.example/1\r#EXTINF:5,Two\rudp://@239.0.0.1:1234\r")
            << QStringList{"One||rtsp://a.example/1@5", "Two||udp://@239.0.0.1:1234@7"} << QStringList() << QString();
        QTest::newRow("#EXTGRP groups the entries after it; group-title wins")
            << QByteArray("#EXTM3U\n#EXTGRP:新闻\n#EXTINF:-1,A\nhttp://a.example/a\n"
                          "#EXTINF:-1 group-title=\"体育\",B\nhttp://a.example/b\nhttp://a.example/c\n")
            << QStringList{"A|新闻|http://a.example/a@4", "B|体育|http://a.example/b@6", "|新闻|http://a.example/c@7"}
            << QStringList() << QString();
        QTest::newRow("plain list of addresses, relative entries kept as written")
            << QByteArray("http://a.example/x.ts\nmedia/film.mp4\n")
            << QStringList{"||http://a.example/x.ts@1", "||media/film.mp4@2"} << QStringList() << QString();
        QTest::newRow("malformed lines are told by number; the rest is read")
            << QByteArray("#EXTM3U\n#EXTINF:-1 tvg-name=\"unclosed\n#EXTINF:-1,Lost\n#EXTINF:-1 tvg-name=\"Named\"\n"
                          "http://a.example/n\n#EXTINF:-1,Last\n")
            << QStringList{"Named||http://a.example/n@5"}
            << QStringList{"2: #EXTINF has no title after a comma", "2: #EXTINF with no address after it",
                           "3: #EXTINF with no address after it", "4: #EXTINF has no title after a comma",
                           "6: #EXTINF with no address after it"}
            << QString();
        // An unquoted value ends at the comma, so group-title=央视,CCTV-2 gives the group 央视 and the
        // title CCTV-2. Within double quotes a single quote is an ordinary character.
        QTest::newRow("single-quoted and unquoted values, commas inside quotes")
            << QByteArray("#EXTM3U\n#EXTINF:-1 tvg-name='A, B' group-title='单引号 分组',含逗号频道\nhttp://a.example/1\n"
                          "#EXTINF:-1 tvg-id=cctv2 group-title=央视,CCTV-2\nhttp://a.example/2\n"
                          "#EXTINF:-1 group-title=\"双 \'引\' 号\",Mixed\nhttp://a.example/3\n")
            << QStringList{"含逗号频道|单引号 分组|http://a.example/1@3", "CCTV-2|央视|http://a.example/2@5",
                           "Mixed|双 '引' 号|http://a.example/3@7"}
            << QStringList() << QString();
        QTest::newRow("a quote or blank left around an address")
            << QByteArray("#EXTM3U\n#EXTINF:-1,A\n\"http://a.example/a.m3u8\n#EXTINF:-1,B\n  'http://a.example/b.m3u8'  \n"
                          "#EXTINF:-1,C\n\" \"\n")
            << QStringList{"A||http://a.example/a.m3u8@3", "B||http://a.example/b.m3u8@5"}
            << QStringList{"6: #EXTINF with no address after it"} << QString();
        // The six bytes are 中文台 in GB18030 and not valid UTF-8. The fallback applies under the
        // name list.m3u; m3u8IsUtf8Only() holds the opposite case.
        QTest::newRow("GB18030 when not UTF-8")
            << QByteArray("#EXTM3U\n#EXTINF:-1,\xD6\xD0\xCE\xC4\xCC\xA8\nhttp://a.example/zh\n")
            << QStringList{"中文台||http://a.example/zh@3"} << QStringList() << QString();
    }
    void m3u() { check(playlists::Format::M3u, QStringLiteral("list.m3u")); }

    // What a stream's server wants, as lists write it: #EXTVLCOPT lines for
    // the next address, or Kodi's "|Header=Value&…" after the address, which
    // is cut from it; a value that could start another header is dropped.
    void streamOptions_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("userAgent");
        QTest::addColumn<QString>("referrer");
        // The value runs to the end of its line, blank and brackets included.
        QTest::newRow("#EXTVLCOPT")
            << QByteArray("#EXTM3U\n#EXTINF:-1,A\n#EXTVLCOPT:http-user-agent=Mozilla/5.0 (X11)\n"
                          "#EXTVLCOPT:http-referrer=http://r.example/\n#EXTVLCOPT:network-caching=1000\nhttp://h.example/a.m3u8\n")
            << "http://h.example/a.m3u8" << "Mozilla/5.0 (X11)" << "http://r.example/";
        // The address is cut at the bar, so its own query ?t=1 stays. The values are decoded after
        // the split: %2F becomes a slash and %20 a blank.
        QTest::newRow("Kodi's suffix, percent-encoded")
            << QByteArray("#EXTM3U\n#EXTINF:-1,A\nhttp://h.example/live/a.m3u8?t=1|User-Agent=Mozilla%2F5.0%20(Kodi)&Referer=http%3A%2F%2Fr.example%2F&Origin=x\n")
            << "http://h.example/live/a.m3u8?t=1" << "Mozilla/5.0 (Kodi)" << "http://r.example/";
        // Both spellings count, "Referer" in the row above and "referrer" here.
        QTest::newRow("Kodi's suffix, plain and in other case")
            << QByteArray("#EXTM3U\nhttps://h.example/b.m3u8|user-agent=VLC/3.0&referrer=https://r.example/b\n")
            << "https://h.example/b.m3u8" << "VLC/3.0" << "https://r.example/b";
        QTest::newRow("options hold for the next address only")
            << QByteArray("#EXTM3U\n#EXTVLCOPT:http-user-agent=First\nhttp://h.example/1.ts\nhttp://h.example/2.ts\n")
            << "http://h.example/2.ts" << "" << "";
        // %0D%0A decodes to CR and LF. The whole User-Agent is dropped, not shortened to "A",
        // while the Referer in the same suffix is kept.
        QTest::newRow("a line break smuggled into a header")
            << QByteArray("#EXTM3U\nhttp://h.example/c.m3u8|User-Agent=A%0D%0AX-Evil:%201&Referer=http://r.example/\n")
            << "http://h.example/c.m3u8" << "" << "http://r.example/";
    }
    void streamOptions()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, target);
        QFETCH(QString, userAgent);
        QFETCH(QString, referrer);
        const playlists::Playlist playlist = playlists::readPlaylist(content, playlists::Format::M3u, "list.m3u8");
        // back() on an empty list is undefined, so this has to come first.
        QVERIFY(!playlist.items.empty());
        const playlists::Item &item = playlist.items.back();
        QCOMPARE(item.target, target);
        QCOMPARE(item.details[catalog::Detail::UserAgent].toString(), userAgent);
        QCOMPARE(item.details[catalog::Detail::Referrer].toString(), referrer);
    }

    void m3u8IsUtf8Only()
    {
        const QByteArray content("#EXTM3U\n#EXTINF:-1,\xD6\xD0\nhttp://a.example/zh\n");
        const playlists::Playlist playlist = playlists::readPlaylist(content, playlists::Format::M3u, "list.m3u8");
        QCOMPARE(playlist.items.size(), size_t(1));
        QCOMPARE(playlist.items.front().title, QStringLiteral("\uFFFD\uFFFD"));
        QCOMPARE(problemsOf(playlist), QStringList{"0: bytes that are not UTF-8 were replaced"});
    }

    void pls_data()
    {
        addColumns();
        QTest::newRow("numbered entries in any order and any case")
            << QByteArray("[playlist]\r\nnumberofentries=2\r\nFile2=http://a.example/2\r\nTITLE2=Second\r\n"
                          "file1=mms://a.example/1\r\nTitle1=First\r\nLength1=-1\r\nVersion=2\r\n")
            << QStringList{"First||mms://a.example/1@5", "Second||http://a.example/2@3"} << QStringList() << QString();
        QTest::newRow("a title without a file, a line that is no key, an unknown key")
            << QByteArray("[Playlist]\nTitle3=Orphan\nnonsense\nFile1=http://a.example/1\nColour=red\n")
            << QStringList{"||http://a.example/1@4"}
            << QStringList{"3: not a KEY=value line", "5: unknown key 'Colour'", "2: Title3 has no File3"}
            << QString();
        // Without the section the list is refused as a whole, even though its File1 line is well
        // formed.
        QTest::newRow("no [playlist] section") << QByteArray("File1=http://a.example/1\n") << QStringList()
                                               << QStringList() << QString("no [playlist] section");
    }
    void pls() { check(playlists::Format::Pls, QStringLiteral("radio.pls")); }

    void xspf_data()
    {
        addColumns();
        // A track has the line of its own element, and &amp; is resolved in its address. The
        // location inside the extension must not be taken for the track's, although it comes
        // first.
        QTest::newRow("location, title, album as the group; the first location")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n<trackList>\n"
                          "<track><location>http://a.example/1?a=1&amp;b=2</location><location>http://b.example/1</location>"
                          "<title>One</title><album>电影</album></track>\n"
                          "<track><title>No place</title></track>\n"
                          "<track><extension application=\"x\"><location>http://ignored.example</location></extension>"
                          "<location>file:///media/film.mkv</location></track>\n"
                          "</trackList>\n</playlist>\n")
            << QStringList{"One|电影|http://a.example/1?a=1&b=2@4", "||file:///media/film.mkv@6"}
            << QStringList{"5: a track without a <location>"} << QString();
        QTest::newRow("entity expansion is refused")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE playlist [<!ENTITY a \"aaaaaaaaaa\">"
                          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n"
                          "<playlist><trackList><track><location>&b;</location></track></trackList></playlist>")
            << QStringList() << QStringList()
            << QString("line 2: a document type declaration, which playlists do not need, is refused");
        // The location was already open when the tags stopped matching; a list that breaks off
        // like this gives no items at all.
        QTest::newRow("broken XML") << QByteArray("<playlist><trackList><track><location>x</trackList>")
                                    << QStringList() << QStringList()
                                    << QString("line 1: Opening and ending tag mismatch.");
    }
    void xspf() { check(playlists::Format::Xspf, QStringLiteral("list.xspf")); }

    void asx_data()
    {
        addColumns();
        // A bare & is not well-formed XML, so a strict parser would refuse this list. The & must
        // reach the address as written, and a title after the REF still belongs to its entry.
        QTest::newRow("entries titled after their REF, names in any case, a bare &")
            << QByteArray("<asx version=\"3.0\">\n<Entry><ref href=\"mms://a.example/1?id=1&bw=300\"/>\n"
                          "<TITLE>第一台</TITLE></Entry>\n<ENTRY><REF HREF=\"http://a.example/2\"/></ENTRY>\n</asx>\n")
            << QStringList{"第一台||mms://a.example/1?id=1&bw=300@2", "||http://a.example/2@4"} << QStringList()
            << QString();
        // The named playlist becomes an item of its own, in its place among the entries and with
        // its own line, 3.
        QTest::newRow("an ENTRYREF stands for the playlist it names")
            << QByteArray("<ASX version=\"3.0\">\n<ENTRY><REF HREF=\"mms://a.example/1\"/></ENTRY>\n"
                          "<ENTRYREF HREF=\"http://a.example/more.asx\"/>\n</ASX>\n")
            << QStringList{"||mms://a.example/1@2", "||http://a.example/more.asx@3"} << QStringList() << QString();
        // An entry without a REF leaves no item, and a list left with none is an error, told
        // without a line number.
        QTest::newRow("no REF") << QByteArray("<ASX><ENTRY></ENTRY></ASX>") << QStringList() << QStringList()
                                << QString("no <REF> inside");
    }
    void asx() { check(playlists::Format::Asx, QStringLiteral("list.asx")); }

    void formatBySignatureBeforeSuffix_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        // The format travels as an int, which QTest can store and print without further
        // declarations.
        QTest::addColumn<int>("format");
        QTest::newRow("M3U behind a PHP address") << QByteArray("#EXTM3U\n") << "get.php" << int(playlists::Format::M3u);
        QTest::newRow("PLS named .m3u") << QByteArray("[playlist]\n") << "x.m3u" << int(playlists::Format::Pls);
        // The XML declaration fits XSPF as well as ASX; the root element decides, even though it
        // is never closed here.
        QTest::newRow("ASX named .xml") << QByteArray("<?xml version='1.0'?><asx>") << "x.xml" << int(playlists::Format::Asx);
        QTest::newRow("XSPF after a comment") << QByteArray("<!-- hi --><playlist>") << "x" << int(playlists::Format::Xspf);
        // Under an .m3u name a bare relative line is an entry, as in the plain list above; under
        // .txt the same kind of text is no playlist.
        QTest::newRow("plain text named .txt") << QByteArray("hello\n") << "notes.txt" << int(playlists::Format::Unknown);
    }
    void formatBySignatureBeforeSuffix()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QFETCH(int, format);
        QCOMPARE(int(playlists::formatOf(content, name)), format);
    }
};

QTEST_GUILESS_MAIN(TestPlaylists)
#include "tst_playlists.moc"

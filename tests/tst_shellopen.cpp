#include "catalog/opentarget.h"
#include "platform/openreports.h"
#include "platform/programfolder.h"
#include "platform/shellopen.h"
#include "tests/support/gbklocale.h"
#include "tests/support/xdghandler.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Opening a target through the desktop's registry: the registered handler
// must receive the exact string (in process through GIO under a UTF-8
// locale, through xdg-open in the locale's bytes under GBK), a file path as
// the bytes that name it on disk, and the user is told, without the target,
// when nothing can open it.
class TestShellOpen : public QObject {
    Q_OBJECT

private:
    XdgHandler m_handler;
    GbkLocale m_gbk;

    // A password that must never show outside the handler.
    static constexpr char kSecret[] = "s3cr3t-pw";

    struct ProbeRun {
        int exitCode = -1;
        QByteArray output;
        QByteArray standardError;
        QStringList boxes;  // "title\ttext" of each box shown
    };

    // Children of this process, by state letter ("R", "S", "Z", ...).
    static QStringList childStates()
    {
        QStringList states;
        const QString self = QString::number(getpid());
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            // pid (comm) state ppid ...: comm may hold blanks, so split after ')'.
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields[1] == self.toLatin1())
                states.append(QString::fromLatin1(fields[0]));
        }
        return states;
    }

    // "utf-8" or "gbk": the probe's locale.
    QProcessEnvironment environment(const QString &locale) const
    {
        if (locale == QLatin1String("gbk"))
            return m_gbk.environment();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return environment;
    }

    // Runs `prefix` + the probe (or `probe`, when given) on one target, with
    // `more` arguments after it.
    static ProbeRun runProbe(const QString &mode, const QString &target, const QProcessEnvironment &environment,
                             QStringList prefix = {}, const QString &probe = QStringLiteral(KESMIRA_OPEN_PROBE),
                             const QStringList &more = {})
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        prefix << probe << mode << QString::fromLatin1(target.toUtf8().toHex()) << more;
        process.start(prefix.takeFirst(), prefix);
        process.waitForFinished(60000);
        ProbeRun run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.output = process.readAllStandardOutput();
        run.standardError = process.readAllStandardError();
        for (const QByteArray &line : run.output.split('\n')) {
            if (line.startsWith("box\t"))
                run.boxes.append(QString::fromUtf8(line.mid(4)));
        }
        return run;
    }

    static QString expectedBox(const QString &what)
    {
        return QStringLiteral("Kesmira\t") + platform::nothingCanOpenText(what);
    }

    // A program folder named by `name` (raw bytes) under `parent`, holding a
    // copy of the probe and re_/c1.asx. Returns an ASCII-named link to the
    // probe there: a name that is not UTF-8 cannot be given to QProcess, and
    // the probe finds its folder through the link's target.
    static QString programFolderWithProbe(const QString &parent, const QByteArray &name)
    {
        const QByteArray folder = QFile::encodeName(parent) + '/' + name;
        const QString copy = parent + QStringLiteral("/probe-copy");
        if (mkdir(folder.constData(), 0755) != 0 || mkdir((folder + "/re_").constData(), 0755) != 0
            || !QFile::copy(QStringLiteral(KESMIRA_OPEN_PROBE), copy)
            || rename(QFile::encodeName(copy).constData(), (folder + "/open_probe").constData()) != 0)
            return {};
        const int playlist = open((folder + "/re_/c1.asx").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const QByteArray content = "<ASX version=\"3.0\"><ENTRY><REF HREF=\"mms://192.0.2.6/c1\"/></ENTRY></ASX>\n";
        const bool written = playlist >= 0 && write(playlist, content.constData(), size_t(content.size())) == content.size();
        if (playlist >= 0)
            close(playlist);
        const QString link = parent + QStringLiteral("/probe-link");
        if (!written || symlink((folder + "/open_probe").constData(), QFile::encodeName(link).constData()) != 0)
            return {};
        return link;
    }

    // Removes what programFolderWithProbe made: Qt cannot name a folder
    // whose name is not UTF-8, so QTemporaryDir would leave it behind.
    static void removeProgramFolder(const QString &parent, const QByteArray &name)
    {
        const QByteArray folder = QFile::encodeName(parent) + '/' + name;
        unlink((folder + "/open_probe").constData());
        unlink((folder + "/re_/c1.asx").constData());
        rmdir((folder + "/re_").constData());
        rmdir(folder.constData());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_handler.isValid());
        if (!m_gbk.error().isEmpty())
            QFAIL(qPrintable(m_gbk.error()));
    }
    void init()
    {
        m_handler.clear();
        m_handler.setExitStatus(0);
    }
    void cleanup() { platform::setProgramFolderForTesting({}); }

    void verbatim_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("chinese path") << QStringLiteral("rtsp://198.51.100.23/动作片/精武家庭jwjt.rm");
        QTest::newRow("square brackets") << QStringLiteral("rtsp://vod.stream.example/[高清]/影片[A].rmvb");
        QTest::newRow("full-width parentheses") << QStringLiteral("mms://203.0.113.5/电影/天下有贼（上）.wmv");
        QTest::newRow("exclamation mark") << QStringLiteral("mms://203.0.113.9/片库/好看!/film.wmv");
        QTest::newRow("at sign in a segment") << QStringLiteral("rtsp://192.0.2.44:554/user@home/影片.rm");
        QTest::newRow("drive letter segment") << QStringLiteral("rtsp://192.0.2.45/D:/movie/功夫A.rmvb");
        QTest::newRow("title after the file type") << QStringLiteral("rtsp://192.0.2.46/movie/gongfu.rmvb功夫");
        QTest::newRow("user name and password") << QStringLiteral("rtsp://guest:pass@198.51.100.3:7070/film/a.rm");
        QTest::newRow("live channel") << QStringLiteral("mmst://live.tv.example/arirang");
        QTest::newRow("pnm") << QStringLiteral("pnm://192.0.2.77/old/clip.rm");
        QTest::newRow("unencoded query") << QStringLiteral(
            "http://count.soft.example/softdown.php?id=6856&url=http://a.soft.example:8080/down/mpsetup_9x.exe");
        QTest::newRow("mail") << QStringLiteral("mailto:contact@kesmira.example");
        QTest::newRow("shell characters") << QStringLiteral("rtsp://192.0.2.1/a b;c$(touch x)`id`'\"*?.rm");
        QTest::newRow("blanks and quotes in chinese") << QStringLiteral("mms://u:p@203.0.113.7/电 影/\"好看\" '片'#1.wmv");
    }

    // The handler receives every byte as given; nothing escaped or encoded.
    // This process runs under a UTF-8 locale, so GIO opens it in process.
    void verbatim()
    {
        QFETCH(QString, target);
        catalog::openTarget(target);
        const QList<QByteArray> received = m_handler.waitForTargets(1);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first(), target.toUtf8());
    }

    // A channel's address of the web goes to the player registered for its
    // media type, exactly as written, under any locale; the browser that
    // owns http and https gets nothing. A web page still goes to it.
    void streamsGoToAPlayer_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("takenBy");
        const auto row = [](const char *tag, const char *locale, const QString &target, const char *by) {
            QTest::newRow(tag) << QString::fromLatin1(locale) << target << QByteArray(by);
        };
        row("HLS", "utf-8", QStringLiteral("http://198.51.100.7:8080/live/cctv1/index.m3u8"), "player");
        row("HLS over https, a query", "utf-8", QStringLiteral("https://tv.example/hls/湖南卫视.m3u8?token=a%2Fb&x=1"), "player");
        row("an IPv6 literal host", "utf-8", QStringLiteral("http://[2409:8087:1::20]:6610/PLTV/88/224/3221225/index.m3u8"),
            "player");
        row("MPEG-TS", "utf-8", QStringLiteral("http://192.0.2.50:4022/udp/239.3.1.241:8000.ts"), "player");
        row("FLV", "utf-8", QStringLiteral("http://192.0.2.51/live/a.flv"), "player");
        row("MP3 radio", "utf-8", QStringLiteral("http://192.0.2.52/radio/fm1039.mp3"), "player");
        row("a name that tells nothing", "utf-8", QStringLiteral("http://192.0.2.53:9901/tsfile/live/1001_1"), "player");
        row("a script's name", "utf-8", QStringLiteral("http://192.0.2.54/live.php?id=cctv1"), "player");
        row("HLS under GBK", "gbk", QStringLiteral("http://198.51.100.7/直播/cctv1.m3u8"), "player");
        row("rtsp by its scheme", "utf-8", QStringLiteral("rtsp://192.0.2.55/live/a"), "player");
    }
    void streamsGoToAPlayer()
    {
        QFETCH(QString, locale);
        QFETCH(QString, target);
        QFETCH(QByteArray, takenBy);
        const ProbeRun run = runProbe(QStringLiteral("stream"), target, environment(locale));
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.boxes.isEmpty(), qPrintable(run.boxes.join(QLatin1Char('\n'))));
        // Under GBK the player gets the locale's bytes, as a program started there reads them.
        const QByteArray bytes = locale == QLatin1String("gbk")
                                     ? "http://198.51.100.7/" + QByteArray::fromHex("d6b1b2a5") + "/cctv1.m3u8"
                                     : target.toUtf8();
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{bytes});
        QCOMPARE(m_handler.targetsTakenBy(takenBy), QList<QByteArray>{bytes});
        QVERIFY(m_handler.targetsTakenBy("browser").isEmpty());
    }

    void webPagesGoToTheBrowser()
    {
        const QString page = QStringLiteral("http://www.player.example/soft/index.html");
        catalog::openTarget(page);
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{page.toUtf8()});
        QCOMPARE(m_handler.targetsTakenBy("browser"), QList<QByteArray>{page.toUtf8()});
    }

    // "打开方式" of a channel: the players of its media type, never the
    // browser; the default first.
    void programsForAStream()
    {
        QObject context;
        std::optional<std::vector<platform::Application>> listed;
        platform::listApplicationsForStream(QStringLiteral("http://198.51.100.7/live/cctv1.m3u8"), &context,
                                            [&listed](std::vector<platform::Application> found) { listed = found; });
        QTRY_VERIFY(listed.has_value());
        QStringList names;
        for (const platform::Application &application : *listed)
            names << application.name + (application.isDefault ? QStringLiteral("*") : QString());
        QCOMPARE(names, QStringList{QStringLiteral("Player*")});
    }

    // Playlists beside the program: folder and relative path joined as they
    // are, read anew at every open, handed over as the path itself.
    void programFolderPlaylist()
    {
        QTemporaryDir first, second;
        for (QTemporaryDir *dir : {&first, &second}) {
            QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("re_"))));
            QFile playlist(dir->filePath(QStringLiteral("re_/hanguoiTV.asx")));
            QVERIFY(playlist.open(QIODevice::WriteOnly));
            playlist.write("<ASX version=\"3.0\"><ENTRY><REF HREF=\"mms://192.0.2.5/itv\"/></ENTRY></ASX>\n");
        }
        platform::setProgramFolderForTesting(first.path());
        catalog::openProgramFolderPlaylist(QStringLiteral("/re_/hanguoiTV.asx"));
        QCOMPARE(m_handler.waitForTargets(1).value(0), (first.path() + QStringLiteral("/re_/hanguoiTV.asx")).toUtf8());

        m_handler.clear();
        platform::setProgramFolderForTesting(second.path());
        catalog::openProgramFolderPlaylist(QStringLiteral("/re_/hanguoiTV.asx"));
        QCOMPARE(m_handler.waitForTargets(1).value(0), (second.path() + QStringLiteral("/re_/hanguoiTV.asx")).toUtf8());
    }

    // A program in the root folder hands over "//re_/c1.asx" unchanged.
    void rootProgramFolder()
    {
        if (geteuid() != 0)
            QSKIP("needs to create /re_/c1.asx");
        if (QFileInfo::exists(QStringLiteral("/re_")))
            QSKIP("/re_ exists already; not touching it");
        QVERIFY(QDir().mkpath(QStringLiteral("/re_")));
        auto removeFolder = qScopeGuard([] { QDir(QStringLiteral("/re_")).removeRecursively(); });
        QFile playlist(QStringLiteral("/re_/c1.asx"));
        QVERIFY(playlist.open(QIODevice::WriteOnly));
        playlist.write("<ASX version=\"3.0\"><ENTRY><REF HREF=\"mms://192.0.2.6/c1\"/></ENTRY></ASX>\n");
        playlist.close();

        platform::setProgramFolderForTesting(QStringLiteral("/"));
        catalog::openProgramFolderPlaylist(QStringLiteral("/re_/c1.asx"));
        QCOMPARE(m_handler.waitForTargets(1).value(0), QByteArray("//re_/c1.asx"));
    }

    // Under a GBK locale xdg-open gets GBK bytes, not UTF-8 and not
    // percent-encoded.
    void gbkLocale()
    {
        const QString target = QStringLiteral("rtsp://192.0.2.10:556/动作片/精武家庭jwjt.rm");
        const ProbeRun run = runProbe(QStringLiteral("address"), target, environment(QStringLiteral("gbk")));
        QVERIFY2(run.exitCode == 0, run.standardError.constData());
        const QByteArray gbk = "rtsp://192.0.2.10:556" + QByteArray::fromHex("2fb6afd7f7c6ac2fbeabcee4bcd2cda56a776a742e726d");
        QCOMPARE(m_handler.waitForTargets(1).value(0), gbk);
        QCOMPARE(run.boxes, QStringList());

        // A character GBK cannot hold becomes '?', the rest stays.
        m_handler.clear();
        runProbe(QStringLiteral("address"), QStringLiteral("mms://192.0.2.11/片😀.wmv"), environment(QStringLiteral("gbk")));
        QCOMPARE(m_handler.waitForTargets(1).value(0), "mms://192.0.2.11/" + QByteArray::fromHex("c6ac") + "?.wmv");
    }

    // A program chosen by the user gets the very bytes the desktop's default
    // would: UTF-8 under a UTF-8 locale, the locale's own under GBK.
    void openWithKeepsTheBytes_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("expected");
        const QString target = QStringLiteral("rtsp://192.0.2.10:556/动作片/精武家庭jwjt.rm");
        QTest::newRow("UTF-8") << QStringLiteral("utf-8") << target.toUtf8();
        QTest::newRow("GBK") << QStringLiteral("gbk")
                             << "rtsp://192.0.2.10:556" + QByteArray::fromHex("2fb6afd7f7c6ac2fbeabcee4bcd2cda56a776a742e726d");
    }

    void openWithKeepsTheBytes()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, expected);
        const ProbeRun run = runProbe(QStringLiteral("address-with"), QStringLiteral("rtsp://192.0.2.10:556/动作片/精武家庭jwjt.rm"),
                                      environment(locale), {}, QStringLiteral(KESMIRA_OPEN_PROBE),
                                      {QString::fromLatin1(XdgHandler::kSecondPlayerDesktopFile)});
        QVERIFY2(run.exitCode == 0, run.standardError.constData());
        QCOMPARE(m_handler.secondPlayerTargets(1), QList<QByteArray>{expected});
        QVERIFY(m_handler.targets().isEmpty());
        QCOMPARE(run.boxes, QStringList());
    }

    // The box names the kind of program that is missing.
    void nothingCanOpenNamesTheProgram_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("text");
        const auto row = [](const char *what, const char *text) {
            QTest::newRow(what) << QString::fromUtf8(what) << QString::fromUtf8(text);
        };
        row("mailto", "找不到能打开 mailto 的程序，请先安装一个注册了 mailto 的邮件程序！");
        row("http", "找不到能打开 http 的程序，请先安装一个注册了 http 的网页浏览器！");
        row("https", "找不到能打开 https 的程序，请先安装一个注册了 https 的网页浏览器！");
        row("rtsp", "找不到能打开 rtsp 的程序，请先安装一个注册了 rtsp 的播放器！");
        row("mms", "找不到能打开 mms 的程序，请先安装一个注册了 mms 的播放器！");
        row("audio/x-ms-asx", "找不到能打开 audio/x-ms-asx 的程序，请先安装一个注册了 audio/x-ms-asx 的播放器！");
    }
    void nothingCanOpenNamesTheProgram()
    {
        QFETCH(QString, what);
        QFETCH(QString, text);
        QCOMPARE(platform::nothingCanOpenText(what), text);
    }

    void reportWhenNothingCanOpen_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArrayList>("unregistered");
        QTest::addColumn<int>("handlerExit");
        QTest::addColumn<bool>("openerOnPath");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("named");  // empty: no box, the handler gets the target

        const QString address = QStringLiteral("rtsp://member:%1@198.51.100.8:554/影片/a b.rm").arg(QLatin1String(kSecret));
        const QString playlist = QStringLiteral("/re_/c1.asx");
        const QByteArray rtsp = "x-scheme-handler/rtsp";
        const QByteArray asx = "audio/x-ms-asx";
        const QString nul = QStringLiteral("rtsp://member:%1@192.0.2.1/a").arg(QLatin1String(kSecret)) + QChar(0)
                            + QStringLiteral("b.rm");
        const QString dash = QStringLiteral("-rtsp://member:%1@192.0.2.1/a.rm").arg(QLatin1String(kSecret));
        for (const QString &locale : {QStringLiteral("utf-8"), QStringLiteral("gbk")}) {
            const auto row = [&](const char *what) -> QTestData & {
                return QTest::newRow(qPrintable(locale + QLatin1String(": ") + QLatin1String(what))) << locale;
            };
            row("opened") << QByteArrayList() << 0 << true << "address" << address << QString();
            row("playlist opened") << QByteArrayList() << 0 << true << "playlist" << playlist << QString();
            row("no rtsp player") << QByteArrayList{rtsp} << 0 << true << "address" << address << "rtsp";
            row("no playlist player") << QByteArrayList{asx} << 0 << true << "playlist" << playlist << "audio/x-ms-asx";
            row("player starts and fails") << QByteArrayList() << 1 << true << "address" << address << QString();
            row("leading dash refused") << QByteArrayList() << 0 << true << "address" << dash
                                         << "application/vnd.rn-realmedia";
            row("NUL refused") << QByteArrayList() << 0 << true << "address" << nul << "rtsp";
        }
        QTest::newRow("utf-8: no mail program") << QStringLiteral("utf-8")
                                                << QByteArrayList{"x-scheme-handler/mailto"} << 0 << true
                                                << QStringLiteral("address")
                                                << QStringLiteral("mailto:author@kesmira.example") << "mailto";
        QTest::newRow("utf-8: no web browser") << QStringLiteral("utf-8")
                                               << QByteArrayList{"x-scheme-handler/http"} << 0 << true
                                               << QStringLiteral("address")
                                               << QStringLiteral("http://www.player.example/soft/a.exe") << "http";
        QTest::newRow("gbk: no xdg-open") << QStringLiteral("gbk") << QByteArrayList() << 0 << false
                                          << QStringLiteral("address") << address << QStringLiteral("rtsp");
    }

    // One box titled "Kesmira" names the scheme or file type when nothing can
    // open a target; the target and its password appear nowhere, not on
    // standard error either. A player that starts and then fails shows nothing.
    void reportWhenNothingCanOpen()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArrayList, unregistered);
        QFETCH(int, handlerExit);
        QFETCH(bool, openerOnPath);
        QFETCH(QString, mode);
        QFETCH(QString, target);
        QFETCH(QString, named);

        // A registry of its own, seen by the probe only: GIO in this process
        // keeps the one it has read.
        XdgHandler registry(unregistered);
        QVERIFY(registry.isValid());
        registry.setExitStatus(handlerExit);
        QProcessEnvironment probeEnvironment = environment(locale);
        QTemporaryDir emptyPath;
        if (!openerOnPath)
            probeEnvironment.insert(QStringLiteral("PATH"), emptyPath.path());
        QTemporaryDir parent;
        const QString probe = programFolderWithProbe(parent.path(), "program");
        QVERIFY(!probe.isEmpty());

        const ProbeRun run = runProbe(mode, target, probeEnvironment, {}, probe);
        QVERIFY2(run.exitCode == 0, run.standardError.constData());
        QVERIFY2(!run.standardError.contains(kSecret), run.standardError.constData());
        QVERIFY(!run.output.contains(kSecret));
        if (named.isEmpty()) {
            QCOMPARE(run.boxes, QStringList());
            QCOMPARE(registry.waitForTargets(1).size(), 1);
        } else {
            QCOMPARE(run.boxes, QStringList{expectedBox(named)});
            QCOMPARE(registry.targets(), QList<QByteArray>());
        }
    }

    void programFolderBytes_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("folder");
        const QByteArray utf8 = QStringLiteral("影视 播放器").toUtf8();
        const QByteArray gbk = QByteArray::fromHex("d3b0cad3b2a5b7c5c6f7");  // 影视播放器 in GBK
        QTest::newRow("UTF-8 folder under GBK") << QStringLiteral("gbk") << utf8;
        QTest::newRow("GBK folder under GBK") << QStringLiteral("gbk") << gbk;
        QTest::newRow("UTF-8 folder under UTF-8") << QStringLiteral("utf-8") << utf8;
        QTest::newRow("GBK folder under UTF-8") << QStringLiteral("utf-8") << gbk;
    }

    // A playlist goes to the opener as the bytes that name it on disk,
    // whatever the locale, and the program folder comes from the
    // executable's own path bytes, so Qt's file classes find files there too.
    void programFolderBytes()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, folder);
        QTemporaryDir parent;
        auto removeFolder = qScopeGuard([&] { removeProgramFolder(parent.path(), folder); });
        const QString probe = programFolderWithProbe(parent.path(), folder);
        QVERIFY(!probe.isEmpty());
        const ProbeRun run = runProbe(QStringLiteral("playlist"), QStringLiteral("/re_/c1.asx"), environment(locale), {}, probe);
        QVERIFY2(run.exitCode == 0, run.standardError.constData());
        QVERIFY(run.output.startsWith("folder found\n"));
        QCOMPARE(m_handler.waitForTargets(1).value(0), QFile::encodeName(parent.path()) + '/' + folder + "/re_/c1.asx");
        QCOMPARE(run.boxes, QStringList());
    }

    void processLimit_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("processes");
        // One task: the probe cannot start a thread. Two: its opener's
        // thread starts, and nothing after that.
        for (const QString &locale : {QStringLiteral("utf-8"), QStringLiteral("gbk")}) {
            QTest::newRow(qPrintable(locale + QLatin1String(": no thread"))) << locale << 1;
            QTest::newRow(qPrintable(locale + QLatin1String(": no process"))) << locale << 2;
        }
    }

    // Under a process limit an opener that cannot be started is reported
    // like a missing one; the launcher goes on.
    void processLimit()
    {
        QFETCH(QString, locale);
        QFETCH(int, processes);
        QStringList prefix;
        // The limit does not bind root: the probe runs as nobody then.
        if (geteuid() == 0)
            prefix << QStringLiteral("setpriv") << QStringLiteral("--reuid=65534") << QStringLiteral("--regid=65534")
                   << QStringLiteral("--clear-groups");
        prefix << QStringLiteral("prlimit") << QStringLiteral("--nproc=%1").arg(processes);
        QProcessEnvironment probeEnvironment = environment(locale);
        // Nobody may reach this X server; the box needs no screen.
        probeEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A sanitizer build's leak check needs a thread of its own at exit,
        // which the limit forbids.
        probeEnvironment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        const QString target = QStringLiteral("rtsp://member:%1@198.51.100.9/a.rm").arg(QLatin1String(kSecret));
        const ProbeRun run = runProbe(QStringLiteral("address"), target, probeEnvironment, prefix);
        QVERIFY2(run.exitCode == 0, run.standardError.constData());
        QCOMPARE(run.boxes, QStringList{expectedBox(QStringLiteral("rtsp"))});
        QVERIFY(!run.standardError.contains(kSecret));
    }

    // The same target twice opens it twice; afterwards no child process of
    // the launcher is left, zombie or otherwise.
    void openTwiceLeavesNoProcess()
    {
        const QString target = QStringLiteral("rtsp://192.0.2.30/twice.rm");
        catalog::openTarget(target);
        catalog::openTarget(target);
        QCOMPARE(m_handler.waitForTargets(2), QList<QByteArray>({target.toUtf8(), target.toUtf8()}));
        QDeadlineTimer deadline(10000);
        while (!childStates().isEmpty() && !deadline.hasExpired())
            QThread::msleep(20);
        QCOMPARE(childStates(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestShellOpen)
#include "tst_shellopen.moc"

#include "catalog/opentarget.h"
#include "platform/programfolder.h"
#include "tests/support/xdghandler.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <unistd.h>

// Opening a target through the real xdg-open: the registered handler must
// receive the exact string, in the locale's character set, and the launcher
// must leave no process behind.
class TestShellOpen : public QObject {
    Q_OBJECT

private:
    XdgHandler m_handler;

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

    static QByteArray runProbe(const QStringList &arguments, const QProcessEnvironment &environment,
                               QByteArray *standardError = nullptr, int *exitCode = nullptr)
    {
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(KESMIRA_OPEN_PROBE), arguments);
        probe.waitForFinished(15000);
        if (standardError)
            *standardError = probe.readAllStandardError();
        if (exitCode)
            *exitCode = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
        return probe.readAllStandardOutput();
    }

private slots:
    void initTestCase() { QVERIFY(m_handler.isValid()); }
    void init() { m_handler.clear(); }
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
    }

    // The handler receives every byte as given; nothing escaped or encoded.
    void verbatim()
    {
        QFETCH(QString, target);
        catalog::openTarget(target);
        const QList<QByteArray> received = m_handler.waitForTargets(1);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first(), target.toUtf8());
    }

    // Playlists beside the program: folder and relative path joined as they
    // are, read anew at every open.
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
    // xdg-open opens only files that exist, so the playlist is put at /re_.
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

    // Under a GBK locale the handler gets GBK bytes, not UTF-8 and not
    // percent-encoded.
    void gbkLocale()
    {
        QTemporaryDir locales;
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), QStringLiteral("zh_CN"), QStringLiteral("-f"), QStringLiteral("GBK"),
                         locales.filePath(QStringLiteral("zh_CN.GBK"))});
        QVERIFY(localedef.waitForFinished(120000));
        if (localedef.exitCode() != 0 || !QFileInfo::exists(locales.filePath(QStringLiteral("zh_CN.GBK"))))
            QFAIL(qPrintable(QStringLiteral("localedef failed: ") + QString::fromLocal8Bit(localedef.readAllStandardError())));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LOCPATH"), locales.path());
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.GBK"));

        const QString target = QStringLiteral("rtsp://192.0.2.10:556/动作片/精武家庭jwjt.rm");
        int exitCode = -1;
        runProbe({QString::fromLatin1(target.toUtf8().toHex())}, environment, nullptr, &exitCode);
        QCOMPARE(exitCode, 0);
        const QByteArray gbk = "rtsp://192.0.2.10:556" + QByteArray::fromHex("2fb6afd7f7c6ac2fbeabcee4bcd2cda56a776a742e726d");
        QCOMPARE(m_handler.waitForTargets(1).value(0), gbk);

        // A character GBK cannot hold becomes '?', the rest stays.
        m_handler.clear();
        runProbe({QString::fromLatin1(QStringLiteral("mms://192.0.2.11/片😀.wmv").toUtf8().toHex())}, environment);
        QCOMPARE(m_handler.waitForTargets(1).value(0), "mms://192.0.2.11/" + QByteArray::fromHex("c6ac") + "?.wmv");
    }

    // Without an opener the launcher says so in one line and goes on.
    void openerMissing()
    {
        QTemporaryDir emptyPath;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), emptyPath.path());
        QByteArray standardError;
        int exitCode = -1;
        runProbe({QString::fromLatin1(QByteArray("rtsp://192.0.2.1/a.rm").toHex())}, environment, &standardError, &exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(standardError.count('\n'), 1);
        QVERIFY(standardError.contains("xdg-open"));
        QVERIFY(!standardError.contains("192.0.2.1"));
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

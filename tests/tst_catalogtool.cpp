#include "catalog/catalog.h"
#include "catalog/reachable.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The program as a user runs it: list, masking, and what bad usage gets.
class TestCatalogTool : public QObject {
    Q_OBJECT

private:
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    static Run run(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral(KESMIRA_CATALOG_TOOL), arguments);
        if (!process.waitForFinished(60000))
            process.kill();
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    // The stream addresses with a password that a user can reach.
    static QStringList reachableAddressesWithPasswords()
    {
        QStringList addresses;
        for (const catalog::ReachableEntry &entry : catalog::reachableEntries(catalog::Catalog::builtIn())) {
            const QString &target = entry.entry->target;
            if (entry.opensTarget() && target.section(QLatin1Char('/'), 2, 2).contains(QLatin1Char('@')))
                addresses << target;
        }
        return addresses;
    }

    static QString programFolder() { return QFileInfo(QStringLiteral(KESMIRA_CATALOG_TOOL)).absolutePath(); }

private slots:
    void passwords_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("shown");
        QTest::newRow("list") << QStringList{QStringLiteral("list")} << false;
        QTest::newRow("list --json") << QStringList{QStringLiteral("list"), QStringLiteral("--json")} << false;
        QTest::newRow("export m3u") << QStringList{QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("m3u")} << false;
        QTest::newRow("list --show-passwords") << QStringList{QStringLiteral("list"), QStringLiteral("--show-passwords")} << true;
    }
    // Every password is masked as user:***@host, unless asked for.
    void passwords()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, shown);
        const QStringList addresses = reachableAddressesWithPasswords();
        QCOMPARE(addresses.size(), 4);
        const Run result = run(arguments);
        QCOMPARE(result.exitCode, 0);
        for (const QString &address : addresses) {
            const QString authority = address.section(QLatin1Char('/'), 2, 2);
            const QString user = authority.section(QLatin1Char(':'), 0, 0);
            const QString password = authority.section(QLatin1Char(':'), 1).section(QLatin1Char('@'), 0, 0);
            const QString host = authority.section(QLatin1Char('@'), -1);
            QCOMPARE(result.out.contains(QLatin1Char(':') + password + QLatin1Char('@')), shown);
            if (!shown)
                QVERIFY2(result.out.contains(user + QLatin1String(":***@") + host), qPrintable(address));
        }
        // The hidden entry with a password is not reachable at all.
        QVERIFY(!result.out.contains(QLatin1String("vod2.stream.example/hy/wangjiaojietou")));
    }

    void listAsText()
    {
        const Run result = run({QStringLiteral("list")});
        QCOMPARE(result.exitCode, 0);
        const QStringList lines = result.out.split(QLatin1Char('\n'));
        const qsizetype title = lines.indexOf(QStringLiteral("  《功夫》  [movi122]"));
        QVERIFY2(title > 0, "the title with a submenu shows without its own target");
        QVERIFY(lines.at(title + 1).startsWith(QStringLiteral("    地址一  [movi122a]  rtsp://")));
        QVERIFY(lines.contains(QStringLiteral("      中央电视1套  [mianfeitv1101]  ") + programFolder() + QStringLiteral("/re_/c1.asx")));
        QVERIFY(lines.contains(QStringLiteral("  关于  [about]  (help command)")));
        QVERIFY(lines.contains(QStringLiteral("免费观看")));
        QVERIFY(!lines.contains(QStringLiteral("电视台")));
    }

    void listAsJson()
    {
        const Run result = run({QStringLiteral("list"), QStringLiteral("--json")});
        QCOMPARE(result.exitCode, 0);
        QJsonParseError error;
        const QJsonArray entries = QJsonDocument::fromJson(result.out.toUtf8(), &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(entries.size(), 320);
        QJsonObject playlist;
        for (const QJsonValue &value : entries) {
            if (value[QLatin1String("name")] == QLatin1String("oumei001"))
                playlist = value.toObject();
        }
        QCOMPARE(playlist[QLatin1String("action")].toString(), QStringLiteral("playlist"));
        QCOMPARE(playlist[QLatin1String("target")].toString(), programFolder() + QStringLiteral("/re_/m2.asx"));
        QCOMPARE(playlist[QLatin1String("path")].toArray(),
                 QJsonArray({QStringLiteral("免费观看"), QStringLiteral("《良太的夏天》")}));
    }

    void badUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList{} << "no command given";
        QTest::newRow("unknown command") << QStringList{QStringLiteral("play")} << "unknown command 'play'";
        QTest::newRow("unknown option") << QStringList{QStringLiteral("list"), QStringLiteral("--tree")} << "Unknown option '--tree'";
        QTest::newRow("stray argument") << QStringList{QStringLiteral("list"), QStringLiteral("all")} << "unexpected argument 'all'";
        QTest::newRow("export without format") << QStringList{QStringLiteral("export")} << "export needs --format";
        QTest::newRow("unknown format") << QStringList{QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("pls")}
                                        << "unknown format 'pls'";
        QTest::newRow("no jobs") << QStringList{QStringLiteral("check"), QStringLiteral("--jobs"), QStringLiteral("0")} << "--jobs";
        QTest::newRow("time-out not a number") << QStringList{QStringLiteral("check"), QStringLiteral("--timeout"), QStringLiteral("soon")}
                                               << "--timeout";
        QTest::newRow("targets file missing")
            << QStringList{QStringLiteral("check"), QStringLiteral("--targets"), QStringLiteral("/nonexistent/targets.txt")}
            << "cannot read /nonexistent/targets.txt";
    }
    // Bad usage says what is wrong on standard error, prints nothing else
    // and exits with 2, before anything is probed.
    void badUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run result = run(arguments);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QVERIFY(result.out.isEmpty());
    }

    void unwritableOutput_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::newRow("folder missing") << "missing/kesmira.xspf";
        QTest::newRow("parent is a file") << "file/kesmira.xspf";
        QTest::newRow("target is a folder") << "folder";
    }
    // An output that cannot be written is bad usage and leaves no file,
    // whole or partial, behind.
    void unwritableOutput()
    {
        QFETCH(QString, relativePath);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        const Run result = run({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("xspf"),
                                QStringLiteral("-o"), dir.filePath(relativePath)});
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(QStringLiteral("cannot write")), qPrintable(result.err));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        QVERIFY(QDir(dir.filePath(QStringLiteral("folder"))).isEmpty());
    }

    void help()
    {
        const Run result = run({QStringLiteral("--help")});
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.out.contains(QStringLiteral("export --format m3u|xspf")));
    }
};

QTEST_GUILESS_MAIN(TestCatalogTool)
#include "tst_catalogtool.moc"

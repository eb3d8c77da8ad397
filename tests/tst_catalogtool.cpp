#include "buildsettings.h"
#include "catalog/catalog.h"
#include "catalog/reachable.h"
#include "tests/support/gbklocale.h"
#include "tests/support/process.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The program as a user runs it: list, masking, and what bad usage gets.
class TestCatalogTool : public QObject {
    Q_OBJECT

private:
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    static Run run(const QStringList &arguments) { return finished(start(arguments)); }

    // The tool with its data and settings folders in `home`.
    static Run runWithHome(const QTemporaryDir &home, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(KESMIRA_CATALOG_TOOL), arguments);
        return finished(process);
    }

    static std::unique_ptr<QProcess> start(const QStringList &arguments, const QString &program = QStringLiteral(KESMIRA_CATALOG_TOOL))
    {
        auto process = std::make_unique<QProcess>();
        process->start(program, arguments);
        return process;
    }

    static Run finished(const std::unique_ptr<QProcess> &process)
    {
        const support::ProcessRun run = support::finishProcess(*process);
        return {run.exitCode, run.outText(), run.errText()};
    }

    // The kind of file at a path (S_IFREG, S_IFIFO, S_IFCHR...), 0 for none.
    static mode_t fileType(const QByteArray &path)
    {
        struct stat status {};
        return ::lstat(path.constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
    }

    // Runs the tool through the shell, so that arguments can be any bytes:
    // QProcess would hand them over as UTF-8. `command` follows the tool's
    // name, with its arguments quoted for sh.
    static std::unique_ptr<QProcess> shell(const QByteArray &command, const QProcessEnvironment &environment,
                                           const QString &folder)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(folder);
        process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
                                                   QString::fromLatin1("exec \"$0\" " + command), QStringLiteral(KESMIRA_CATALOG_TOOL)});
        return process;
    }

    // "printf '\\312\\344'" for the bytes CA E4: any bytes, spelled in ASCII.
    static QByteArray spelled(const QByteArray &bytes)
    {
        QByteArray octal;
        for (const char byte : bytes)
            octal += '\\' + QByteArray::number(static_cast<unsigned char>(byte), 8);
        return "\"$(printf '" + octal + "')\"";
    }

    GbkLocale m_gbk;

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
    // The command-line tool stands on the core alone: no widgets, no
    // graphics, no window system, so it runs where no display is.
    void linksNoGraphics()
    {
        const support::ProcessRun ldd = support::runProcess(QStringLiteral("ldd"), {QStringLiteral(KESMIRA_CATALOG_TOOL)});
        QCOMPARE(ldd.exitCode, 0);
        QVERIFY(ldd.outText().contains(QLatin1String("libQt6Core.so")));
        for (const char *library : {"libQt6Widgets", "libQt6Gui", "libQt6DBus", "libX11", "libxcb", "libEGL", "libGL", "libOpenGL",
                                    "libwayland"})
            QVERIFY2(!ldd.outText().contains(QLatin1String(library)), qPrintable(QString::fromLatin1(library) + QLatin1Char('\n') + ldd.outText()));
    }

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
        QVERIFY(lines.contains(QStringLiteral("  关于  [about]  (shows the box \"KesmiraV" KESMIRA_VERSION "\")")));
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
        QTest::newRow("unknown option, one dash") << QStringList{QStringLiteral("list"), QStringLiteral("-tree")} << "Unknown option '-tree'";
        QTest::newRow("unknown option with a value")
            << QStringList{QStringLiteral("check"), QStringLiteral("--bogus=1")} << "Unknown option '--bogus'\nTry 'kesmira-catalog check --help'.";
        QTest::newRow("stray argument") << QStringList{QStringLiteral("list"), QStringLiteral("all")} << "unexpected argument 'all'";
        QTest::newRow("export without format") << QStringList{QStringLiteral("export")} << "export needs --format";
        QTest::newRow("unknown format") << QStringList{QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("pls")}
                                        << "unknown format 'pls'";
        QTest::newRow("no jobs") << QStringList{QStringLiteral("check"), QStringLiteral("--jobs"), QStringLiteral("0")} << "--jobs";
        QTest::newRow("time-out not a number") << QStringList{QStringLiteral("check"), QStringLiteral("--timeout"), QStringLiteral("soon")}
                                               << "--timeout";
        QTest::newRow("favourites and recent at once")
            << QStringList{QStringLiteral("list"), QStringLiteral("--favourites"), QStringLiteral("--recent")}
            << "--favourites and --recent cannot be combined";
        QTest::newRow("recent is no export") << QStringList{QStringLiteral("export"), QStringLiteral("--format"),
                                                            QStringLiteral("m3u"), QStringLiteral("--recent")}
                                             << "Unknown option '--recent'";
        QTest::newRow("targets file missing")
            << QStringList{QStringLiteral("check"), QStringLiteral("--targets"), QStringLiteral("/nonexistent/targets.txt")}
            << "cannot read /nonexistent/targets.txt";
        QTest::newRow("a list of targets is not kept")
            << QStringList{QStringLiteral("check"), QStringLiteral("--save"), QStringLiteral("--targets"), QStringLiteral("/dev/null")}
            << "--save keeps a check of the catalog; it cannot go with --targets";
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

    // The favourites and recent opens the launcher keeps, read from the same
    // file: the user's order, entries the catalog lost left out.
    // The user's own lists from the command line: import with its report by
    // line, lists, list and export with --lists, refresh keeping the last
    // copy, remove with the list's favourites, and bad usage.
    void ownLists()
    {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        const auto runIn = [&environment](const QStringList &arguments) {
            auto process = std::make_unique<QProcess>();
            process->setProcessEnvironment(environment);
            process->start(QStringLiteral(KESMIRA_CATALOG_TOOL), arguments);
            return finished(process);
        };
        const QString playlist = home.filePath(QStringLiteral("tv.m3u"));
        const auto writeList = [&playlist](const QByteArray &content) {
            QFile file(playlist);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        };
        writeList("#EXTM3U\n#EXTINF:-1 group-title=\"新闻\",News\nrtsp://user:secret@tv.example/news\n"
                  "#EXTINF:-1,Shell\n/bin/sh\n#EXTINF:-1,Film\nfilm.mkv\n");

        Run imported = runIn({QStringLiteral("import"), playlist});
        QCOMPARE(imported.exitCode, 0);
        QCOMPARE(imported.out, QStringLiteral("Imported \"tv\": 2 entries, 1 line skipped.\n"));
        QCOMPARE(imported.err, QStringLiteral("kesmira-catalog: %1: line 5: 'sh' is not a media or playlist file\n").arg(playlist));
        QCOMPARE(runIn({QStringLiteral("import"), playlist, QStringLiteral("--name"), QStringLiteral("tv")}).err,
                 QStringLiteral("kesmira-catalog: cannot import %1: a list named \"tv\" exists already\n").arg(playlist));

        const QJsonArray lists = QJsonDocument::fromJson(runIn({QStringLiteral("lists"), QStringLiteral("--json")}).out.toUtf8()).array();
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists.at(0)[QLatin1String("name")].toString(), QStringLiteral("tv"));
        QCOMPARE(lists.at(0)[QLatin1String("entries")].toInt(), 2);

        const QJsonArray listed = QJsonDocument::fromJson(
            runIn({QStringLiteral("list"), QStringLiteral("--lists"), QStringLiteral("--json")}).out.toUtf8()).array();
        QStringList own;
        for (const QJsonValue &entry : listed) {
            const QJsonObject object = entry.toObject();
            if (object[QLatin1String("path")].toArray().at(0).toString() == QStringLiteral("我的列表"))
                own << object[QLatin1String("path")].toVariant().toStringList().join(QLatin1Char('/')) + QLatin1Char(' ')
                           + object[QLatin1String("target")].toString();
        }
        QCOMPARE(own, (QStringList{"我的列表/tv ", "我的列表/tv/新闻 ", "我的列表/tv/新闻/News rtsp://user:***@tv.example/news",
                                   "我的列表/tv/Film " + QDir::cleanPath(home.path()) + "/film.mkv"}));
        const Run exported = runIn({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("m3u"), QStringLiteral("--lists")});
        QVERIFY(exported.out.contains(QStringLiteral("\nrtsp://user:***@tv.example/news\n")));
        QVERIFY(!runIn({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("m3u")}).out.contains(QStringLiteral("tv.example/news")));
        // One list alone, as it is, and the faults of asking for one.
        const Run alone = runIn({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("m3u"), QStringLiteral("--list"),
                                 QStringLiteral("tv")});
        QCOMPARE(alone.out, QStringLiteral("#EXTM3U\n#EXTINF:-1 group-title=\"新闻\",News\nrtsp://user:***@tv.example/news\n"
                                           "#EXTINF:-1 group-title=\"\",Film\n") + QDir::cleanPath(home.path()) + "/film.mkv\n");
        const Run missing = runIn({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("m3u"), QStringLiteral("--list"),
                                   QStringLiteral("无此")});
        QCOMPARE(missing.exitCode, 2);
        QCOMPARE(missing.err, QStringLiteral("kesmira-catalog: there is no list named \"无此\"\n"));
        QCOMPARE(runIn({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("m3u"), QStringLiteral("--list"),
                        QStringLiteral("tv"), QStringLiteral("--lists")}).exitCode, 2);

        // Refreshed from the file; a file gone keeps the last copy.
        writeList("#EXTM3U\nhttp://tv.example/one\nhttp://tv.example/two\nhttp://tv.example/three\n");
        QCOMPARE(runIn({QStringLiteral("refresh")}).out, QStringLiteral("Refreshed \"tv\": 3 entries, 0 lines skipped.\n"));
        QFile::remove(playlist);
        const Run failed = runIn({QStringLiteral("refresh"), QStringLiteral("tv")});
        QCOMPARE(failed.exitCode, 2);
        QCOMPARE(failed.err, QStringLiteral("kesmira-catalog: \"tv\" not refreshed, its last copy kept: its file is gone\n"));
        QVERIFY(runIn({QStringLiteral("lists")}).out.startsWith(QStringLiteral("tv  3 entries")));

        // Names are text in the locale's character set.
        QCOMPARE(runIn({QStringLiteral("import"), playlist.chopped(7) + QStringLiteral("missing.m3u")}).exitCode, 2);
        // A text file named .m3u is no list, however many of its lines look like paths.
        QFile::copy(QFINDTESTDATA("tst_catalogtool.cpp"), playlist);
        const Run text = runIn({QStringLiteral("import"), playlist, QStringLiteral("--name"), QStringLiteral("电视")});
        QCOMPARE(text.exitCode, 2);
        QVERIFY2(text.err.contains(QStringLiteral(": it does not read as a playlist: ")), qPrintable(text.err));
        QFile::remove(playlist);
        writeList("#EXTM3U\nhttp://tv.example/one\n");
        QCOMPARE(runIn({QStringLiteral("import"), playlist, QStringLiteral("--name"), QStringLiteral("电视")}).out,
                 QStringLiteral("Imported \"电视\": 1 entry, 0 lines skipped.\n"));
        QVERIFY(runIn({QStringLiteral("lists")}).out.contains(QStringLiteral("电视  1 entries")));
        QCOMPARE(runIn({QStringLiteral("remove"), QStringLiteral("电视")}).exitCode, 0);
        QFile::remove(playlist);

        QCOMPARE(runIn({QStringLiteral("remove"), QStringLiteral("tv")}).exitCode, 0);
        QCOMPARE(runIn({QStringLiteral("lists")}).out, QString());
        const Run gone = runIn({QStringLiteral("remove"), QStringLiteral("tv")});
        QCOMPARE(gone.exitCode, 2);
        QCOMPARE(gone.err, QStringLiteral("kesmira-catalog: cannot remove tv: there is no list named \"tv\"\n"));

        struct Refused {
            QStringList arguments;
            QString error;
        };
        const Refused refused[] = {
            {{QStringLiteral("import")}, QStringLiteral("import needs a playlist file or an http(s) address")},
            {{QStringLiteral("import"), QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("unexpected argument 'b'")},
            {{QStringLiteral("import"), playlist}, QStringLiteral("cannot import %1: there is no such file").arg(playlist)},
            {{QStringLiteral("import"), home.path()}, QStringLiteral("cannot import %1: a folder, not a file").arg(home.path())},
            {{QStringLiteral("import"), QStringLiteral("x.m3u"), QStringLiteral("--name"), QStringLiteral(" ")},
             QStringLiteral("a list needs a name")},
            {{QStringLiteral("remove")}, QStringLiteral("remove needs the name of a list")},
            {{QStringLiteral("refresh"), QStringLiteral("nothing")}, QStringLiteral("there is no list named \"nothing\"")},
        };
        for (const Refused &refusal : refused) {
            const Run run = runIn(refusal.arguments);
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.err.startsWith(QStringLiteral("kesmira-catalog: ") + refusal.error), qPrintable(run.err));
        }
    }

    // A full disk: a refresh that cannot keep the list says so, in the
    // system's words, with a failing status, and the last copy stays whole.
    // A small file system of its own, in a mount namespace of this user.
    void fullDisk()
    {
        QTemporaryDir home;
        const QString playlist = home.filePath(QStringLiteral("tv.m3u"));
        QFile file(playlist);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#EXTM3U\n#EXTINF:-1,A\nhttp://a.example/a\n#EXTINF:-1,B\nhttp://a.example/b\n");
        file.close();
        const QString script = QStringLiteral(
            "mount -t tmpfs -o size=128k tmpfs \"$1\" || exit 77\n"
            "export XDG_DATA_HOME=\"$1/data\" XDG_CONFIG_HOME=\"$1/config\" LC_ALL=C.UTF-8\n"
            "\"$2\" import \"$3\" >/dev/null || exit 78\n"
            "cp \"$1\"/data/kesmira/lists/*.list \"$4/before.list\"\n"
            "printf '#EXTINF:-1,C\\nhttp://a.example/c\\n' >> \"$3\"\n"
            "dd if=/dev/zero of=\"$1/filler\" bs=1k 2>/dev/null\n"
            "\"$2\" refresh; echo \"status=$?\"\n"
            "cmp \"$1\"/data/kesmira/lists/*.list \"$4/before.list\" && echo kept-whole\n");
        const QString mountPoint = home.filePath(QStringLiteral("full"));
        QVERIFY(QDir().mkpath(mountPoint));
        QProcess process;
        process.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("/bin/sh"), QStringLiteral("-c"), script,
                                                  QStringLiteral("sh"), mountPoint, QStringLiteral(KESMIRA_CATALOG_TOOL), playlist,
                                                  home.path()});
        const support::ProcessRun ran = support::finishProcess(process);
        if (ran.exitCode == 77 || ran.errText().contains(QLatin1String("unshare failed")))
            QSKIP("no mount namespace for this user here (user namespaces off)");
        QCOMPARE(ran.exitCode, 0);
        QVERIFY2(!ran.outText().contains(QLatin1String("status=0")), qPrintable(ran.outText()));
        QVERIFY2(ran.errText().contains(QLatin1String("No space left on device")), qPrintable(ran.errText()));
        QVERIFY2(ran.outText().contains(QLatin1String("kept-whole")), qPrintable(ran.outText() + ran.errText()));
    }

    // A lists folder that cannot be read is said so, and is no answer of
    // "no lists": the status fails.
    void listsFolderUnreadable()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("data/kesmira"))));
        QFile notAFolder(home.filePath(QStringLiteral("data/kesmira/lists")));
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        notAFolder.close();
        const Run ran = runWithHome(home, {QStringLiteral("lists")});
        QCOMPARE(ran.exitCode, 2);
        QVERIFY2(ran.err.contains(QLatin1String("cannot be read: no list is shown")), qPrintable(ran.err));
    }

    // A damaged favourites file is set aside and said so, though the tool
    // runs no event loop.
    void damagedFavouritesTold()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("data/kesmira"))));
        QFile damaged(home.filePath(QStringLiteral("data/kesmira/habits.json")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("{\"format\": 1, \"favourites\": [");
        damaged.close();
        const Run ran = runWithHome(home, {QStringLiteral("list"), QStringLiteral("--favourites")});
        QCOMPARE(ran.exitCode, 0);
        QVERIFY2(ran.err.contains(QLatin1String("habits.json.damaged-")), qPrintable(ran.err));
    }

    void favouritesAndRecent()
    {
        QTemporaryDir data;
        QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("kesmira"))));
        QFile kept(data.filePath(QStringLiteral("kesmira/habits.json")));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write(R"({"format": 1, "favourites": ["movi104", "gone", "oumei001"],
                     "recent": [{"name": "movi213a", "opened": "2026-12-14T03:00:00Z"},
                                {"name": "movi104", "opened": "2026-12-13T03:00:00Z"}]})");
        kept.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        const auto names = [&environment](const QStringList &arguments) {
            QProcess tool;
            tool.setProcessEnvironment(environment);
            tool.start(QStringLiteral(KESMIRA_CATALOG_TOOL), arguments);
            tool.waitForFinished(60000);
            QStringList listed;
            for (const QJsonValue &entry : QJsonDocument::fromJson(tool.readAllStandardOutput()).array())
                listed.append(entry.toObject().value(QLatin1String("name")).toString());
            return listed;
        };
        QCOMPARE(names({QStringLiteral("list"), QStringLiteral("--favourites"), QStringLiteral("--json")}),
                 (QStringList{"movi104", "oumei001"}));
        QCOMPARE(names({QStringLiteral("list"), QStringLiteral("--recent"), QStringLiteral("--json")}),
                 (QStringList{"movi213a", "movi104"}));
        // As text, each with the menu path it is found by.
        QProcess listed;
        listed.setProcessEnvironment(environment);
        listed.start(QStringLiteral(KESMIRA_CATALOG_TOOL), {QStringLiteral("list"), QStringLiteral("--recent")});
        listed.waitForFinished(60000);
        const QStringList recentLines = QString::fromUtf8(listed.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(recentLines.size(), 2);
        const catalog::Entry *recent = catalog::Catalog::builtIn().find(QStringLiteral("movi213a"));
        QVERIFY2(recentLines.front().startsWith(QStringLiteral("欧美大片 › 《决战2025》 › ") + recent->caption + QStringLiteral("  [movi213a]  rtsp://")),
                 qPrintable(recentLines.front()));

        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(KESMIRA_CATALOG_TOOL),
                   {QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("m3u"), QStringLiteral("--favourites")});
        tool.waitForFinished(60000);
        const QByteArrayList lines = tool.readAllStandardOutput().split('\n');
        QByteArrayList locations;
        for (const QByteArray &line : lines)
            if (!line.isEmpty() && !line.startsWith('#'))
                locations.append(line);
        QCOMPARE(locations.size(), 2);
        QCOMPARE(locations.at(0), catalog::Catalog::builtIn().find(QStringLiteral("movi104"))->target.toUtf8());
        QVERIFY(locations.at(1).endsWith("/re_/" + QFileInfo(catalog::Catalog::builtIn().find(QStringLiteral("oumei001"))->target).fileName().toUtf8()));
        // Reading never writes: the file is as it was.
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll().contains("gone"));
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

    void outputs_data()
    {
        QTest::addColumn<QString>("output");     // %D: a fresh folder
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");      // part of the message; empty: none
        QTest::addColumn<QString>("written");    // where the playlist must arrive: a path, "stdout" or ""
        QTest::newRow("new file") << "%D/new.m3u" << 0 << "" << "%D/new.m3u";
        QTest::newRow("regular file replaced") << "%D/old.m3u" << 0 << "" << "%D/old.m3u";
        QTest::newRow("link to a regular file") << "%D/link.m3u" << 0 << "" << "%D/old.m3u";
        QTest::newRow("FIFO") << "%D/fifo" << 0 << "" << "%D/from-fifo";
        QTest::newRow("/dev/stdout") << "/dev/stdout" << 0 << "" << "stdout";
        QTest::newRow("/dev/null") << "/dev/null" << 0 << "" << "";
        QTest::newRow("/dev/full") << "/dev/full" << 2 << "cannot write /dev/full: No space left on device" << "";
    }
    // A regular file (or a new name) is replaced whole; whatever else exists
    // is written to as it is and stays what it was; a failed write is an
    // error.
    void outputs()
    {
        QFETCH(QString, output);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        QFETCH(QString, written);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        output.replace(QLatin1String("%D"), dir.path());
        written.replace(QLatin1String("%D"), dir.path());
        QFile old(dir.filePath(QStringLiteral("old.m3u")));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old\n") == 4);
        old.close();
        QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(QFile::link(old.fileName(), dir.filePath(QStringLiteral("link.m3u"))));
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600) == 0);
        // The FIFO's reader, as a player reading a stream would be.
        QProcess reader;
        reader.setStandardInputFile(QStringLiteral("/dev/null"));
        reader.setStandardOutputFile(dir.filePath(QStringLiteral("from-fifo")));
        reader.start(QStringLiteral("cat"), {dir.filePath(QStringLiteral("fifo"))});
        QVERIFY(reader.waitForStarted());

        const QByteArray outputBytes = QFile::encodeName(output);
        const mode_t typeBefore = fileType(outputBytes);
        const Run result = run({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("m3u"),
                                QStringLiteral("-o"), output});
        if (reader.state() != QProcess::NotRunning && !output.endsWith(QLatin1String("fifo"))) {
            // The FIFO had no writer: let its reader go.
            const int fifo = ::open(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), O_WRONLY | O_NONBLOCK);
            if (fifo >= 0)
                ::close(fifo);
        }
        QVERIFY(reader.waitForFinished(10000));

        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(error.isEmpty() ? result.err.isEmpty() : result.err.contains(error), qPrintable(result.err));
        QVERIFY(!result.err.contains(QLatin1String("Try")));
        if (typeBefore != 0)
            QCOMPARE(fileType(outputBytes), typeBefore);
        if (written == QLatin1String("stdout")) {
            QVERIFY(result.out.startsWith(QLatin1String("#EXTM3U\n")));
        } else if (!written.isEmpty()) {
            QFile arrived(written);
            QVERIFY(arrived.open(QIODevice::ReadOnly));
            QVERIFY(arrived.readAll().startsWith("#EXTM3U\n"));
        }
        // A replaced file keeps its permissions; nothing is left beside it.
        QCOMPARE(old.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("link.m3u"))).isSymLink());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).size(),
                 output.endsWith(QLatin1String("new.m3u")) ? 5 : 4);
    }

    void standardOutputLost_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("closedPipe");  // else /dev/full
        const QList<QStringList> commands{
            {QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("xspf")},
            {QStringLiteral("list")},
            {QStringLiteral("list"), QStringLiteral("--json")},
            {QStringLiteral("--help")},
            {QStringLiteral("check"), QStringLiteral("--help")},
            {QStringLiteral("check"), QStringLiteral("--targets"), QStringLiteral("/dev/null")},
        };
        for (const QStringList &command : commands) {
            QTest::addRow("%s > /dev/full", qPrintable(command.join(QLatin1Char(' ')))) << command << false;
            QTest::addRow("%s | closed", qPrintable(command.join(QLatin1Char(' ')))) << command << true;
        }
    }
    // Output that does not arrive is an error, told in one line, whether
    // the disk is full or the reader has gone (with SIGPIPE ignored, as a
    // caller may leave it).
    void standardOutputLost()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, closedPipe);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (arguments.contains(QLatin1String("/dev/null")))
            arguments.last() = dir.filePath(QStringLiteral("empty.txt"));
        QFile(dir.filePath(QStringLiteral("empty.txt"))).open(QIODevice::WriteOnly);
        int pipeEnds[2] = {-1, -1};
        QProcess process;
        if (closedPipe) {
            QVERIFY(::pipe(pipeEnds) == 0);
            ::close(pipeEnds[0]);
            const int writeEnd = pipeEnds[1];
            process.setChildProcessModifier([writeEnd] {
                ::dup2(writeEnd, STDOUT_FILENO);
                std::signal(SIGPIPE, SIG_IGN);
            });
        } else {
            process.setStandardOutputFile(QStringLiteral("/dev/full"));
        }
        process.start(QStringLiteral(KESMIRA_CATALOG_TOOL), arguments);
        QVERIFY(process.waitForFinished(60000));
        if (closedPipe)
            ::close(pipeEnds[1]);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 2);
        QCOMPARE(err, closedPipe ? QStringLiteral("kesmira-catalog: cannot write standard output: Broken pipe\n")
                                 : QStringLiteral("kesmira-catalog: cannot write standard output: No space left on device\n"));
    }

    void targetLists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("FIFO") << "fifo" << "not a regular file";
        QTest::newRow("/dev/zero") << "/dev/zero" << "not a regular file";
        QTest::newRow("folder") << "folder" << "a folder, not a file";
        QTest::newRow("more than 16 MiB") << "large.txt" << "too large (more than 16 MiB)";
        QTest::newRow("missing") << "missing.txt" << "No such file or directory";
    }
    // A target list that is no regular file of bounded size is refused at
    // once: nothing blocks, nothing is read without end.
    void targetLists()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600) == 0);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QFile large(dir.filePath(QStringLiteral("large.txt")));
        QVERIFY(large.open(QIODevice::WriteOnly) && large.resize((16 << 20) + 1));
        large.close();
        const QString path = name.startsWith(QLatin1Char('/')) ? name : dir.filePath(name);
        const Run result = run({QStringLiteral("check"), QStringLiteral("--targets"), path});
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.err, QStringLiteral("kesmira-catalog: cannot read %1: %2\n").arg(path, error));
        QVERIFY(result.out.isEmpty());
    }

    void commandHelp_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("option");
        for (const char *command : {"list", "export", "check"}) {
            for (const char *option : {"--help", "-h"})
                QTest::addRow("%s %s", command, option) << command << option;
        }
    }
    // Every command tells its own usage.
    void commandHelp()
    {
        QFETCH(QString, command);
        QFETCH(QString, option);
        const Run result = run({command, option});
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.out.startsWith(QStringLiteral("Usage: kesmira-catalog %1 ").arg(command)), qPrintable(result.out));
        QVERIFY(result.err.isEmpty());
    }

    // Names typed under a GBK locale are the bytes typed; text comes out in
    // the locale's character set, JSON in UTF-8.
    void gbkLocale()
    {
        if (!m_gbk.error().isEmpty())
            QFAIL(qPrintable(m_gbk.error()));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray output = QByteArray::fromHex("cae4b3f6") + ".m3u";   // 输出.m3u
        const QByteArray targets = QByteArray::fromHex("c4bfb1ea") + ".txt";  // 目标.txt
        const int list = ::open((QFile::encodeName(dir.path()) + '/' + targets).constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(list >= 0);
        ::close(list);

        auto exported = shell("export --format m3u -o " + spelled(output), m_gbk.environment(), dir.path());
        QVERIFY(exported->waitForFinished(60000));
        QCOMPARE(exported->exitCode(), 0);
        QCOMPARE(fileType(QFile::encodeName(dir.path()) + '/' + output), mode_t(S_IFREG));

        auto checked = shell("check --targets " + spelled(targets), m_gbk.environment(), dir.path());
        QVERIFY(checked->waitForFinished(60000));
        QCOMPARE(checked->exitCode(), 0);
        QVERIFY(checked->readAllStandardOutput().contains("0 of 0 targets dead"));

        auto text = shell("list", m_gbk.environment(), dir.path());
        auto json = shell("list --json", m_gbk.environment(), dir.path());
        QVERIFY(text->waitForFinished(60000) && json->waitForFinished(60000));
        const QByteArray textOut = text->readAllStandardOutput();
        QVERIFY(textOut.startsWith(QByteArray::fromHex("cdf8c2e7b5e7cad30a")));  // 网络电视, in GBK
        QVERIFY(json->readAllStandardOutput().contains(QStringLiteral("\"网络电视\"").toUtf8()));
    }

    // A program folder whose name is not UTF-8 is named by its own bytes:
    // as they are in M3U, percent-encoded in XSPF, in the locale's set in
    // text; never as a path through a descriptor of this process.
    void programFolderNotUtf8()
    {
        if (!m_gbk.error().isEmpty())
            QFAIL(qPrintable(m_gbk.error()));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray folder = QFile::encodeName(dir.path()) + '/' + QByteArray::fromHex("bddacabf");  // 节目
        QVERIFY(::mkdir(folder.constData(), 0755) == 0 && ::mkdir((folder + "/re_").constData(), 0755) == 0);
        const QString copy = dir.filePath(QStringLiteral("tool"));
        QVERIFY(QFile::copy(QStringLiteral(KESMIRA_CATALOG_TOOL), copy));
        QVERIFY(::rename(QFile::encodeName(copy).constData(), (folder + "/kesmira-catalog").constData()) == 0);
        const QByteArray tool = folder + "/kesmira-catalog";

        const auto output = [&](const QByteArray &arguments) {
            QProcess process;
            process.setProcessEnvironment(m_gbk.environment());
            process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1("exec " + spelled(tool) + ' ' + arguments)});
            process.waitForFinished(60000);
            return process.readAllStandardOutput();
        };
        const QByteArray m3u = output("export --format m3u");
        QVERIFY2(m3u.contains('\n' + folder + "/re_/c1.asx\n"), m3u.constData());
        const QByteArray xspf = output("export --format xspf");
        QVERIFY2(xspf.contains("<location>file://" + QUrl::toPercentEncoding(dir.path(), "/")
                               + "/%BD%DA%CA%BF/re_/c1.asx</location>"),
                 xspf.constData());
        for (const QByteArray &arguments : {QByteArray("list"), QByteArray("check --timeout 0.1 --jobs 256")}) {
            const QByteArray text = output(arguments);
            QVERIFY2(text.contains(folder + "/re_/c1.asx"), arguments.constData());
            QVERIFY(!text.contains("/proc/self/fd"));
        }
        ::unlink(tool.constData());
        ::rmdir((folder + "/re_").constData());
        ::rmdir(folder.constData());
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

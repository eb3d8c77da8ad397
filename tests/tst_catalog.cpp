#include "catalog/catalog.h"
#include "catalog/directory.h"
#include "catalog/entryaction.h"
#include "tests/support/process.h"
#include "tests/support/xdghandler.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Reading the catalog's JSON form: faults are named, never half-read. And
// the catalog as its maintainer keeps it: edited by hand, its readings filled
// in and its faults found by tools/catalog.py.
class TestCatalog : public QObject {
    Q_OBJECT

private:
    // Fixtures are written with single quotes to stay readable.
    static QByteArray json(const char *text) { return QByteArray(text).replace('\'', '"'); }

    using ToolRun = support::ProcessRun;
    // tools/catalog.py on a copy of the catalog.
    static ToolRun catalogTool(const QString &copy, const QStringList &options = {})
    {
        return support::runProcess(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(KESMIRA_SOURCE_DIR "/tools/catalog.py")}
                                                                          + options + QStringList{QStringLiteral("--file"), copy});
    }

    // The shipped catalog with `lines` put before the entry named `before`.
    static QByteArray catalogWith(const QByteArray &lines, const QByteArray &before)
    {
        QFile shipped(QStringLiteral(KESMIRA_SOURCE_DIR "/catalog/catalog.json"));
        if (!shipped.open(QIODevice::ReadOnly))
            return {};
        QByteArray text = shipped.readAll();
        const qsizetype at = text.indexOf("{\"name\": \"" + before + "\"");
        const qsizetype lineStart = text.lastIndexOf('\n', at) + 1;
        return text.insert(lineStart, lines);
    }

    static bool write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private slots:
    void faults_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("fault");
        QTest::newRow("not json") << QByteArray("{carriers: ") << "";
        QTest::newRow("entry without a name") << json("{'carriers':[{'name':'Form1','menus':[{'caption':'x'}]}]}")
                                              << "an entry has no name";
        QTest::newRow("two actions") << json("{'carriers':[{'name':'Form1','menus':[{'name':'m','caption':'m',"
            "'children':[{'name':'a','caption':'a','stream':'rtsp://192.0.2.1/a.rm','playlist':'/re_/a.asx'}]}]}]}")
                                     << "entry a has an unusable action";
        QTest::newRow("empty stream") << json("{'carriers':[{'name':'Form1','menus':[{'name':'m','caption':'m',"
            "'children':[{'name':'a','caption':'a','stream':''}]}]}]}")
                                      << "entry a has an unusable action";
    }
    void faults()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, fault);
        QString error;
        const catalog::Catalog parsed = catalog::Catalog::fromJson(json, &error);
        QVERIFY(!error.isEmpty());
        if (!fault.isEmpty())
            QCOMPARE(error, fault);
        QVERIFY(parsed.carriers().empty());
    }

    // Entries are found by name across carriers; equal captions do not mix.
    void findByName()
    {
        QString error;
        const catalog::Catalog parsed = catalog::Catalog::fromJson(json("{'carriers':["
            "{'name':'Form1','menus':[{'name':'top','caption':'T','children':["
            "{'name':'a','caption':'same','stream':'rtsp://192.0.2.1/a.rm'},"
            "{'name':'b','caption':'same','hidden':true,'playlist':'/re_/b.asx'}]}]},"
            "{'name':'Form3','menus':[{'name':'other','caption':'O','children':[{'name':'c','caption':'C','help':true}]}]}]}"),
                                                                   &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(parsed.find(QStringLiteral("a"))->target, QStringLiteral("rtsp://192.0.2.1/a.rm"));
        QCOMPARE(parsed.find(QStringLiteral("b"))->action, catalog::ActionKind::Playlist);
        QVERIFY(parsed.find(QStringLiteral("b"))->hidden);
        QCOMPARE(parsed.find(QStringLiteral("c"))->action, catalog::ActionKind::Help);
        QCOMPARE(parsed.carrier(QStringLiteral("Form3"))->menus.front().name, QStringLiteral("other"));
        QVERIFY(!parsed.find(QStringLiteral("same")));
        QVERIFY(!parsed.carrier(QStringLiteral("Form2")));
    }

    // Adding a title is editing the file and running the tool: it fills in
    // the reading, the check passes, the program reads the title and opens
    // what it names.
    void maintainerAddsATitle()
    {
        XdgHandler handler;
        QVERIFY(handler.isValid());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString copy = dir.filePath(QStringLiteral("catalog.json"));
        QVERIFY(write(copy, catalogWith("{\"name\": \"movi999\", \"caption\": \"《英雄》\", \"children\": [\n"
                                        "{\"name\": \"movi999a\", \"caption\": \"地址一\", "
                                        "\"stream\": \"rtsp://192.0.2.99/movie/英雄 [1].rmvb\"}]},\n",
                                        "movi107")));

        const ToolRun before = catalogTool(copy, {QStringLiteral("--check")});
        QCOMPARE(before.exitCode, 1);
        QVERIFY2(before.errText().contains(QLatin1String("movi999")), qPrintable(before.errText()));
        QCOMPARE(catalogTool(copy).exitCode, 0);
        const ToolRun after = catalogTool(copy, {QStringLiteral("--check")});
        QVERIFY2(after.exitCode == 0, qPrintable(after.errText()));

        QFile filled(copy);
        QVERIFY(filled.open(QIODevice::ReadOnly));
        QString error;
        const catalog::Catalog edited = catalog::Catalog::fromJson(filled.readAll(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(edited.find(QStringLiteral("movi999"))->pinyin, QStringLiteral("ying xiong"));
        const catalog::Entry *source = edited.find(QStringLiteral("movi999a"));
        QVERIFY(source);
        QCOMPARE(source->pinyin, QStringLiteral("di zhi yi"));
        catalog::Directory(edited).open(*source);
        QCOMPARE(handler.waitForTargets(1), QList<QByteArray>{QStringLiteral("rtsp://192.0.2.99/movie/英雄 [1].rmvb").toUtf8()});
    }

    void maintainerFaults_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("fault");
        QTest::newRow("a name taken") << QByteArray("{\"name\": \"movi106a\", \"caption\": \"x\"},\n")
                                      << "the name is taken by another entry";
        QTest::newRow("a real host") << QByteArray("{\"name\": \"movi999\", \"caption\": \"x\", "
                                                   "\"stream\": \"rtsp://www.example.com.cn/a.rm\"},\n")
                                     << "the address is not on a reserved documentation host";
        QTest::newRow("a playlist without its file") << QByteArray("{\"name\": \"movi999\", \"caption\": \"x\", "
                                                                   "\"playlist\": \"/re_/none.asx\"},\n")
                                                     << "the playlist has no file";
        QTest::newRow("two actions") << QByteArray("{\"name\": \"movi999\", \"caption\": \"x\", \"help\": true, "
                                                   "\"stream\": \"rtsp://192.0.2.9/a.rm\"},\n")
                                     << "more than one action";
        QTest::newRow("no caption") << QByteArray("{\"name\": \"movi999\"},\n") << "no caption";
    }
    // A fault is named, and nothing is written.
    void maintainerFaults()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, fault);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString copy = dir.filePath(QStringLiteral("catalog.json"));
        const QByteArray edited = catalogWith(lines, "movi107");
        QVERIFY(write(copy, edited));
        for (const QStringList &options : {QStringList{}, QStringList{QStringLiteral("--check")}}) {
            const ToolRun run = catalogTool(copy, options);
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.errText().contains(fault), qPrintable(run.errText()));
        }
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), edited);
    }

    // The shipped catalog is as the tool keeps it.
    void shippedCatalogChecks()
    {
        const ToolRun run = catalogTool(QStringLiteral(KESMIRA_SOURCE_DIR "/catalog/catalog.json"), {QStringLiteral("--check")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errText()));
    }
};

QTEST_MAIN(TestCatalog)
#include "tst_catalog.moc"

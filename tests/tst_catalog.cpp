#include "catalog/catalog.h"

#include <QTest>

// Reading the catalog's JSON form: faults are named, never half-read.
class TestCatalog : public QObject {
    Q_OBJECT

private:
    // Fixtures are written with single quotes to stay readable.
    static QByteArray json(const char *text) { return QByteArray(text).replace('\'', '"'); }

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
};

QTEST_GUILESS_MAIN(TestCatalog)
#include "tst_catalog.moc"

#include "tests/support/offline.h"

#include <QTest>

// The suite runs with loopback alone. Were it run with a way out, the tests
// that check or open the catalog's titles would reach the catalog's hosts;
// this fails the run instead.
class TestOffline : public QObject {
    Q_OBJECT

private slots:
    void loopbackAnswers()
    {
        QVERIFY2(!support::notRoutedFromHere(QStringLiteral("127.0.0.1")).isEmpty(), "loopback is down: the tests' servers cannot be reached");
    }

    void nothingBeyondIsRouted_data()
    {
        QTest::addColumn<QString>("address");
        // Every host of the catalog given by its address, the documentation
        // networks they come from, and addresses of the wider world.
        const QStringList hosts = support::catalogHostAddresses();
        QVERIFY(!hosts.isEmpty());
        for (const QString &host : hosts)
            QTest::newRow(qPrintable(host)) << host;
        for (const char *address : {"192.0.2.1", "198.51.100.1", "203.0.113.1", "9.9.9.9", "2001:db8::1", "2620:fe::9"})
            QTest::newRow(address) << QString::fromLatin1(address);
    }
    void nothingBeyondIsRouted()
    {
        QFETCH(QString, address);
        const QString found = support::notRoutedFromHere(address);
        QVERIFY2(found.isEmpty(), qPrintable(found));
    }
};

QTEST_GUILESS_MAIN(TestOffline)
#include "tst_offline.moc"

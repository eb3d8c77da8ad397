#include "settings/usersettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The user's settings file: what each state of it gives, and that a
// damaged one is set aside whole while what is not a file is left alone.
class TestUserSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;

    static void write(const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(settings::filePath()).absolutePath());
        QFile file(settings::filePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QStringList setAside() const
    {
        return QDir(QFileInfo(settings::filePath()).absolutePath())
            .entryList({QStringLiteral("kesmira.conf.damaged-*")}, QDir::Files);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        QCOMPARE(settings::filePath(), m_config.path() + QStringLiteral("/kesmira/kesmira.conf"));
    }

    void init() { QDir(m_config.path()).removeRecursively(); }

    void readsWhatIsThere_data()
    {
        QTest::addColumn<QByteArray>("content");  // empty: no file at all
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("no file: the design's behaviour") << QByteArray() << true << false;
        QTest::newRow("off") << QByteArray("[window]\nalwaysOnTop=false\n") << false << false;
        QTest::newRow("on") << QByteArray("[window]\nalwaysOnTop=true\n") << true << false;
        QTest::newRow("a value that means nothing") << QByteArray("[window]\nalwaysOnTop=maybe\n") << true << false;
        QTest::newRow("binary garbage") << QByteArray("\xff\xfe\x00\x01garbage", 8) << true << false;
        QTest::newRow("damaged section") << QByteArray("[window\nalwaysOnTop=false\n") << true << true;
        QTest::newRow("larger than any settings file") << QByteArray("[window]\nalwaysOnTop=false\n") + QByteArray(70000, '#')
                                                       << true << true;
    }
    void readsWhatIsThere()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, onTop);
        QFETCH(bool, keptAside);
        if (!content.isEmpty())
            write(content);
        settings::reloadForTesting();
        QCOMPARE(settings::alwaysOnTop(), onTop);
        QCOMPARE(setAside().size(), keptAside ? 1 : 0);
        if (keptAside) {
            // Whole, byte for byte, under its new name.
            QFile aside(QFileInfo(settings::filePath()).absolutePath() + QLatin1Char('/') + setAside().first());
            QVERIFY(aside.open(QIODevice::ReadOnly));
            QCOMPARE(aside.readAll(), content);
        }
    }

    // A choice is written at once and read back by the next run; writing
    // creates the folder, and replaces the file whole.
    void choiceIsKept()
    {
        settings::reloadForTesting();
        settings::setAlwaysOnTop(false);
        settings::reloadForTesting();
        QCOMPARE(settings::alwaysOnTop(), false);
        settings::setAlwaysOnTop(true);
        settings::reloadForTesting();
        QCOMPARE(settings::alwaysOnTop(), true);
        const QStringList left = QDir(QFileInfo(settings::filePath()).absolutePath()).entryList(QDir::Files);
        QVERIFY2(left.filter(QStringLiteral("tmp")).isEmpty(), qPrintable(left.join(u' ')));
    }

    // A FIFO where the file belongs is neither read (which would block) nor
    // replaced; the choice holds for this run only.
    void fifoIsLeftAlone()
    {
        QDir().mkpath(QFileInfo(settings::filePath()).absolutePath());
        QCOMPARE(mkfifo(QFile::encodeName(settings::filePath()).constData(), 0600), 0);
        settings::reloadForTesting();
        QCOMPARE(settings::alwaysOnTop(), true);
        settings::setAlwaysOnTop(false);
        struct stat status {};
        QCOMPARE(stat(QFile::encodeName(settings::filePath()).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
        QVERIFY(setAside().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUserSettings)
#include "tst_usersettings.moc"

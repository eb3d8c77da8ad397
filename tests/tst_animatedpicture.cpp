#include "widgets/animatedpicture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The banner control: plays a GIF named by its full path; anything else
// shows nothing and never crashes.
class TestAnimatedPicture : public QObject {
    Q_OBJECT

private slots:
    void files_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        // 1: must play, 0: must show nothing, -1: either, as long as nothing breaks.
        QTest::addColumn<int>("plays");

        QFile banner(QStringLiteral(KESMIRA_SOURCE_DIR "/assets/program-folder/new1.gif"));
        QVERIFY(banner.open(QIODevice::ReadOnly));
        const QByteArray gif = banner.readAll();

        QTest::newRow("animated gif") << gif << true << 1;
        QTest::newRow("missing") << QByteArray() << false << 0;
        QTest::newRow("empty") << QByteArray() << true << 0;
        QTest::newRow("not a picture") << QByteArray("<html>404</html>") << true << 0;
        QTest::newRow("header only") << gif.left(13) << true << 0;
        QTest::newRow("cut short") << gif.left(gif.size() / 2) << true << -1;
    }

    void files()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(int, plays);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("banner.gif"));
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }

        widgets::AnimatedPicture picture;
        picture.resize(33, 17);
        picture.setProperty("fileName", path);
        QCOMPARE(picture.fileName(), path);
        picture.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picture));
        QTest::qWait(300);  // let the animation run through a few frames
        if (plays >= 0)
            QCOMPARE(picture.isPlaying(), plays == 1);
        picture.grab();  // painting must survive whatever was loaded
    }
};

QTEST_MAIN(TestAnimatedPicture)
#include "tst_animatedpicture.moc"

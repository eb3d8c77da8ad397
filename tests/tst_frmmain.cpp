#include "app/frmmain.h"
#include "buildsettings.h"
#include "widgets/animatedpicture.h"
#include "widgets/fonts.h"
#include "tests/support/mainwindow.h"
#include "tests/support/x11.h"
#include "tests/support/xdghandler.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QTest>

// The main window as its user meets it: start-up, title, banners, the
// quick-play links and their hover underlines.
class TestFrmMain : public QObject {
    Q_OBJECT

private:
    XdgHandler m_handler;
    std::unique_ptr<support::MainWindow> m_window;

    QLabel *label(const char *name) const { return m_window->findChild<QLabel *>(QLatin1String(name)); }
    bool underlined(const char *name) const { return label(name)->font().underline(); }

    // A point in the middle of the named control, in main-window coordinates.
    QPoint centreOf(const char *name) const
    {
        auto *control = m_window->findChild<QWidget *>(QLatin1String(name));
        return control->mapTo(m_window.get(), control->rect().center());
    }

    // Where the mouse goes for each place the underline table names.
    QPoint placeOf(const QString &place) const
    {
        if (place == QLatin1String("background"))
            return {250, 61};  // grey between the button row and the feature panel
        if (place == QLatin1String("Image10")) {
            auto *panel = m_window->findChild<QWidget *>(QStringLiteral("Picture1Client"));
            return panel->mapTo(m_window.get(), QPoint(8, 245));  // gradient below the cast line
        }
        return centreOf(place.toLatin1().constData());
    }

    // Moves the real pointer, so the X server reports the motion the way it
    // reports a user's, and waits until the window has seen it arrive.
    void moveTo(const QString &place)
    {
        const QPoint target = m_window->mapToGlobal(placeOf(place));
        QCursor::setPos(target);
        QTRY_COMPARE(QCursor::pos(), target);
        QTest::qWait(50);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_handler.isValid());
        widgets::installFontSubstitutes();
        m_window = support::showMainWindow();
        QVERIFY(m_window);
    }

    void cleanupTestCase() { support::closeMainWindow(m_window); }

    void startUp()
    {
        QCOMPARE(m_window->size(), QSize(514, 370));
        QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
        QVERIFY(m_window->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(m_window->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(m_window->geometry().center(), m_window->screen()->geometry().center());
        QCOMPARE(label("lblTitle")->text(), QStringLiteral("Kesmira - Version" KESMIRA_VERSION));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Kesmira - Version" KESMIRA_VERSION));
        QCOMPARE(label("lblTitle")->pos(), QPoint(16, 7));
        QCOMPARE(m_window->palette().color(QPalette::Window), QColor(207, 207, 207));
    }

    // The X server holds the exact title, the stays-on-top state and the
    // icon at the three sizes drawn for window managers.
    void seenByTheXServer()
    {
        const quint64 id = m_window->winId();
        QCOMPARE(x11::property(id, QStringLiteral("_NET_WM_NAME")),
                 QByteArray("_NET_WM_NAME(UTF8_STRING) = \"Kesmira - Version" KESMIRA_VERSION "\""));
        QVERIFY2(x11::property(id, QStringLiteral("_NET_WM_STATE")).contains("_NET_WM_STATE_ABOVE"),
                 x11::property(id, QStringLiteral("_NET_WM_STATE")).constData());
        const QByteArray icon = x11::property(id, QStringLiteral("_NET_WM_ICON"));
        for (const char *size : {"Icon (32 x 32):", "Icon (16 x 16):", "Icon (48 x 48):"})
            QVERIFY2(icon.contains(size), icon.left(200).constData());
    }

    // Starting the window loads the GIF image plugin for the banners but
    // not the JPEG or ICO one: the compiled-in pictures are read without a
    // plugin, and a reader left to guess a format would load them all.
    void noJpegOrIcoPluginLoaded()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QStringList plugins;
        for (const QByteArray &line : maps.readAll().split('\n'))
            if (line.contains("/imageformats/"))
                plugins.append(QFileInfo(QString::fromLocal8Bit(line.mid(line.indexOf('/')))).fileName());
        plugins.removeDuplicates();
        QVERIFY2(plugins.contains(QStringLiteral("libqgif.so")), qPrintable(plugins.join(u' ')));
        QVERIFY2(!plugins.contains(QStringLiteral("libqjpeg.so")) && !plugins.contains(QStringLiteral("libqico.so")),
                 qPrintable(plugins.join(u' ')));
    }

    void banners_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("Gif89a1") << "Gif89a1" << "/new1.gif" << QRect(443, 75, 33, 17);
        QTest::newRow("Gif89a2") << "Gif89a2" << "/films.gif" << QRect(213, 285, 17, 17);
    }
    void banners()
    {
        QFETCH(QString, control);
        QFETCH(QString, file);
        QFETCH(QRect, geometry);
        auto *banner = m_window->findChild<widgets::AnimatedPicture *>(control);
        QCOMPARE(banner->fileName(), QStringLiteral(KESMIRA_BUILD_DIR) + file);
        QVERIFY(banner->isPlaying());
        QCOMPARE(banner->geometry(), geometry);
    }

    void underlines_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<bool>("label6");
        QTest::addColumn<bool>("label8");
        const auto row = [](const char *tag, QStringList path, bool six, bool eight) {
            QTest::newRow(tag) << path << six << eight;
        };
        row("over Label6", {"background", "Label6"}, true, false);
        row("over Label8", {"background", "Label8"}, false, true);
        row("Label6 then Label8", {"Label6", "Label8"}, false, true);
        row("Label8 then Label6", {"Label8", "Label6"}, true, false);
        row("Label6 then background", {"Label6", "background"}, false, false);
        row("Label8 then Image10", {"Label8", "Image10"}, false, false);
        // Leaving a link over another control keeps its underline.
        row("Label6 then banner", {"Label6", "Gif89a2"}, true, false);
        row("Label8 then title", {"Label8", "lblTitle"}, false, true);
        row("Label6 then banner then Image10", {"Label6", "Gif89a2", "Image10"}, false, false);
    }

    void underlines()
    {
        QFETCH(QStringList, path);
        QFETCH(bool, label6);
        QFETCH(bool, label8);
        // Start from a known state: nothing underlined.
        moveTo(QStringLiteral("Image10"));
        QVERIFY(!underlined("Label6") && !underlined("Label8"));
        for (const QString &place : path)
            moveTo(place);
        QCOMPARE(underlined("Label6"), label6);
        QCOMPARE(underlined("Label8"), label8);
    }

    // Both links open one and the same stream, once per click.
    void linksOpenTheSameStream()
    {
        m_handler.clear();
        QTest::mouseClick(label("Label6"), Qt::LeftButton);
        QTest::mouseClick(label("Label8"), Qt::LeftButton);
        // A right click is no click.
        QTest::mouseClick(label("Label8"), Qt::RightButton);
        const QByteArray expected = FrmMain::quickPlayTarget().toUtf8();
        QVERIFY(expected.startsWith("rtsp://"));
        QVERIFY(expected.endsWith(QStringLiteral(":556/动作片/精武家庭jwjt.rm").toUtf8()));
        QCOMPARE(m_handler.waitForTargets(2), QList<QByteArray>({expected, expected}));
        QTest::qWait(500);
        QCOMPARE(m_handler.targets().size(), 2);
    }
};

QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"

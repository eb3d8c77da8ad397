#include "tests/support/mainwindow.h"
#include "app/frmmain.h"
#include "catalog/catalog.h"
#include "widgets/messagebox.h"
#include "platform/programfolder.h"
#include "platform/windowshape.h"
#include "tests/support/x11.h"
#include "tests/support/xdghandler.h"
#include "update/updatedialog.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The main window as a Wayland compositor shows it: a headless weston runs
// this test as its client (tests/support/under-weston.sh), at output scale 1
// or 2, and its screenshots tell what reaches the screen.
class TestWaylandWindow : public QObject {
    Q_OBJECT

private:
    XdgHandler m_handler;
    std::unique_ptr<support::MainWindow> m_window;
    QImage m_desktop;  // the screen before the window was shown
    QRect m_shown;     // where the window stands, in screenshot pixels
    int m_scale = 1;
    bool m_hasSeat = false;
    QPoint m_seatOrigin;  // where weston's output lies on the X screen

    // Moves the X server's mouse to a pixel of weston's output.
    void moveTo(QPoint output) const
    {
        const QPoint at = m_seatOrigin + output;
        x11::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    }
    // A key of the X server's keyboard, held a moment as a hand holds it
    // while this client goes on reading its events: weston lets a pop-up grab
    // the keyboard only with the serial of the latest key event, so a menu
    // must open while its key is still down.
    static void pressKey(const char *name)
    {
        x11::run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QLatin1String(name)});
        QTest::qWait(150);
        x11::run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QLatin1String(name)});
        QTest::qWait(150);
    }

    // Puts the X server's mouse on a point of the window and waits until the
    // window has the pointer there. weston takes the pointer's place from the
    // X server's motion events; after a crossing (another client grabbing
    // the pointer a moment) it can hold a stale place until the next motion,
    // so the mouse is nudged, as a hand nudges it, until the window sees it.
    void pointAt(QPoint design) const
    {
        QWidget *child = m_window->childAt(design);
        QWidget *target = child ? child : m_window.get();
        for (int nudge = 0; nudge < 5; ++nudge) {
            if (nudge > 0)
                moveTo(onScreen(design) + QPoint(nudge % 2 ? 2 : -2, 0));
            moveTo(onScreen(design));
            if (QTest::qWaitFor([target] { return target->underMouse(); }, 600))
                return;
        }
        qWarning("The pointer did not reach %s.", qPrintable(target->objectName()));
    }

    // A real click of the X server's mouse on a point of the window, the
    // button held a moment as a hand holds it.
    void clickOn(QPoint design) const
    {
        pointAt(design);
        x11::run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
        QTest::qWait(100);
        x11::run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    // The whole output as weston draws it, one device pixel per pixel.
    static QImage screenshot()
    {
        QTemporaryDir folder;
        QProcess shooter;
        shooter.setWorkingDirectory(folder.path());
        shooter.start(QStringLiteral("weston-screenshooter"), {});
        if (!shooter.waitForFinished(15000)) {
            shooter.kill();
            shooter.waitForFinished();
            return {};
        }
        const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*.png")});
        return files.isEmpty() ? QImage() : QImage(folder.filePath(files.first())).convertToFormat(QImage::Format_RGB32);
    }

    // The bounding box of the pixels that differ between two screenshots.
    static QRect changedArea(const QImage &before, const QImage &after)
    {
        QRect area;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (before.pixel(x, y) != after.pixel(x, y))
                    area |= QRect(x, y, 1, 1);
        return area;
    }

    // A point of the window, in design pixels, as a screenshot pixel.
    QPoint onScreen(QPoint design) const { return m_shown.topLeft() + design * m_scale; }

    static QByteArray expectedTarget(const char *entry)
    {
        const catalog::Entry *found = catalog::Catalog::builtIn().find(QLatin1String(entry));
        return found ? found->target.toUtf8() : QByteArray("<no such entry>");
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        QVERIFY(m_handler.isValid());
        m_scale = int(QGuiApplication::primaryScreen()->devicePixelRatio());
        platform::setProgramFolderForTesting(QStringLiteral(KESMIRA_BUILD_DIR));
        // weston's X11 backend shows its output in a window of the X display
        // (named through _NET_WM_NAME only, which xdotool does not search).
        const QByteArray tree = x11::run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        const qsizetype line = tree.indexOf("\"Weston Compositor - screen0\"");
        if (line >= 0) {
            const QByteArray id = tree.left(line).split('\n').last().trimmed().split(' ').first();
            const QByteArray info = x11::run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::fromLatin1(id)});
            const auto field = [&info](const char *name) {
                return info.mid(info.indexOf(name) + qstrlen(name)).trimmed().split('\n').first().toInt();
            };
            m_seatOrigin = QPoint(field("Absolute upper-left X:"), field("Absolute upper-left Y:"));
            m_hasSeat = true;
        }
        // weston draws its pointer on the output: it waits in the far corner.
        // A button an earlier client left down is let go first, off weston's
        // window, so weston sees every press of this test with its release.
        if (m_hasSeat) {
            // weston's window is narrower than the X screen: one side is free.
            const int offWeston = m_seatOrigin.x() > 1 ? 0 : 1279;
            x11::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(offWeston), QStringLiteral("0")});
            for (const char *button : {"1", "2", "3"})
                x11::run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QLatin1String(button)});
            moveTo(QPoint(1020, 760));
        }
        // The shell draws its background once it is up.
        for (int tries = 0; tries < 20; ++tries) {
            const QImage shot = screenshot();
            if (!shot.isNull() && shot == m_desktop)
                break;
            m_desktop = shot;
            QTest::qWait(250);
        }
        QVERIFY(!m_desktop.isNull());
        m_window = std::make_unique<support::MainWindow>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTest::qWait(500);
        m_shown = changedArea(m_desktop, screenshot());
    }
    void cleanupTestCase()
    {
        m_window.reset();
        platform::setProgramFolderForTesting({});
    }

    // The window has the design's size in design pixels, the output's
    // scale times that in device pixels.
    void designSize()
    {
        QCOMPARE(m_window->size(), QSize(514, 370));
        QCOMPARE(m_shown.size(), QSize(514, 370) * m_scale);
    }

    // Magenta, the artwork's transparent key, reaches no pixel.
    void noMagenta()
    {
        const QImage shot = screenshot();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                QVERIFY2(shot.pixel(x, y) != qRgb(255, 0, 255), qPrintable(QStringLiteral("magenta at %1,%2").arg(x).arg(y)));
    }

    // Outside the rounded outline the desktop shows through; just inside
    // it the frame is drawn.
    void cornersShowTheDesktop()
    {
        const QImage shot = screenshot();
        const QRegion outline = platform::roundRectRegion(514, 370, 24, 24);
        int outside = 0, inside = 0;
        for (int y = 0; y < 370; ++y) {
            for (int x = 0; x < 514; ++x) {
                if (!(y < 8 || y >= 362) || !(x < 8 || x >= 506))
                    continue;  // only the four corners' squares
                const bool in = outline.contains(QPoint(x, y));
                for (int dy = 0; dy < m_scale; ++dy) {
                    for (int dx = 0; dx < m_scale; ++dx) {
                        const QPoint p = onScreen({x, y}) + QPoint(dx, dy);
                        if (!in) {
                            ++outside;
                            QVERIFY2(shot.pixel(p) == m_desktop.pixel(p), qPrintable(QStringLiteral("corner pixel %1,%2").arg(x).arg(y)));
                        } else if (shot.pixel(p) != m_desktop.pixel(p)) {
                            ++inside;
                        }
                    }
                }
            }
        }
        QCOMPARE(outside, 4 * 27 * m_scale * m_scale);
        QVERIFY(inside > 0);
    }

    // Inside the outline every pixel is what the X server shows of the same
    // window at the same density, the grey between the pictures included;
    // only the animated pictures may be caught at another frame.
    void bodyAsX11Draws()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "the X11 rendering needs the X server the suite runs under");
        QTemporaryDir folder;
        const QString reference = folder.filePath(QStringLiteral("x11.png"));
        QProcess renderer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(m_scale));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        renderer.setProcessEnvironment(environment);
        renderer.setProcessChannelMode(QProcess::ForwardedChannels);
        renderer.start(QStringLiteral(KESMIRA_RENDER_X11), {reference});
        QVERIFY(renderer.waitForFinished(30000));
        QCOMPARE(renderer.exitCode(), 0);
        const QImage x11 = QImage(reference).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(x11.size(), QSize(514, 370) * m_scale);

        QRegion animated;
        for (const char *name : {"Gif89a1", "Gif89a2"})
            animated += m_window->findChild<QWidget *>(QLatin1String(name))->geometry();
        const QRegion outline = platform::roundRectRegion(514, 370, 24, 24) - animated;
        const QImage shot = screenshot();
        int differing = 0;
        QPoint first;
        for (int y = 0; y < 370 * m_scale; ++y) {
            for (int x = 0; x < 514 * m_scale; ++x) {
                if (!outline.contains(QPoint(x / m_scale, y / m_scale)) || shot.pixel(m_shown.topLeft() + QPoint(x, y)) == x11.pixel(x, y))
                    continue;
                if (differing++ == 0)
                    first = QPoint(x, y);
            }
        }
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ from the X11 rendering, the first at %2,%3: %4 on Wayland, %5 on X11")
                                                .arg(differing).arg(first.x()).arg(first.y())
                                                .arg(QColor(shot.pixel(m_shown.topLeft() + first)).name(), QColor(x11.pixel(first)).name())));
    }

    // A category menu, opened by a click or by Space on the focused button,
    // stays open with its top-left corner on the first pixel below its
    // button, and choosing an entry with the keyboard hands the entry's
    // exact target to the desktop. Needs a seat: without one Qt turns every
    // pop-up into a window of its own that the shell places.
    void menuUnderItsButtonChoosesItsTarget_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("click") << false;
        QTest::newRow("Space") << true;
    }
    void menuUnderItsButtonChoosesItsTarget()
    {
        QFETCH(bool, byKeyboard);
        if (!m_hasSeat)
            QSKIP("This weston has no seat (headless backend); the X11 backend run covers the menus.");
        auto *button = m_window->findChild<QWidget *>(QStringLiteral("SmartNetXpButton3"));  // "欧美大片"
        QVERIFY(button);
        const QImage before = screenshot();
        const QPoint corner = onScreen(button->geometry().bottomLeft() + QPoint(0, 1));
        bool inspected = false, stillOpen = false, startsAtLeft = false;
        int matching = 0;
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *menu = QApplication::activePopupWidget();
            if (!menu || inspected)
                return;
            inspected = true;
            poll.stop();
            // Long enough for a compositor that refuses the pop-up to close it.
            QTest::qWait(700);
            stillOpen = QApplication::activePopupWidget() == menu && menu->isVisible();
            // The menu's own top-left pixels stand on the pixels below the
            // button's lower-left corner, one for one, once the compositor
            // has shown it: on a busy machine that may take a while.
            const QImage drawn = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const bool shown = QTest::qWaitFor([&] {
                const QImage shot = screenshot();
                matching = 0;
                if (shot.isNull())
                    return false;
                for (int y = 0; y < 6 * m_scale; ++y)
                    for (int x = 0; x < 20 * m_scale; ++x)
                        matching += shot.pixel(corner + QPoint(x, y)) == drawn.pixel(x, y);
                startsAtLeft = shot.pixel(corner + QPoint(-1, 4 * m_scale)) == before.pixel(corner + QPoint(-1, 4 * m_scale));
                return matching == 6 * 20 * m_scale * m_scale;
            }, 5000);
            if (!shown)
                qWarning("The screen did not show the menu as drawn within 5 s.");
            // Dropped down by the keys, the menu starts on its first title.
            const QList<const char *> walk = byKeyboard ? QList<const char *>{"Right", "Return"}
                                                        : QList<const char *>{"Down", "Right", "Return"};
            for (const char *key : walk)
                pressKey(key);
            // A menu the keys did not reach must not keep the test waiting.
            if (QWidget *left = QApplication::activePopupWidget())
                left->close();
        });
        poll.start();
        if (byKeyboard) {
            clickOn(QPoint(250, 61));  // the frame's grey: takes the keyboard, does nothing else
            button->setFocus(Qt::TabFocusReason);
            QTest::qWait(200);
            pressKey("space");
        } else {
            // A click the nested compositor drops (seen on a fresh machine)
            // is given once more, and said; what is checked is the menu a
            // click opens.
            clickOn(button->geometry().center());
            if (!QTest::qWaitFor([&] { return inspected; }, 4000)) {
                qWarning("The first click opened no menu (pointer on the button: %s); clicking again.",
                         button->underMouse() ? "yes" : "no");
                clickOn(button->geometry().center());
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(inspected, 10000);
        // Whatever the keys opened goes, whether or not what follows holds.
        auto forget = qScopeGuard([this] { m_handler.clear(); });
        QVERIFY(stillOpen);
        QCOMPARE(matching, 6 * 20 * m_scale * m_scale);
        QVERIFY(startsAtLeft);
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{expectedTarget("movi213a")});
        m_handler.clear();
    }

    // A Wayland program cannot keep itself on top: the window menu's entry
    // shows no tick it cannot keep, is greyed, and says where it is done.
    void alwaysOnTopLeftToTheDesktop()
    {
        if (m_scale != 1)
            QSKIP("the menu's entries are the same at every scale");
        QTest::keyClick(m_window.get(), Qt::Key_F10, Qt::ShiftModifier);
        QMenu *menu = nullptr;
        QVERIFY(QTest::qWaitFor([&menu] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; },
                                5000));
        const QAction *onTop = menu->findChild<QAction *>(QStringLiteral("alwaysOnTop"));
        QVERIFY(onTop);
        QVERIFY(!onTop->isEnabled());
        QVERIFY(!onTop->isChecked());
        QVERIFY(onTop->toolTip().contains(QStringLiteral("窗口菜单")));
        QCOMPARE(onTop->statusTip(), onTop->toolTip());
        menu->close();
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    // The update dialog and a box shown without an owner (here no window is
    // active: a seatless weston activates none) belong to the main window,
    // so a compositor can place them over it and keep them above it.
    void dialogsBelongToTheMainWindow()
    {
        UpdateDialog *dialog = UpdateDialog::showDialog(m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->windowHandle()->transientParent(), m_window->windowHandle());
        dialog->close();
        QTRY_VERIFY(!UpdateDialog::loaded());

        bool closed = false;
        widgets::openMessageBox(QStringLiteral("检查到最新版本！"), QStringLiteral("检查更新"), nullptr, [&closed] { closed = true; });
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QCOMPARE(box->windowHandle()->transientParent(), m_window->windowHandle());
        box->accept();
        QTRY_VERIFY(closed);
    }

    // How far the title's left end, first seen at `origin`, stands from
    // there now: not at all or by the test's drag; a null point otherwise.
    QPoint titleMovedBy(const QImage &shot, const QImage &title, QPoint origin) const
    {
        for (const QPoint by : {QPoint(0, 0), QPoint(60, 40) * m_scale}) {
            if (shot.copy(QRect(origin + by, title.size())) == title)
                return by;
        }
        return {-1, -1};
    }

    // Dragging the title with the left button moves the window through the
    // compositor; another button moves nothing, since a compositor may end
    // its move on the left button's release alone and leave the window on
    // the pointer.
    void onlyTheLeftButtonMovesTheWindow_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("moves");
        QTest::newRow("right") << 3 << false;
        QTest::newRow("middle") << 2 << false;
        QTest::newRow("left") << 1 << true;
    }
    void onlyTheLeftButtonMovesTheWindow()
    {
        QFETCH(int, button);
        QFETCH(bool, moves);
        if (!m_hasSeat)
            QSKIP("This weston has no seat (headless backend); the X11 backend run drags the title.");
        // The start of the caption on the title picture, clear of the
        // rounded corner, where the desktop would show.
        const QRect titlePiece(m_shown.topLeft() + QPoint(20, 4) * m_scale, QSize(60, 22) * m_scale);
        const QImage title = screenshot().copy(titlePiece);
        const auto drag = [this](int pressed, QPoint from, QPoint by) {
            pointAt(from);
            x11::run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QString::number(pressed)});
            QTest::qWait(150);
            for (int step = 1; step <= 4; ++step) {
                moveTo(onScreen(from) + by * m_scale * step / 4);
                QTest::qWait(60);
            }
            x11::run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QString::number(pressed)});
            QTest::qWait(400);
        };
        drag(button, QPoint(200, 15), QPoint(60, 40));
        const QPoint movedBy = titleMovedBy(screenshot(), title, titlePiece.topLeft());
        if (moves) {
            QCOMPARE(movedBy, QPoint(60, 40) * m_scale);
            // Back where the other tests expect it, with a left drag again.
            const QPoint at = m_shown.topLeft();
            m_shown.translate(movedBy);
            drag(1, QPoint(200, 15), QPoint(-60, -40));
            m_shown.moveTopLeft(at);
        } else {
            QCOMPARE(movedBy, QPoint(0, 0));
        }
        // Nothing stays on the pointer: a move of the mouse alone moves nothing.
        const QImage before = screenshot();
        moveTo(onScreen(QPoint(300, 200)));
        QTest::qWait(300);
        QCOMPARE(before.copy(titlePiece), title);
        QCOMPARE(screenshot().copy(titlePiece), title);
    }

    // The close glyph ends the program: the application's loop is told to
    // end and the window is gone from the screen. Runs last.
    void closeEndsTheProgram()
    {
        auto *close = m_window->findChild<QWidget *>(QStringLiteral("imgTitleClose"));
        QVERIFY(close);
        QEventLoop application;
        QTimer::singleShot(0, close, [close] { QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(6, 6)); });
        QTimer::singleShot(10000, &application, [&application] { application.exit(1); });
        QCOMPARE(application.exec(), 0);
        QVERIFY(!m_window->isVisible());
        QTest::qWait(500);
        const QImage shot = screenshot();
        for (QPoint p : {onScreen({250, 15}), onScreen({250, 200}), onScreen({100, 360})})
            QCOMPARE(shot.pixel(p), m_desktop.pixel(p));
    }
};

QTEST_MAIN(TestWaylandWindow)
#include "tst_waylandwindow.moc"

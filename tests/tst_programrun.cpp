/*
 * Starts the built program once and works its window with xdotool, then checks the window's
 * geometry and properties, the targets handed to the XDG handler, and the process itself. All
 * tests share the one process and the window found in initTestCase. They run in the order written,
 * and the close glyph comes last because it ends the program. The drags leave the window where
 * they put it, so positions are asked for anew instead of being remembered.
 */
#include "app/frmmain.h"
#include "tests/support/x11.h"
#include "tests/support/xdghandler.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

// The built program itself, driven with real input through the X test
// extension: the window, a quick-play link, dragging, and the close glyph.
class TestProgramRun : public QObject {
    Q_OBJECT

private:
    XdgHandler m_handler;
    QProcess m_program;
    // 0 stands for no window; initTestCase fails on it, so the tests never send input to a window
    // that was not found.
    quint64 m_window = 0;

    static void xdotool(const QStringList &arguments)
    {
        x11::run(QStringLiteral("xdotool"), arguments);
    }

    QRect geometry() const
    {
        const QByteArray out = x11::run(QStringLiteral("xdotool"),
                                        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                         QString::number(m_window)});
        // Moving an edge keeps the size, and setting the size keeps the corner, so the four values
        // may come in any order. If none is found, the rectangle stays empty.
        QRect rect;
        for (const QByteArray &line : out.split('\n')) {
            const auto pair = line.split('=');
            if (pair.size() != 2)
                continue;
            const int value = pair[1].toInt();
            if (pair[0] == "X") rect.moveLeft(value);
            if (pair[0] == "Y") rect.moveTop(value);
            if (pair[0] == "WIDTH") rect.setWidth(value);
            if (pair[0] == "HEIGHT") rect.setHeight(value);
        }
        return rect;
    }

    // Clicks (or presses and drags) at a point of the window.
    void clickAt(QPoint local, int button = 1)
    {
        // A window at (100, 50) and the local point (498, 14) give the screen point (598, 64).
        const QPoint global = geometry().topLeft() + local;
        xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
        xdotool({QStringLiteral("click"), QString::number(button)});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_handler.isValid());
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start(QStringLiteral(KESMIRA_EXECUTABLE), {});
        QVERIFY(m_program.waitForStarted());
        // The process id keeps the window of another running copy with the same title from being
        // taken.
        m_window = x11::findWindowByTitle(QStringLiteral("Kesmira - Version2.47.1"), m_program.processId());
        QVERIFY(m_window != 0);
    }

    void cleanupTestCase()
    {
        // After a successful close test the process is already gone; this ends it when an earlier
        // step failed.
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }

    void windowAsShown()
    {
        QCOMPARE(geometry().size(), QSize(514, 370));
        QVERIFY(x11::property(m_window, QStringLiteral("_NET_WM_STATE")).contains("_NET_WM_STATE_ABOVE"));
        QCOMPARE(x11::property(m_window, QStringLiteral("_NET_WM_NAME")),
                 QByteArray("_NET_WM_NAME(UTF8_STRING) = \"Kesmira - Version2.47.1\""));
    }

    void quickPlayLink()
    {
        // Drops earlier targets, so the one waited for comes from this click. If none arrives,
        // value(0) is empty and the comparison fails instead of reading past the end.
        m_handler.clear();
        // Adds up to (236, 293) within the window.
        clickAt(QPoint(26 + 200 + 10, 66 + 219 + 8));  // on "高速播放(1)"
        QCOMPARE(m_handler.waitForTargets(1).value(0), FrmMain::quickPlayTarget().toUtf8());
    }

    void dragByTitle_data()
    {
        // Buttons go by their X numbers: 1 left, 2 middle, 3 right.
        QTest::addColumn<int>("button");
        QTest::addColumn<QPoint>("grip");
        QTest::newRow("left button on the title text") << 1 << QPoint(40, 14);
        QTest::newRow("right button on the title bar") << 3 << QPoint(300, 14);
        QTest::newRow("middle button on the title corner") << 2 << QPoint(5, 20);
    }

    // Any mouse button on the title moves the window with the mouse.
    void dragByTitle()
    {
        QFETCH(int, button);
        QFETCH(QPoint, grip);
        const QRect before = geometry();
        const QPoint start = before.topLeft() + grip;
        const QPoint delta(37, 23);
        xdotool({QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y())});
        xdotool({QStringLiteral("mousedown"), QString::number(button)});
        for (int step = 1; step <= 4; ++step) {
            // Multiplying before dividing makes the last step land exactly on the full delta: the
            // offsets are (9, 6), (19, 12), (28, 17) and (37, 23). The pauses let the program see
            // several movements rather than one jump.
            const QPoint at = start + delta * step / 4;
            xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
            QThread::msleep(30);
        }
        xdotool({QStringLiteral("mouseup"), QString::number(button)});
        // The window may still be moving after the button is released, so its position is polled
        // for up to three seconds; the comparison after the loop decides and shows both positions.
        QDeadlineTimer deadline(3000);
        while (geometry().topLeft() != before.topLeft() + delta && !deadline.hasExpired())
            QThread::msleep(20);
        QCOMPARE(geometry().topLeft(), before.topLeft() + delta);
    }

    // Edge pictures do not drag, and the help glyph does nothing.
    void noDragElsewhere()
    {
        const QRect before = geometry();
        const QPoint start = before.topLeft() + QPoint(8, 200);  // left edge picture
        xdotool({QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y())});
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        xdotool({QStringLiteral("mousemove"), QString::number(start.x() + 30), QString::number(start.y() + 30)});
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        clickAt(QPoint(458 + 6, 8 + 6));  // help glyph
        // There is no event to wait for when nothing should happen; without this pause a late move
        // or exit would go unnoticed.
        QTest::qWait(300);
        QCOMPARE(geometry().topLeft(), before.topLeft());
        QCOMPARE(m_program.state(), QProcess::Running);
    }

    // The close glyph ends the program at once, with success.
    void closeGlyphEndsTheProgram()
    {
        clickAt(QPoint(492 + 6, 8 + 6));
        QVERIFY(m_program.waitForFinished(10000));
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestProgramRun)
#include "tst_programrun.moc"

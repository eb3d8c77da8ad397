/*
 * Compares the main window with the places, colours and outline written here as numbers. One
 * window, made and shown in initTestCase, serves all tests but the last; where things sit and what
 * lies on top is asked of the widgets, while colours and outline are read from pictures of the
 * screen. Each function ending in _data supplies the rows for the test it is named after. The last
 * test starts the built program as a process of its own at double scale and measures it from
 * outside.
 */
#include "tests/support/mainwindow.h"
#include "app/frmmain.h"
#include "buildsettings.h"
#include "platform/programfolder.h"
#include "platform/windowshape.h"
#include "tests/support/x11.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTest>

// The main window as laid out: where every control sits, what is on top,
// the order of the Tab key, and what the X server really shows.
class TestMainWindowLook : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<support::MainWindow> m_window;
    // Covers the same rectangle as screenshot(), so a pixel at the same coordinates in both
    // pictures is the same place on the screen.
    QImage m_desktopBefore;

    // Null when no widget has that name.
    QWidget *control(const QString &name) const { return m_window->findChild<QWidget *>(name); }

    // What the X server shows of the window's rectangle.
    QImage screenshot() const
    {
        // pos() would include a window manager's frame and size() would not; the two describe one
        // rectangle only because no such frame surrounds the window.
        const QRect area(m_window->pos(), m_window->size());
        // Window 0 means the screen itself. Rendering the widget instead would miss what shows
        // through outside its outline.
        return m_window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    }

    // Each channel is compared by itself and alpha is ignored. With a tolerance of 3, a red of 24
    // passes for 21 and 25 does not.
    static bool near(QRgb actual, QColor expected, int tolerance)
    {
        return qAbs(qRed(actual) - expected.red()) <= tolerance && qAbs(qGreen(actual) - expected.green()) <= tolerance
               && qAbs(qBlue(actual) - expected.blue()) <= tolerance;
    }

private slots:
    void initTestCase()
    {
        // Set before the window is made and taken back after it is gone, so the window lives
        // wholly with the one folder.
        platform::setProgramFolderForTesting(QStringLiteral(KESMIRA_BUILD_DIR));
        m_window = std::make_unique<support::MainWindow>();
        // The desktop where the window will stand, for the corners.
        const QRect area(m_window->pos(), m_window->size());
        // Has to be taken before show(); afterwards the window would cover the very pixels wanted.
        m_desktopBefore = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // An exposed window has been mapped, but its painted content may not have reached the
        // screen yet.
        QTest::qWait(300);
    }
    void cleanupTestCase()
    {
        m_window.reset();
        platform::setProgramFolderForTesting({});
    }

    void geometry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRectF>("design");  // main-window pixels, fractions as designed
        // Origins to which the rows below are relative. The feature panel's contents begin two
        // pixels inside Picture1, which is at 24, 64. The news panel begins at 26 + 320 = 346, 66,
        // and its contents one pixel further in, at 347, 67. Image3 is thus expected at 347 + 16 =
        // 363 and 67 + 8 = 75.
        const QPointF panel(26, 66), news(347, 67);
        const auto row = [](const char *name, QRectF rect) { QTest::newRow(name) << QString::fromLatin1(name) << rect; };
        row("SmartNetXpButton1", {16, 35, 57, 22});
        row("SmartNetXpButton2", {73, 35, 57, 22});
        row("SmartNetXpButton3", {130, 35, 57, 22});
        row("SmartNetXpButton4", {187, 35, 57, 22});
        row("SmartNetXpButton5", {244, 35, 49, 22});
        row("SmartNetXpButton7", {293, 35, 49, 22});
        row("SmartNetXpButton9", {342, 35, 57, 22});
        row("SmartNetXpButton11", {399, 35, 57, 22});
        row("SmartNetXpButton8", {456, 35, 41, 22});
        row("SmartNetXpButton6", {356, 264, 57, 49});
        row("Picture1", {24, 64, 465, 257});
        row("Gif89a1", {443, 75, 33, 17});
        row("Gif89a2", {213, 285, 17, 17});
        // Lands at 26 - 56 = -30, outside the window's left edge. The panel clips what is drawn,
        // but the position is still reported as it is.
        row("Image10", QRectF(-56, 0, 600, 420).translated(panel));
        row("Image9", QRectF(0, 0, 325, 130).translated(panel));
        row("Label2", QRectF(16, 144, 161, 17).translated(panel));
        row("Label1", QRectF(168, 144, 145, 17).translated(panel));
        row("Label3", QRectF(28, 163, 281, 49).translated(panel));
        row("Label5", QRectF(28, 219, 161, 17).translated(panel));
        row("Label6", QRectF(200, 219, 66.7, 17).translated(panel));
        row("Label8", QRectF(269, 219, 22, 17).translated(panel));
        // Fractions leave two whole numbers acceptable: 141 or 142 wide, 253 or 254 high.
        // newsPanelFillsItsCorner settles which, by the panel's edges.
        row("Picture2", QRectF(320, 0, 141.5, 253.3).translated(panel));
        row("Image3", QRectF(16, 8, 20, 17).translated(news));
        row("Label10", QRectF(40, 8, 57, 17).translated(news));
        row("Label11", QRectF(40, 24, 65, 17).translated(news));
        row("Image2", QRectF(16, 50, 8, 8).translated(news));
        row("Label12", QRectF(29.3, 48, 105, 17).translated(news));
        row("Image4", QRectF(16, 71.3, 8, 8).translated(news));
        row("Label13", QRectF(29.3, 70, 105, 17).translated(news));
        row("Image5", QRectF(16, 95.3, 8, 8).translated(news));
        row("Label14", QRectF(29, 94, 105, 17).translated(news));
        row("Image6", QRectF(16, 119.3, 8, 8).translated(news));
        row("Label18", QRectF(29, 118, 105, 17).translated(news));
        row("Image8", QRectF(16, 143.3, 8, 8).translated(news));
        row("Label7", QRectF(29, 142, 105, 17).translated(news));
        row("Image12", QRectF(16, 167.3, 8, 8).translated(news));
        row("Label9", QRectF(29.3, 166, 97, 17).translated(news));
    }

    // Every control within one pixel of its designed place and size.
    void geometry()
    {
        QFETCH(QString, name);
        QFETCH(QRectF, design);
        QWidget *widget = control(name);
        QVERIFY2(widget, qPrintable(name));
        // Mapped to the window, since the controls sit at different depths and their own positions
        // count from their parents.
        const QRect actual(widget->mapTo(m_window.get(), QPoint(0, 0)), widget->size());
        // Strictly less than one pixel, so a whole design number is met only by itself, while 66.7
        // admits 66 and 67.
        for (auto [got, want] : {std::pair{actual.x(), design.x()}, {actual.y(), design.y()},
                                 {actual.width(), design.width()}, {actual.height(), design.height()}})
            QVERIFY2(qAbs(got - want) < 1.0, qPrintable(QStringLiteral("%1: %2 vs %3").arg(name).arg(got).arg(want)));
    }

    // The news panel meets the feature panel's right and bottom edges.
    void newsPanelFillsItsCorner()
    {
        const QWidget *client = control(QStringLiteral("Picture1Client"));
        // geometry() counts from the parent and rect() from the widget's own corner, so the two
        // compare only while Picture2 is a direct child of Picture1Client.
        QCOMPARE(control(QStringLiteral("Picture2"))->geometry().right(), client->rect().right());
        QCOMPARE(control(QStringLiteral("Picture2"))->geometry().bottom(), client->rect().bottom());
    }

    void stacking_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("onTop");
        const auto row = [](const char *tag, QPoint p, const char *name) { QTest::newRow(tag) << p << QString::fromLatin1(name); };
        row("title text over the title bar", {20, 10}, "lblTitle");
        row("close glyph over the title bar", {497, 14}, "imgTitleClose");
        row("help glyph over the title bar", {463, 14}, "imgTitleHelp");
        row("top-right corner over the title bar", {508, 25}, "imgTitleRight");
        row("bottom-right corner over the right edge", {505, 345}, "imgWindowBottomRight");
        row("first button over the left edge", {17, 45}, "SmartNetXpButton1");
        row("last button over the right edge", {496, 45}, "SmartNetXpButton8");
        row("banner over the news panel", {450, 82}, "Gif89a1");
        row("banner over the feature panel", {220, 292}, "Gif89a2");
        row("update button over the news panel", {360, 300}, "SmartNetXpButton6");
        // The poster covers columns 26 to 350 and the news panel starts at 346, so the two overlap
        // in five columns; 348 lies in the middle of them.
        row("news panel over the poster's last pixels", {26 + 322, 66 + 60}, "Picture2Client");
        row("poster over the gradient", {60, 100}, "Image9");
        // Row 311 is well below the poster, which ends at row 195, so here the gradient is the
        // topmost.
        row("gradient elsewhere", {30, 66 + 245}, "Image10");
    }
    void stacking()
    {
        QFETCH(QPoint, point);
        QFETCH(QString, onTop);
        // Goes by the stacking order of the widgets, not by what is painted: the topmost visible
        // child that contains the point is returned.
        QWidget *hit = m_window->childAt(point);
        QVERIFY(hit);
        QCOMPARE(hit->objectName(), onTop);
    }

    // The Tab key walks the controls as the window reads: the category
    // buttons left to right, the panel with the two quick-play links last,
    // then 检查更新, and round to the first button.
    void tabOrder()
    {
        // The first name stands again at the end, so that the last key press proves the way round.
        // Buttons 7, 9 and 11 come before 8 because that is their order from left to right, at
        // 293, 342, 399 and 456.
        const QStringList expected = {"SmartNetXpButton1", "SmartNetXpButton2", "SmartNetXpButton3", "SmartNetXpButton4",
                                      "SmartNetXpButton5", "SmartNetXpButton7", "SmartNetXpButton9", "SmartNetXpButton11",
                                      "SmartNetXpButton8", "Picture1", "Picture2", "Gif89a1", "Gif89a2", "Label6Link",
                                      "Label8Link", "SmartNetXpButton6", "SmartNetXpButton1"};
        m_window->activateWindow();
        control(expected.first())->setFocus(Qt::TabFocusReason);
        // Focus arrives only once the window is active, which the X server grants in its own time.
        QTRY_COMPARE(QApplication::focusWidget(), control(expected.first()));
        QStringList walked = {QApplication::focusWidget()->objectName()};
        for (int i = 1; i < expected.size(); ++i) {
            // Sent to whichever control has the focus at that moment, so each step goes on from
            // where the last one landed.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(walked, expected);
    }

    // The synopsis wraps inside its box and is cut at its lower edge; the
    // cast line names the lead actor in Chinese.
    void texts()
    {
        auto *synopsis = m_window->findChild<QLabel *>(QStringLiteral("Label3"));
        QVERIFY(synopsis->wordWrap());
        QCOMPARE(synopsis->height(), 49);
        // The wrapped text needs more height than the label's 49 pixels, which is what makes the
        // cut at the lower edge happen.
        QVERIFY(synopsis->heightForWidth(synopsis->width()) > synopsis->height());
        const QString cast = m_window->findChild<QLabel *>(QStringLiteral("Label5"))->text();
        QVERIFY(cast.startsWith(QStringLiteral("主演：")));
        // The prefix 主演： is three characters long, its full-width colon included.
        const QString name = cast.mid(3);
        // The common Chinese characters start at U+4E00. One is enough here; the next check makes
        // sure that no Latin letter of the ASCII range is left in the name.
        QVERIFY(std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() >= 0x4E00; }));
        QVERIFY(std::none_of(name.begin(), name.end(), [](QChar c) { return c.isLetter() && c.unicode() < 0x80; }));
        QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("《蝙蝠侠：侠影之谜》  "));
        QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("加入时间：2005.7.14 "));
    }

    void pixels_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("tolerance");
        const auto row = [](const char *tag, QPoint p, QColor c, int t) { QTest::newRow(tag) << p << c << t; };
        row("title blue", {300, 15}, QColor(21, 98, 175), 0);
        row("title highlight", {300, 0}, QColor(85, 141, 197), 0);
        row("title shade", {300, 29}, QColor(13, 63, 112), 0);
        row("frame grey", {250, 61}, QColor(207, 207, 207), 0);
        row("light bevel, left", {0, 200}, QColor(220, 220, 220), 0);
        // The window is 514 by 370, so 513 is its last column and 369 its last row.
        row("dark bevel, right", {513, 200}, QColor(132, 132, 132), 0);
        row("dark bevel, bottom", {250, 369}, QColor(132, 132, 132), 0);
        // The gradient starts 56 px left of the panel: its visible part runs
        // from column 56 to the news panel.
        row("gradient, left of panel", {26, 66 + 245}, QColor(0, 65 + 62 * 56 / 599, 130 + 124 * 56 / 599), 3);
        // The column just before the news panel, 56 + 319 = 375 in a gradient 600 wide.
        // Whole-number division gives green 65 + 38 = 103 and blue 130 + 77 = 207; at the panel's
        // left edge the same sum gives 70 and 141. The tolerance of 3 takes up the dropped
        // fractions.
        row("gradient, at news panel", {26 + 319, 66 + 245}, QColor(0, 65 + 62 * 375 / 599, 130 + 124 * 375 / 599), 3);
        // Below the last news line, which ends at row 67 + 183 = 250, so no text can touch the
        // point.
        row("news panel white", {347 + 120, 67 + 200}, QColor(255, 255, 255), 0);
    }

    void pixels()
    {
        QFETCH(QPoint, point);
        QFETCH(QColor, colour);
        QFETCH(int, tolerance);
        const QImage shot = screenshot();
        const QRgb pixel = shot.pixel(point);
        QVERIFY2(near(pixel, colour, tolerance),
                 qPrintable(QStringLiteral("%1 is %2").arg(QColor(pixel).name(), colour.name())));
    }

    // Outside the rounded outline the desktop shows; magenta never does, and
    // none of the feature panel's white shows past the gradient.
    void outlineAndMagenta()
    {
        const QImage shot = screenshot();
        // Points at the very edge of the bounding rectangle which the rounding cuts away. The
        // comparison needs the desktop behind them to have stayed as it was when it was
        // photographed.
        for (QPoint corner : {QPoint(0, 0), QPoint(7, 0), QPoint(513, 0), QPoint(0, 369), QPoint(513, 369), QPoint(0, 5)})
            QCOMPARE(QColor(shot.pixel(corner)), QColor(m_desktopBefore.pixel(corner)));
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                QVERIFY2(shot.pixel(x, y) != qRgb(255, 0, 255), qPrintable(QStringLiteral("magenta at %1,%2").arg(x).arg(y)));
        // Rows below the poster, where the gradient is bare, at the panel's first column, one a
        // little inside and the last before the news panel. Points covered by a label are skipped,
        // since its text has colours of its own.
        for (int y = 66 + 130; y < 66 + 253; ++y)
            for (int x : {26, 26 + 10, 26 + 319})
                if (!m_window->childAt(x, y) || m_window->childAt(x, y)->objectName() == QLatin1String("Image10"))
                    QVERIFY(shot.pixel(x, y) != qRgb(255, 255, 255));
    }

    // At a device pixel ratio of 2 the real program is twice the size and
    // keeps its colours and its outline.
    void doubleScale()
    {
        QProcess program;
        // Starts from this process's environment, because the program needs the same display; only
        // the scale is added.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        program.setProcessEnvironment(environment);
        // Taken before the program starts, and with this test's own window still showing, since
        // that too may lie behind the program's corners.
        const QImage desktop = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        program.start(QStringLiteral(KESMIRA_EXECUTABLE), {});
        // A failed check returns from the function at once, so the program is ended by a guard and
        // not by a last line that might never be reached.
        auto stop = qScopeGuard([&] { program.kill(); program.waitForFinished(); });
        QVERIFY(program.waitForStarted());
        const quint64 id = x11::findWindowByTitle(QStringLiteral("Kesmira - Version" KESMIRA_VERSION), program.processId());
        QVERIFY(id);
        QTest::qWait(500);
        const QByteArray info = x11::run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
        // Twice 514 and twice 370.
        QVERIFY2(info.contains("Width: 1028") && info.contains("Height: 740"), info.constData());
        // The label is 22 characters long. What follows it is trimmed and cut at the first line
        // end, which leaves the number alone.
        const int x = info.mid(info.indexOf("Absolute upper-left X:") + 22).trimmed().split('\n').first().toInt();
        const int y = info.mid(info.indexOf("Absolute upper-left Y:") + 22).trimmed().split('\n').first().toInt();
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, x, y, 1028, 740).toImage();
        // This point and the next are 300, 15 and 250, 61 of the pixels test, doubled, and must
        // have exactly the same colours.
        QVERIFY(near(shot.pixel(600, 30), QColor(21, 98, 175), 0));
        QVERIFY(near(shot.pixel(500, 122), QColor(207, 207, 207), 0));
        for (int yy = 0; yy < shot.height(); ++yy)
            for (int xx = 0; xx < shot.width(); ++xx)
                QVERIFY(shot.pixel(xx, yy) != qRgb(255, 0, 255));

        // Along the rounded outline every pixel is a frame colour or the
        // desktop's: no blend of the magenta key, no smoothing of the edge.
        QList<QRgb> frameColours;
        // Gathers each colour of the four corner pictures once, leaving out the magenta that
        // stands for nothing drawn.
        for (const char *name : {"imgTitleLeft", "imgTitleRight", "imgWindowBottomLeft", "imgWindowBottomRight"}) {
            const QImage picture(QStringLiteral(":/frame/%1@2x.bmp").arg(QLatin1String(name)));
            for (int yy = 0; yy < picture.height(); ++yy)
                for (int xx = 0; xx < picture.width(); ++xx)
                    if (!frameColours.contains(picture.pixel(xx, yy)) && picture.pixel(xx, yy) != qRgb(255, 0, 255))
                        frameColours.append(picture.pixel(xx, yy));
        }
        // In unscaled pixels; each point is doubled below when the screenshot is read.
        const QRegion outline = platform::roundRectRegion(514, 370, 24, 24);
        int alongTheOutline = 0;
        for (int yy = 0; yy < 370; ++yy) {
            for (int xx = 0; xx < 514; ++xx) {
                const QPoint p(xx, yy);
                // Keeps the points on the edge of the region: inside it themselves, but with at
                // least one of the four neighbours outside.
                if (!outline.contains(p) || (outline.contains(p + QPoint(1, 0)) && outline.contains(p - QPoint(1, 0))
                                             && outline.contains(p + QPoint(0, 1)) && outline.contains(p - QPoint(0, 1))))
                    continue;
                // Only the squares of 8 by 8 at the four corners pass, as 362 is 370 - 8 and 506
                // is 514 - 8. A point at row 200 is skipped whatever its column.
                if (!(yy < 8 || yy >= 362) || !(xx < 8 || xx >= 506))
                    continue;  // the straight edges hold no blend to look for
                // One unscaled pixel covers four on the screen: 3, 4 stands for 6, 8 and 7, 8 and
                // 6, 9 and 7, 9.
                for (QPoint device : {2 * p, 2 * p + QPoint(1, 0), 2 * p + QPoint(0, 1), 2 * p + QPoint(1, 1)}) {
                    const QRgb pixel = shot.pixel(device);
                    // The desktop picture counts from the screen's corner and the shot from the
                    // window's, hence the added x and y.
                    const bool known = near(pixel, QColor(desktop.pixel(device + QPoint(x, y))), 6)
                                       || std::any_of(frameColours.begin(), frameColours.end(),
                                                      [pixel](QRgb c) { return near(pixel, QColor(c), 6); });
                    QVERIFY2(known, qPrintable(QStringLiteral("%1 at %2,%3").arg(QColor(pixel).name()).arg(device.x()).arg(device.y())));
                    ++alongTheOutline;
                }
            }
        }
        // Guards against a pass with nothing looked at. More than 128 screen pixels means more
        // than eight outline points a corner on average, four pixels each.
        QVERIFY(alongTheOutline > 4 * 8 * 4);

        // The 2x picture is drawn, not the 1x one enlarged: the title's
        // left corner shows the 2x bitmap pixel for pixel, and that bitmap
        // has detail the 1x one doubled lacks.
        const QImage twice = QImage(QStringLiteral(":/frame/imgTitleLeft@2x.bmp")).convertToFormat(QImage::Format_RGB32);
        // Both pictures need one format: images of different formats are unequal to Qt whatever
        // they show, and the check that they differ would then prove nothing.
        const QImage once = QImage(QStringLiteral(":/frame/imgTitleLeft.bmp")).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(twice.size(), QSize(38, 60));
        QVERIFY(twice != once.scaled(38, 60));
        int differing = 0;
        // The bitmap sits at the window's top left corner, so the same coordinates serve both
        // pictures. Sixteen columns by 60 rows are compared, and each mismatch adds one.
        for (int yy = 0; yy < 60; ++yy)
            for (int xx = 16; xx < 32; ++xx)  // right of the rounded corner, left of the title text
                differing += shot.pixel(xx, yy) != twice.pixel(xx, yy);
        QCOMPARE(differing, 0);
    }
};

QTEST_MAIN(TestMainWindowLook)
#include "tst_mainwindowlook.moc"

#include "platform/windowshape.h"

#include <QTest>

// The window outline: rounded corners with right and bottom edges exclusive.
class TestWindowShape : public QObject {
    Q_OBJECT

private:
    // Pixels of row y that lie outside the region, counted from the left.
    static int leftCut(const QRegion &region, int y, int width)
    {
        int x = 0;
        while (x < width && !region.contains(QPoint(x, y)))
            ++x;
        return x;
    }
    static int rightCut(const QRegion &region, int y, int width)
    {
        int x = width - 1;
        while (x >= 0 && !region.contains(QPoint(x, y)))
            --x;
        return width - 1 - x;
    }

private slots:
    void cornerRows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("main window") << 514 << 370;
        QTest::newRow("update dialog") << 283 << 235;
        QTest::newRow("odd size") << 101 << 77;
    }

    // Each corner drops the same 27 pixels, row by row from the outer edge.
    void cornerRows()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const QList<int> expected = {8, 6, 4, 3, 2, 2, 1, 1, 0, 0, 0, 0};
        const QRegion region = platform::roundRectRegion(width, height, 24, 24);
        for (int row = 0; row < expected.size(); ++row) {
            const int top = row, bottom = height - 1 - row;
            QCOMPARE(leftCut(region, top, width), expected[row]);
            QCOMPARE(rightCut(region, top, width), expected[row]);
            QCOMPARE(leftCut(region, bottom, width), expected[row]);
            QCOMPARE(rightCut(region, bottom, width), expected[row]);
        }
        int outside = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                outside += region.contains(QPoint(x, y)) ? 0 : 1;
        QCOMPARE(outside, 27);
    }

    // The region covers [0, width) x [0, height): nothing at x = width or
    // y = height, everything inside away from the corners.
    void edgesAreExclusive()
    {
        const QRegion region = platform::roundRectRegion(514, 370, 24, 24);
        QCOMPARE(region.boundingRect(), QRect(0, 0, 514, 370));
        QVERIFY(region.contains(QPoint(513, 185)));
        QVERIFY(!region.contains(QPoint(514, 185)));
        QVERIFY(region.contains(QPoint(257, 369)));
        QVERIFY(!region.contains(QPoint(257, 370)));
        QVERIFY(region.contains(QPoint(0, 12)));
        QVERIFY(region.contains(QPoint(12, 0)));
        QVERIFY(!region.contains(QPoint(0, 0)));
        QVERIFY(!region.contains(QPoint(513, 369)));
    }

    // Ellipses larger than the window shrink to fit it; nothing is left over.
    void smallWindows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("smaller than the ellipse") << 10 << 10;
        QTest::newRow("one pixel high") << 40 << 1;
        QTest::newRow("empty") << 0 << 0;
    }
    void smallWindows()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const QRegion region = platform::roundRectRegion(width, height, 24, 24);
        QVERIFY(QRect(0, 0, width, height).contains(region.boundingRect()) || region.isEmpty());
        if (width > 0 && height > 0)
            QVERIFY(region.contains(QPoint(width / 2, height / 2)));
    }
};

QTEST_GUILESS_MAIN(TestWindowShape)
#include "tst_windowshape.moc"

/*
 * Checks that widgets::loadPicture shows a picture file unchanged except for its magenta pixels,
 * which must come out transparent. initTestCase first writes three small PNG files into a
 * temporary folder; the data table then lists them beside pictures from the program's own
 * resources. Each row loads its picture, with or without a prefetch made beforehand, and compares
 * it pixel by pixel with the file as QImage decodes it. The rows share only the folder, so their
 * order does not matter.
 */
#include "widgets/picture.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// Pictures as the windows get them: every pixel as decoded, the magenta key
// transparent, an alpha channel only where the picture has transparency.
class TestPicture : public QObject {
    Q_OBJECT

private:
    static constexpr QRgb key = 0xffff00ff;
    static constexpr QRgb blue = 0xff005ab4;
    QTemporaryDir m_folder;

    QString path(const char *name) const { return m_folder.filePath(QLatin1String(name)); }

    // A small picture written here, so each layout the readers give is met:
    // pixels in RGB32 or palette indices, magenta at (1, 1) and (4, 2) or not.
    void writePicture(const char *name, QImage::Format format, bool keyed)
    {
        QImage image(6, 4, format);
        if (format == QImage::Format_Indexed8) {
            // Index 0 is blue and index 1 the key. The table holds the key even when no pixel uses
            // it, so the opaque palette row shows that pixels, not table entries, decide about the
            // alpha channel.
            image.setColorTable({blue, key});
            image.fill(0);
        } else {
            image.fill(blue);
        }
        if (keyed) {
            // On an indexed image setPixel takes an index into the colour table, on the others a
            // colour.
            image.setPixel(1, 1, format == QImage::Format_Indexed8 ? 1 : key);
            image.setPixel(4, 2, format == QImage::Format_Indexed8 ? 1 : key);
        }
        QVERIFY(image.save(path(name)));
        // Read back because the reader chooses the layout: were the palette turned into RGB32, the
        // palette rows would pass without testing a palette.
        QCOMPARE(QImage(path(name)).format(), format);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        writePicture("keyed.png", QImage::Format_RGB32, true);
        writePicture("keyed-palette.png", QImage::Format_Indexed8, true);
        writePicture("opaque-palette.png", QImage::Format_Indexed8, false);
    }

    void loadPicture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<QList<QPoint>>("transparent");  // device pixels
        // 0: no prefetch; otherwise the density the start-up prefetched for.
        QTest::addColumn<qreal>("prefetchedFor");
        // A resource gives three rows: at ratio 2, prefetchedFor is 0, then 2, then 1. A file from
        // the temporary folder gives only the first.
        const auto row = [](const char *tag, const QString &file, qreal ratio, bool alpha, QList<QPoint> transparent) {
            QTest::newRow(tag) << file << ratio << alpha << transparent << 0.0;
            // The pictures the program carries, the same whether the start-up
            // decoded them on its thread or not, at its density or another.
            if (file.startsWith(QLatin1Char(':'))) {
                QTest::addRow("%s, prefetched", tag) << file << ratio << alpha << transparent << ratio;
                QTest::addRow("%s, prefetched for another density", tag)
                    << file << ratio << alpha << transparent << (ratio > 1 ? 1.0 : 2.0);
            }
        };
        row("frame corner", QStringLiteral(":/frame/imgTitleLeft.bmp"), 1, true, {{0, 0}, {7, 0}, {0, 7}});
        row("frame corner at 2x", QStringLiteral(":/frame/imgTitleLeft.bmp"), 2, true, {{0, 0}, {15, 1}, {1, 15}});
        row("frame edge", QStringLiteral(":/frame/imgTitleMain.bmp"), 1, false, {});
        row("title glyph at 2x", QStringLiteral(":/frame/imgTitleClose.bmp"), 2, false, {});
        row("gradient", QStringLiteral(":/panel/Image10.png"), 1, false, {});
        row("gradient at 1.5", QStringLiteral(":/panel/Image10.png"), 1.5, false, {});
        row("poster", QStringLiteral(":/panel/Image9.ppm"), 1, false, {});
        row("play button, transparent of its own", QStringLiteral(":/panel/Image3.png"), 1, true, {{0, 0}});
        row("keyed pixels", path("keyed.png"), 1, true, {{1, 1}, {4, 2}});
        row("keyed palette", path("keyed-palette.png"), 1, true, {{1, 1}, {4, 2}});
        row("opaque palette", path("opaque-palette.png"), 1, false, {});
    }

    void loadPicture()
    {
        QFETCH(QString, file);
        QFETCH(qreal, ratio);
        QFETCH(bool, alpha);
        QFETCH(QList<QPoint>, transparent);
        QFETCH(qreal, prefetchedFor);
        // Lives until the row ends, so the prefetch covers both loads below and does not reach the
        // next row.
        std::optional<widgets::PicturePrefetch> prefetch;
        if (prefetchedFor > 0)
            prefetch.emplace(prefetchedFor);
        // Taken twice: the second one is no longer prefetched and is read anew.
        const QPixmap picture = widgets::loadPicture(file, ratio);
        QVERIFY(!picture.isNull());
        QCOMPARE(widgets::loadPicture(file, ratio).toImage(), picture.toImage());
        QCOMPARE(picture.hasAlphaChannel(), alpha);
        // Size and density are held against the file chosen for the ratio, not the ratio asked
        // for, so a request for 1.5 may be met by a file of another density.
        const QImage decoded(widgets::pictureFileFor(file, ratio));
        QCOMPARE(picture.devicePixelRatio(), decoded.devicePixelRatio());
        QCOMPARE(picture.size(), decoded.size());

        // With premultiplied alpha a fully transparent pixel is 0 whatever its colour was, so 0
        // can stand for a keyed pixel below.
        const QImage expected = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage shown = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        int differing = 0;
        QString firstDifference;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb want = expected.pixel(x, y) == key ? 0 : expected.pixel(x, y);
                // The counter goes up only for a differing pixel, and the text is written only
                // when it was 0 before, so it keeps the first difference while all are counted.
                if (shown.pixel(x, y) != want && differing++ == 0)
                    firstDifference = QStringLiteral("%1,%2: %3 instead of %4")
                                          .arg(x).arg(y).arg(shown.pixel(x, y), 8, 16).arg(want, 8, 16);
            }
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ; %2").arg(differing).arg(firstDifference)));
        // Names points outright, since the comparison above would also pass if the file itself had
        // lost its magenta or its alpha there.
        for (QPoint point : transparent)
            QCOMPARE(qAlpha(shown.pixel(point)), 0);
    }

    void missingFileGivesNoPicture()
    {
        QVERIFY(widgets::loadPicture(path("none.png"), 1).isNull());
    }
};

// QPixmap needs a GUI application, so the guiless main will not do here.
QTEST_MAIN(TestPicture)
#include "tst_picture.moc"

#include "tests/support/mainwindow.h"
#include "update/updatedialog.h"

#include <QTest>

#include <cmath>

// Every control that takes the keyboard focus shows it, once the keyboard
// is in use, in a mark that stands out at least 3:1 against what it is
// drawn over.
class TestAccessibility : public QObject {
    Q_OBJECT

    std::unique_ptr<support::MainWindow> m_window;

    // WCAG's relative luminance and contrast ratio.
    static double luminance(QRgb rgb)
    {
        const auto channel = [](int value) {
            const double c = value / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
    }
    static double contrast(QRgb a, QRgb b)
    {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

    // The strongest contrast between a pixel with the focus and the same
    // pixel without it, within `area` of the window; 1 when nothing changed.
    static double focusMarkContrast(QWidget *window, QWidget *control, const QRect &area)
    {
        if (QWidget *focused = window->focusWidget())
            focused->clearFocus();
        QCoreApplication::processEvents();
        const QImage before = window->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QImage after = window->grab().toImage();
        double strongest = 1.0;
        const qreal ratio = before.devicePixelRatio();
        const QRect pixels(area.topLeft() * ratio, area.size() * ratio);
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                strongest = std::max(strongest, contrast(before.pixel(x, y), after.pixel(x, y)));
        return strongest;
    }

    // `onlyOnceTyped`: a click that gives the focus shows no mark (the
    // main window's own marks); Qt's controls on the dialog keep their way.
    static void checkFocusMarks(QWidget *window, const QStringList &stops, bool onlyOnceTyped)
    {
        for (const QString &name : stops) {
            auto *control = window->findChild<QWidget *>(name);
            QVERIFY2(control, qPrintable(name));
            const QRect area(control->mapTo(window, QPoint(0, 0)), control->size());

            if (onlyOnceTyped) {
                window->setAttribute(Qt::WA_KeyboardFocusChange, false);
                QCOMPARE(focusMarkContrast(window, control, area), 1.0);
            }

            window->setAttribute(Qt::WA_KeyboardFocusChange);
            const double shown = focusMarkContrast(window, control, area);
            QVERIFY2(control->hasFocus(), qPrintable(name));
            QVERIFY2(shown >= 3.0, qPrintable(QStringLiteral("%1: %2:1").arg(name).arg(shown, 0, 'f', 2)));
        }
    }

private slots:
    void initTestCase()
    {
        m_window = support::showMainWindow();
        QVERIFY(m_window);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Still banners: only the focus may change a pixel.
        for (const char *banner : {"Gif89a1", "Gif89a2"})
            m_window->findChild<QWidget *>(QLatin1String(banner))->setProperty("fileName", QString());
    }

    void cleanupTestCase() { support::closeMainWindow(m_window); }

    void mainWindowFocusMarks()
    {
        checkFocusMarks(m_window.get(), {"SmartNetXpButton1", "SmartNetXpButton2", "SmartNetXpButton3",
                                         "SmartNetXpButton4", "SmartNetXpButton5", "Picture1", "Label6Link", "Label8Link",
                                         "Picture2", "SmartNetXpButton7", "SmartNetXpButton8", "SmartNetXpButton9",
                                         "SmartNetXpButton11", "SmartNetXpButton6", "Gif89a1", "Gif89a2"},
                        true);
    }

    void updateDialogFocusMarks()
    {
        UpdateDialog *dialog = UpdateDialog::showDialog(m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        checkFocusMarks(dialog, {"Text1", "Command1", "Command3"}, false);
        dialog->close();
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"

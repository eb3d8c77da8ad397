/*
 * Drives widgets::SkinButton from outside, through its named properties, its two area rectangles,
 * its painted pixels and its clicked signal. The property and layout tests read values back
 * without showing the button. The state and legibility tests render it with grab() and look at
 * pixel colours, and the click test counts signals from simulated mouse and key input. Each test
 * makes its own button, but within the state and click tests the steps build on one another and
 * their order matters.
 */
#include "widgets/skinbutton.h"

#include <QSignalSpy>
#include <QTest>

// The button component: set up through its property keys, drawn in its
// states, and raising one clicked signal per click.
class TestSkinButton : public QObject {
    Q_OBJECT

private:
    // Samples halfway across but just two rows down, at (28, 2) for a button 57 wide. The callers
    // expect the flat face colour there, so the point has to stay clear of both the edge and the
    // caption's glyphs.
    static QColor centre(QWidget &widget)
    {
        return widget.grab().toImage().pixelColor(widget.width() / 2, 2);
    }

private slots:
    // Every key the windows use is a property of that name.
    void propertyKeys()
    {
        widgets::SkinButton button;
        const QList<QPair<const char *, QVariant>> settings = {
            {"caption", QStringLiteral("检查更新")}, {"forecolor", QColor(128, 64, 0)},
            {"backcolor", QColor(Qt::white)}, {"captionbackcolor", QColor(192, 192, 192)},
            {"backcolorpop", QColor(224, 224, 224)}, {"backcolorpush", QColor(224, 224, 225)},
            {"edgecolor", QColor(128, 128, 128)}, {"showcaption", true}, {"captionarealayout", 0},
            {"picturelayout", 3}, {"captionareapercent", 100},
        };
        // The layout keys take the component's numbers and give them back
        // as the enums that name them.
        for (const auto &[key, value] : settings) {
            // setProperty() returns false for a name that is not a declared property, even though
            // it then stores the value dynamically, so a renamed or missing key fails here and is
            // named in the message.
            QVERIFY2(button.setProperty(key, value), key);
            QVariant read = button.property(key);
            // Brings the value back to the type it was set with; without this an enum read from a
            // layout key would not compare equal to the int in the table.
            QVERIFY2(read.convert(value.metaType()), key);
            QCOMPARE(read, value);
        }
        QCOMPARE(button.property("picturelayout").value<widgets::SkinButton::PicturePlace>(),
                 widgets::SkinButton::PictureInCentre);
        QCOMPARE(button.text(), QStringLiteral("检查更新"));
    }

    void layout_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QRect>("caption");
        QTest::addColumn<QRect>("picture");
        // The percentage is the caption's share of the height for layouts 0 and 1, and of the
        // width for 2 and 3. At 100 the picture keeps its width but has no height left.
        QTest::newRow("caption fills the button") << 0 << 100 << QRect(0, 0, 57, 49) << QRect(0, 0, 57, 0);
        // 35 percent of 49 is 17.15, cut to 17; the picture gets the remaining 32 rows, and the
        // caption starts below them at y = 32.
        QTest::newRow("caption below the picture") << 0 << 35 << QRect(0, 32, 57, 17) << QRect(0, 0, 57, 32);
        QTest::newRow("caption above") << 1 << 35 << QRect(0, 0, 57, 17) << QRect(0, 17, 57, 32);
        // 50 percent of 57 is 28.5. The fraction is dropped, so the caption gets 28 columns and
        // the picture the odd one, 29; together they still cover the full width.
        QTest::newRow("caption left") << 2 << 50 << QRect(0, 0, 28, 49) << QRect(28, 0, 29, 49);
        QTest::newRow("caption right") << 3 << 50 << QRect(29, 0, 28, 49) << QRect(0, 0, 29, 49);
    }
    void layout()
    {
        QFETCH(int, layout);
        QFETCH(int, percent);
        QFETCH(QRect, caption);
        QFETCH(QRect, picture);
        widgets::SkinButton button;
        button.resize(57, 49);
        button.setProperty("captionarealayout", layout);
        button.setProperty("captionareapercent", percent);
        QCOMPARE(button.captionArea(), caption);
        QCOMPARE(button.pictureArea(), picture);
    }

    // Flat in its caption colour at rest, the pop colour under the mouse,
    // the push colour while held down.
    void states()
    {
        QWidget window;
        window.resize(200, 100);
        auto *button = new widgets::SkinButton(&window);
        button->setGeometry(10, 10, 57, 22);
        button->setProperty("caption", QStringLiteral("帮助"));
        button->setProperty("backcolor", QColor(Qt::white));
        button->setProperty("captionbackcolor", QColor(192, 192, 192));
        button->setProperty("backcolorpop", QColor(255, 240, 200));
        button->setProperty("backcolorpush", QColor(200, 180, 120));
        // The caption area now covers the whole button, so the resting face shows captionbackcolor
        // and not the white backcolor.
        button->setProperty("captionareapercent", 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(centre(*button), QColor(192, 192, 192));
        // Enter and leave are sent straight to the button, so the hover state does not depend on
        // where the real pointer is. sendEvent() returns after handling, and the next grab already
        // sees the new state.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(15, 15));
        QCoreApplication::sendEvent(button, &enter);
        QCOMPARE(centre(*button), QColor(255, 240, 200));
        // The mouse still counts as over the button here, so this also shows that the push colour
        // wins over the pop colour.
        button->setDown(true);
        QCOMPARE(centre(*button), QColor(200, 180, 120));
        button->setDown(false);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        QCOMPARE(centre(*button), QColor(192, 192, 192));
    }

    // A disabled button keeps its caption readable on its silver face.
    void disabledCaptionStaysLegible()
    {
        widgets::SkinButton button;
        button.resize(57, 22);
        button.setProperty("caption", QStringLiteral("网络电视"));
        button.setProperty("captionbackcolor", QColor(192, 192, 192));
        button.setProperty("captionareapercent", 100);
        button.setEnabled(false);
        const QImage image = button.grab().toImage();
        // Glyph positions depend on the font, so the whole image is searched for its darkest
        // pixel. The silver face alone has gray value 192; the limit of 140 asks for something at
        // least 52 levels darker.
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        QVERIFY2(darkest <= 140, qPrintable(QString::number(darkest)));
    }

    // One signal per click, by mouse or by keyboard (Space, Return, Enter);
    // none when disabled or for the right button.
    void clicks()
    {
        widgets::SkinButton button;
        button.resize(57, 22);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // The spy is never cleared, so the counts below are running totals: a step that must not
        // click leaves the number as it was.
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        QTest::mouseClick(&button, Qt::RightButton);
        QCOMPARE(clicked.size(), 1);
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space);
        QCOMPARE(clicked.size(), 2);
        QTest::keyClick(&button, Qt::Key_Return);
        QCOMPARE(clicked.size(), 3);
        // The keypad's Enter is a different key code from Return and needs its own check.
        QTest::keyClick(&button, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(clicked.size(), 4);
        // Both ways in are tried on the disabled button before the total is compared, so a signal
        // from either one would raise it above 4.
        button.setEnabled(false);
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::keyClick(&button, Qt::Key_Return);
        QCOMPARE(clicked.size(), 4);
        QCOMPARE(button.focusPolicy(), Qt::StrongFocus);
    }
};

QTEST_MAIN(TestSkinButton)
#include "tst_skinbutton.moc"

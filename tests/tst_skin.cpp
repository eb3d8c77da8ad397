#include "frame/skin.h"
#include "frame/topmost.h"
#include "platform/windowshape.h"

#include <QLabel>
#include <QTest>

// The frame routines on a bare window carrying the twelve frame controls:
// they find the controls by name, whatever window holds them.
class TestSkin : public QObject {
    Q_OBJECT

private:
    // The labels have the window as their parent, so a caller that owns the returned pointer frees
    // them along with it.
    static QWidget *makeSkinnedWindow(int width, int height)
    {
        auto *window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window->setFixedSize(width, height);
        const struct {
            const char *name;
            QSize size;
        } controls[] = {
            {"imgTitleMain", {19, 30}}, {"imgWindowLeft", {19, 30}}, {"imgWindowRight", {19, 30}},
            {"imgWindowBottom", {19, 30}}, {"imgTitleLeft", {19, 30}}, {"imgTitleRight", {19, 30}},
            {"imgWindowBottomLeft", {19, 30}}, {"imgWindowBottomRight", {19, 30}},
            {"imgTitleHelp", {13, 13}}, {"imgTitleMinimize", {13, 13}}, {"imgTitleClose", {13, 13}},
            {"lblTitle", {230, 16}},
        };
        for (const auto &control : controls) {
            auto *label = new QLabel(window);
            label->setObjectName(QLatin1String(control.name));
            // Somewhere the routine must move it from.
            label->setGeometry(QRect(QPoint(100, 100), control.size));
        }
        window->findChild<QLabel *>(QStringLiteral("lblTitle"))->setText(QStringLiteral("Laid-out title"));
        return window;
    }

private slots:
    void frameTable_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("lblTitle") << "lblTitle" << QRect(16, 7, 230, 16);
        QTest::newRow("imgTitleLeft") << "imgTitleLeft" << QRect(0, 0, 19, 30);
        // Runs on to the window's right edge, 514 - 19 = 495 wide, and so shares its last 19
        // columns with imgTitleRight. The bottom strip stops short of its corner instead: 514 - 19
        // - 19 = 476.
        QTest::newRow("imgTitleMain") << "imgTitleMain" << QRect(19, 0, 495, 30);
        QTest::newRow("imgTitleRight") << "imgTitleRight" << QRect(495, 0, 19, 30);
        QTest::newRow("imgWindowLeft") << "imgWindowLeft" << QRect(0, 30, 19, 310);
        QTest::newRow("imgWindowBottomLeft") << "imgWindowBottomLeft" << QRect(0, 340, 19, 30);
        QTest::newRow("imgWindowBottom") << "imgWindowBottom" << QRect(19, 340, 476, 30);
        QTest::newRow("imgWindowBottomRight") << "imgWindowBottomRight" << QRect(495, 340, 19, 30);
        // 370 - 30 - 8 = 332, so this side reaches down to y = 362 and overlaps the corner picture
        // that starts at 340. The left side ends where its corner begins: 370 - 30 - 30 = 310.
        QTest::newRow("imgWindowRight") << "imgWindowRight" << QRect(495, 30, 19, 332);
        // The three title pictures are placed from the right edge: 514 - 22 = 492, then 17 further
        // left each time, 475 and 458, which leaves 4 pixels between pictures 13 wide.
        QTest::newRow("imgTitleClose") << "imgTitleClose" << QRect(492, 8, 13, 13);
        QTest::newRow("imgTitleMinimize") << "imgTitleMinimize" << QRect(475, 8, 13, 13);
        QTest::newRow("imgTitleHelp") << "imgTitleHelp" << QRect(458, 8, 13, 13);
    }

    // A 514 x 370 window: every frame control where the frame puts it, with
    // the untouched sizes kept as laid out.
    void frameTable()
    {
        QFETCH(QString, control);
        QFETCH(QRect, geometry);
        std::unique_ptr<QWidget> window(makeSkinnedWindow(514, 370));
        skin::applySkin(window.get());
        QCOMPARE(window->findChild<QWidget *>(control)->geometry(), geometry);
    }

    void backgroundAndShape()
    {
        std::unique_ptr<QWidget> window(makeSkinnedWindow(514, 370));
        skin::applySkin(window.get());
        QCOMPARE(window->palette().color(QPalette::Window), QColor(207, 207, 207));
        QVERIFY(window->autoFillBackground());
        // The expected region comes from the platform helper, so this pins the size and the two
        // 24s, not the outline the helper draws.
        QCOMPARE(window->mask(), platform::roundRectRegion(514, 370, 24, 24));
    }

    // The caption is copied once, at skinning; later title changes stay in
    // the label.
    void captionCopiedOnce()
    {
        std::unique_ptr<QWidget> window(makeSkinnedWindow(283, 235));
        skin::applySkin(window.get());
        QCOMPARE(window->windowTitle(), QStringLiteral("Laid-out title"));
        window->findChild<QLabel *>(QStringLiteral("lblTitle"))->setText(QStringLiteral("Changed"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Laid-out title"));
    }

    // A window that lacks some frame controls is still skinned as far as it
    // goes, without a crash.
    void missingControlsAreSkipped()
    {
        // No child at all, so every lookup by name finds nothing; the mask must still be set from
        // the window's size.
        QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window.setFixedSize(200, 100);
        skin::applySkin(&window);
        QCOMPARE(window.mask(), platform::roundRectRegion(200, 100, 24, 24));
    }

    void stayOnTopFlag()
    {
        std::unique_ptr<QWidget> window(makeSkinnedWindow(283, 235));
        skin::keepOnTop(window.get(), true);
        QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Qt hides a visible window when its flags are set, so this call, unlike the first, has to
        // leave the window shown again. It must also change the one flag and keep the others,
        // which the frameless check stands for.
        skin::keepOnTop(window.get(), false);
        QVERIFY(!(window->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(window->isVisible());
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    }

    // Stepped aside for a player, the window is on top again once the user
    // is back at it, by a click or by a key alike, though it never lost the
    // keyboard.
    void backOnTopByClickOrKey_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("a click") << false;
        QTest::newRow("a key") << true;
    }
    void backOnTopByClickOrKey()
    {
        QFETCH(bool, byKey);
        std::unique_ptr<QWidget> window(makeSkinnedWindow(283, 235));
        QLabel *inside = window->findChild<QLabel *>(QStringLiteral("lblTitle"));
        inside->setFocusPolicy(Qt::StrongFocus);
        Topmost topmost(window.get(), true);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        inside->setFocus();
        topmost.stepAside();
        QVERIFY(!(window->windowFlags() & Qt::WindowStaysOnTopHint));
        if (byKey)
            QTest::keyClick(inside, Qt::Key_Shift);
        else
            QTest::mouseClick(inside, Qt::LeftButton);
        QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    }
};

QTEST_MAIN(TestSkin)
#include "tst_skin.moc"

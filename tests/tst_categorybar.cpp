#include "app/frmmain.h"
#include "catalog/catalog.h"
#include "catalog/menucarrier.h"
#include "widgets/skinbutton.h"
#include "tests/support/mainwindow.h"
#include "tests/support/xdghandler.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>

// The category bar and the catalog menus it drops down, driven as a user
// drives them: click a button, walk the pop-up, choose an entry.
class TestCategoryBar : public QObject {
    Q_OBJECT

private:
    // Declared ahead of the window, so it is constructed before the window exists and destroyed
    // after it.
    XdgHandler m_handler;
    std::unique_ptr<support::MainWindow> m_window;

    // Looks the button up by object name at any depth of the window; a name that matches nothing
    // gives null.
    widgets::SkinButton *button(const QString &name) const
    {
        return m_window->findChild<widgets::SkinButton *>(name);
    }

    // Reads the menu's own action list in order, so it works on a submenu that was never opened.
    // Equal captions are kept as repeated items.
    static QStringList displayed(const QMenu *menu)
    {
        QStringList captions;
        for (const QAction *action : menu->actions()) {
            if (action->isVisible())
                captions.append(action->text());
        }
        return captions;
    }

    // The first visible match wins. Where two entries share a caption the second cannot be reached
    // this way, which is why equalCaptionsKeepTheirOwnActions collects its actions itself.
    static QAction *displayedAction(const QMenu *menu, const QString &caption)
    {
        for (QAction *action : menu->actions()) {
            if (action->isVisible() && action->text() == caption)
                return action;
        }
        return nullptr;
    }

    // Clicks the button and, once its menu is up, runs `inPopup` with it.
    // Returns when the pop-up has closed.
    void withPopup(const QString &buttonName, const std::function<void(QMenu *)> &inPopup)
    {
        // Set only from inside the pop-up. If no menu came up, the checks never ran, and this flag
        // makes the test fail instead of passing unexamined.
        bool ran = false;
        // Queued before the click because the click does not return while the menu is open; the
        // menu's own event loop fires the timer. The lambda may capture locals by reference, as
        // this function is still on the stack then.
        QTimer::singleShot(0, this, [&] {
            // The first pop-up builds its carrier's menus: on a loaded machine
            // that takes a while.
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMenu *>(QApplication::activePopupWidget()), 20000);
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QTRY_VERIFY(menu->isVisible());
            ran = true;
            // A failed check inside the callback returns from the callback alone, so the pop-ups
            // are still closed below and the click can return.
            inPopup(menu);
            // Dismiss whatever is still open.
            support::closePopups();
        });
        QTest::mouseClick(button(buttonName), Qt::LeftButton);
        QVERIFY(ran);
    }

    // Walks the open pop-up by keyboard along the captions and chooses the
    // last one with Return.
    static void choose(QMenu *menu, const QStringList &path)
    {
        // For the path {"A", "B"}, the first round highlights A and opens its submenu with Right,
        // and the second highlights B and presses Return. A path of one caption goes straight to
        // Return.
        for (int i = 0; i < path.size(); ++i) {
            QAction *action = displayedAction(menu, path[i]);
            QVERIFY2(action, qPrintable(path[i]));
            // The key that follows acts on the highlighted action, so the highlight has to be set
            // first.
            menu->setActiveAction(action);
            if (i + 1 == path.size()) {
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
            QTest::keyClick(menu, Qt::Key_Right);
            // The next key must go to the submenu, so wait until it is the active pop-up. An entry
            // without a submenu has a null menu() and fails here while the parent menu is still
            // up.
            QTRY_VERIFY(QApplication::activePopupWidget() == action->menu());
            menu = action->menu();
        }
    }

private slots:
    void initTestCase()
    {
        // Runs before the window is shown, so no test proceeds without a working handler.
        QVERIFY(m_handler.isValid());
        m_window = support::showMainWindow();
        QVERIFY(m_window);
    }

    void cleanupTestCase() { support::closeMainWindow(m_window); }

    // Qt Test calls this before each test and each data row, so waitForTargets(1) counts only what
    // the current row opened.
    void init() { m_handler.clear(); }

    // Carriers come into being on the first click of a button whose menu they
    // carry, and are reused afterwards.
    void carriersCreatedLazily()
    {
        // Qt Test runs the slots in the order they are declared, so no button has been clicked yet
        // at this point.
        QVERIFY(!catalog::MenuCarrier::existing(QStringLiteral("Form1")));
        QVERIFY(!catalog::MenuCarrier::existing(QStringLiteral("Form3")));

        // The empty callback is enough: withPopup opens the menu, finds it visible and closes it
        // again.
        withPopup(QStringLiteral("SmartNetXpButton2"), [](QMenu *) {});
        catalog::MenuCarrier *form1 = catalog::MenuCarrier::existing(QStringLiteral("Form1"));
        QVERIFY(form1);
        // The first click made Form1 alone; Form3 has to wait for a button whose menu it carries.
        QVERIFY(!catalog::MenuCarrier::existing(QStringLiteral("Form3")));
        QVERIFY(!form1->isVisible());
        // Created with all of its menus at once, the never-popped ones too.
        for (const char *menu : {"newgengxin", "huayumovie", "oumeimovie", "rihanmovie", "donghuamovie",
                                 "lianxumovie", "othermovie", "tvmovie", "helpmovie"})
            QVERIFY2(form1->menu(QLatin1String(menu)), menu);

        withPopup(QStringLiteral("SmartNetXpButton7"), [](QMenu *) {});
        catalog::MenuCarrier *form3 = catalog::MenuCarrier::existing(QStringLiteral("Form3"));
        QVERIFY(form3);
        QVERIFY(!form3->isVisible());

        withPopup(QStringLiteral("SmartNetXpButton11"), [](QMenu *) {});
        withPopup(QStringLiteral("SmartNetXpButton1"), [](QMenu *) {});
        // Compares pointers: two more pop-ups must have left the same two carrier objects in
        // place.
        QCOMPARE(catalog::MenuCarrier::existing(QStringLiteral("Form1")), form1);
        QCOMPARE(catalog::MenuCarrier::existing(QStringLiteral("Form3")), form3);
    }

    // The corners are in window coordinates. They share y = 57, and x is the button's left edge.
    // Button names do not follow the order on screen: SmartNetXpButton7 is at 293,
    // SmartNetXpButton11 at 399 and SmartNetXpButton8 at 456.
    void popupPosition_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QPoint>("corner");
        QTest::newRow("网络电视") << "SmartNetXpButton1" << "nettvtv" << QPoint(16, 57);
        QTest::newRow("华语影视") << "SmartNetXpButton2" << "huayumovie" << QPoint(73, 57);
        QTest::newRow("欧美大片") << "SmartNetXpButton3" << "oumeimovie" << QPoint(130, 57);
        QTest::newRow("日韩电影") << "SmartNetXpButton4" << "rihanmovie" << QPoint(187, 57);
        QTest::newRow("动画片") << "SmartNetXpButton5" << "donghuamovie" << QPoint(244, 57);
        QTest::newRow("连续剧") << "SmartNetXpButton7" << "lianxuform30" << QPoint(293, 57);
        QTest::newRow("其他电影") << "SmartNetXpButton9" << "othermovie" << QPoint(342, 57);
        QTest::newRow("免费观看") << "SmartNetXpButton11" << "tvmovie" << QPoint(399, 57);
        QTest::newRow("帮助") << "SmartNetXpButton8" << "helpmovie" << QPoint(456, 57);
    }

    // Each menu drops down with its top-left corner at the button's
    // lower-left corner.
    void popupPosition()
    {
        // This local hides the member function button() for the rest of the test; withPopup does
        // the lookup from the name.
        QFETCH(QString, button);
        QFETCH(QString, menu);
        QFETCH(QPoint, corner);
        withPopup(button, [&](QMenu *popup) {
            QCOMPARE(popup->objectName(), menu);
            // Mapped at the moment of the check, so the row holds wherever the window manager
            // placed the window.
            QCOMPARE(popup->geometry().topLeft(), m_window->mapToGlobal(corner));
        });
    }

    // A menu too long for the room below its button stays whole on the
    // screen, still aligned with the button's left edge.
    void popupThatDoesNotFitBelowStaysOnScreen()
    {
        const QRect screen = m_window->screen()->geometry();
        // The window is shared with the tests that follow, so its position is remembered and
        // restored at the end.
        const QPoint before = m_window->pos();
        // With the window's top 200 pixels above the screen's bottom edge and the button's lower
        // edge at 57, about 200 - 57 = 143 pixels remain below the button.
        m_window->move(before.x(), screen.bottom() - 200);
        // A window manager may carry out a move later than it was asked for, so wait for the
        // position before clicking.
        QTRY_COMPARE(m_window->pos().y(), screen.bottom() - 200);
        withPopup(QStringLiteral("SmartNetXpButton2"), [&](QMenu *popup) {
            const QPoint corner = m_window->mapToGlobal(QPoint(73, 57));
            // Proves the premise: were the menu short enough to fit below the button, the checks
            // after this would show nothing.
            QVERIFY(popup->height() > screen.bottom() - corner.y());
            QVERIFY2(screen.contains(popup->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                .arg(popup->x()).arg(popup->y()).arg(popup->width()).arg(popup->height())));
            // Only x is compared with the corner, since y has to differ for the menu to fit.
            QCOMPARE(popup->x(), corner.x());
        });
        m_window->move(before);
        QTRY_COMPARE(m_window->pos(), before);
    }

    void displayedEntries_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QStringList>("entries");

        QStringList episodes20, episodes25;
        // One loop fills both lists: 1 to 20 go into each, 21 to 25 only into the longer one.
        for (int i = 1; i <= 25; ++i) {
            if (i <= 20)
                episodes20 << QStringLiteral("第%1集").arg(i);
            episodes25 << QStringLiteral("第%1集").arg(i);
        }
        // An empty path means the button's own menu is compared; each caption in a path goes one
        // submenu deeper.
        QTest::newRow("网络电视") << "SmartNetXpButton1" << QStringList{} << QStringList{"收费网络电视台"};
        QTest::newRow("网络电视 channels") << "SmartNetXpButton1" << QStringList{"收费网络电视台"}
            << QStringList{"ChannelV", "凤凰中文台", "凤凰咨询台", "美亚电视台", "华视音乐台", "澳门新闻台",
                           "东亚电视台", "星空卫视台", "南京影视台", "无锡电视台", "浙江影视台", "陕西体育台",
                           "经典电视台", "阿里郎电视台", "基督电视台", "更多更新中..."};
        QTest::newRow("精武门 hides 更多 and after 第20集") << "SmartNetXpButton7" << QStringList{"精武门(20集)"} << episodes20;
        QTest::newRow("隋唐英雄传 shows 25 of 38") << "SmartNetXpButton7" << QStringList{"隋唐英雄传(38集)"} << episodes25;
        QTest::newRow("免费观看 leaves out hidden titles") << "SmartNetXpButton11" << QStringList{}
            << QStringList{"《开心鬼上错身5》", "《良太的夏天》", "《做头》", "《紫日》", "《幽游白书》", "《梦幻厨房》",
                           "免费网络电视台"};
        QTest::newRow("免费网络电视台") << "SmartNetXpButton11" << QStringList{"免费网络电视台"}
            << QStringList{"电视台:ChannelV音乐台", "电视台:凤凰中文台", "电视台:凤凰电影台", "电视台:凤凰资讯台",
                           "电视台:江苏卫视台", "电视台:东风卫视台", "电视台:日本NBS台", "电视台:韩国国际",
                           "电视台:CNN新闻台", "电视台:ABC新闻台", "电视台:中央电视台"};
        QTest::newRow("动画片 in stored order") << "SmartNetXpButton5" << QStringList{}
            << QStringList{"《花木兰》", "《哈尔的移动城堡》", "《海贼王》", "《万有引力》", "《千与千寻3》", "《头文字D》",
                           "《圣斗士冥王篇》", "《怪物史莱克2》", "《机动战士高达》", "《幽游白书》", "《小马精灵》",
                           "《熊兄熊弟》", "更多动画片"};
        QTest::newRow("one displayed source still a submenu") << "SmartNetXpButton2" << QStringList{"《网上有缘》"}
            << QStringList{"地址一"};
        QTest::newRow("帮助") << "SmartNetXpButton8" << QStringList{}
            << QStringList{"*必备软件*", "电影下载软件", "辅助工具", "访问主页", "软件声明", "关于"};
    }

    // What a pop-up shows: captions in stored order, hidden entries and
    // everything below them left out, the top-level caption never.
    void displayedEntries()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, path);
        QFETCH(QStringList, entries);
        withPopup(button, [&](QMenu *menu) {
            // Follows the submenu pointers without opening anything, unlike choose(), since only
            // the contents matter here.
            for (const QString &caption : path) {
                QAction *action = displayedAction(menu, caption);
                QVERIFY2(action && action->menu(), qPrintable(caption));
                menu = action->menu();
            }
            // Compares the whole list, so a wrong order, a missing caption and an extra one all
            // fail.
            QCOMPARE(displayed(menu), entries);
        });
    }

    // Entries under a hidden entry are never reached, whatever their own flag.
    void belowHiddenNeverReached_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("hiddenAncestor");
        QTest::newRow("mulaiyiIII0a") << "mulaiyiIII0a" << "mulaiyiIII";
        QTest::newRow("zirimovie01a") << "zirimovie01a" << "zirimovie01";
        QTest::newRow("zirimovie01b") << "zirimovie01b" << "zirimovie01";
        QTest::newRow("lianxuf30123") << "lianxuf30123" << "lianxuf30122";
    }
    void belowHiddenNeverReached()
    {
        QFETCH(QString, entry);
        QFETCH(QString, hiddenAncestor);
        // The carrier is fetched directly because no click leads to these entries. The name's
        // prefix picks it: lianxuf30123 is looked for in Form3, zirimovie01a in Form1.
        catalog::MenuCarrier *carrier = catalog::MenuCarrier::instance(
            m_window->directory, entry.startsWith(QLatin1String("lianxu")) ? QStringLiteral("Form3") : QStringLiteral("Form1"));
        auto *ancestor = carrier->findChild<QAction *>(hiddenAncestor);
        QVERIFY(ancestor);
        QVERIFY(!ancestor->isVisible());
        QVERIFY(!catalog::Catalog::builtIn().find(entry)->hidden);
        // Searching from the ancestor's submenu, not from the carrier, proves that the entry
        // really lies below the hidden one.
        auto *action = ancestor->menu()->findChild<QAction *>(entry);
        QVERIFY(action);
        QVERIFY(action->isVisible());  // its own flag is clear; the ancestor hides it
    }

    void chosenEntriesOpenTheirTargets_data()
    {
        // The path says what to click, while the entry column names the catalog record whose
        // target is expected, so no address is repeated here.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("entry");
        QTest::newRow("rtsp") << "SmartNetXpButton3" << QStringList{"《瞄准南半球》", "地址一"} << "movi206a";
        QTest::newRow("mms") << "SmartNetXpButton2" << QStringList{"《刑杀之法》"} << "movi104";
        QTest::newRow("mms live channel") << "SmartNetXpButton1" << QStringList{"收费网络电视台", "ChannelV"} << "nettvtv1";
        QTest::newRow("mmst") << "SmartNetXpButton1" << QStringList{"收费网络电视台", "阿里郎电视台"} << "nettvtv14";
        QTest::newRow("credentials") << "SmartNetXpButton4" << QStringList{"《少女杀手》", "地址一"} << "movi305a";
        QTest::newRow("episode") << "SmartNetXpButton7" << QStringList{"半个月亮(20集)", "第20集"} << "lianxuf30520";
        QTest::newRow("third level") << "SmartNetXpButton11"
            << QStringList{"免费网络电视台", "电视台:中央电视台", "中央电视新闻台"} << "mianfeitv1108";
    }

    // Choosing an entry hands its exact target to the registered handler.
    void chosenEntriesOpenTheirTargets()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, path);
        QFETCH(QString, entry);
        const catalog::Entry *data = catalog::Catalog::builtIn().find(entry);
        QVERIFY(data);
        withPopup(button, [&](QMenu *menu) { choose(menu, path); });
        // A playlist target is expected with the build directory in front, joined as it stands
        // with no separator added; other targets must arrive unchanged.
        const QString expected = data->action == catalog::ActionKind::Playlist
                                     ? QStringLiteral(KESMIRA_BUILD_DIR) + data->target
                                     : data->target;
        // The whole list is compared, so a second target that has already arrived fails the test
        // too.
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{expected.toUtf8()});
    }

    // The pnm and http addresses sit only under hidden entries, out of the
    // user's reach; their actions still carry the exact string.
    void hiddenEntriesKeepTheirTargets_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("pnm") << "mulaiyiIII0a";
        QTest::newRow("http") << "lianxuf30137";
    }
    void hiddenEntriesKeepTheirTargets()
    {
        QFETCH(QString, entry);
        const catalog::Entry *data = catalog::Catalog::builtIn().find(entry);
        QVERIFY(data);
        QCOMPARE(data->target.section(QLatin1Char(':'), 0, 0), QString::fromLatin1(QTest::currentDataTag()));
        catalog::MenuCarrier *carrier = catalog::MenuCarrier::instance(
            m_window->directory, entry.startsWith(QLatin1String("lianxu")) ? QStringLiteral("Form3") : QStringLiteral("Form1"));
        // Triggered directly, with no pop-up open, because the menus offer no way to walk to it.
        carrier->findChild<QAction *>(entry)->trigger();
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{data->target.toUtf8()});
    }

    // Equal captions in one menu are separate entries with separate targets.
    void equalCaptionsKeepTheirOwnActions()
    {
        QList<QByteArray> opened;
        // Choosing an entry closes the menu, so each twin needs its own pop-up. The handler is
        // cleared each round so that the wait cannot be met by the previous round's target.
        for (int which = 0; which < 2; ++which) {
            m_handler.clear();
            withPopup(QStringLiteral("SmartNetXpButton2"), [&](QMenu *menu) {
                QList<QAction *> twins;
                for (QAction *action : menu->actions())
                    if (action->isVisible() && action->text() == QStringLiteral("《千机变2花都大战》"))
                        twins.append(action);
                // Also guards the index below: with fewer than two matches the callback returns
                // here.
                QCOMPARE(twins.size(), 2);
                menu->setActiveAction(twins[which]);
                QTest::keyClick(menu, Qt::Key_Return);
            });
            opened += m_handler.waitForTargets(1);
        }
        // Expects stored order: the upper twin is movi105 and the lower one movi124.
        QCOMPARE(opened, QList<QByteArray>({catalog::Catalog::builtIn().find(QStringLiteral("movi105"))->target.toUtf8(),
                                             catalog::Catalog::builtIn().find(QStringLiteral("movi124"))->target.toUtf8()}));
        // If both entries had the same target, the comparison above would pass even when one
        // action ran twice.
        QVERIFY(opened[0] != opened[1]);
    }

    // Placeholders and titles without a source close the menu and do nothing.
    void placeholdersDoNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("path");
        QTest::newRow("暂时无更多") << "SmartNetXpButton2" << QStringList{"下一页", "暂时无更多"};
        QTest::newRow("title without a source") << "SmartNetXpButton4" << QStringList{"《黄头发》"};
        QTest::newRow("更多更新中...") << "SmartNetXpButton1" << QStringList{"收费网络电视台", "更多更新中..."};
    }
    void placeholdersDoNothing()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, path);
        withPopup(button, [&](QMenu *menu) {
            choose(menu, path);
            // Has to be checked inside the callback: afterwards withPopup closes whatever is open,
            // and a menu that had wrongly stayed up would go unnoticed.
            QTRY_VERIFY(!QApplication::activePopupWidget());
        });
        // There is no event to wait for when nothing should happen, so a target that arrives late
        // is given a second to show itself.
        QTest::qWait(1000);
        QCOMPARE(m_handler.targets(), QList<QByteArray>());
    }

    // Escape dismisses the menu and runs nothing.
    void dismissRunsNothing()
    {
        withPopup(QStringLiteral("SmartNetXpButton3"), [](QMenu *menu) {
            // Highlights the second entry so that Escape has something it could wrongly run.
            // value() gives null, not an invalid access, if the menu is shorter.
            menu->setActiveAction(menu->actions().value(1));
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        QTest::qWait(500);
        QCOMPARE(m_handler.targets(), QList<QByteArray>());
    }
};

// Creates the QApplication that widgets need and runs the slots. The .moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestCategoryBar)
#include "tst_categorybar.moc"

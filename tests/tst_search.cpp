#include "app/frmmain.h"
#include "catalog/catalog.h"
#include "catalog/menucarrier.h"
#include "catalog/reachable.h"
#include "search/searchindex.h"
#include "search/searchpopup.h"
#include "tests/support/mainwindow.h"
#include "tests/support/xdghandler.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QTest>

// Type-to-find: the index against the real catalog, and the pop-up of the
// real main window choosing through the real opener.
class TestSearch : public QObject {
    Q_OBJECT

private:
    XdgHandler m_handler;
    std::unique_ptr<support::MainWindow> m_window;
    std::unique_ptr<search::SearchIndex> m_index;

    // "gf" for "gong fu".
    static QString initialsOf(const QString &pinyin)
    {
        QString initials;
        for (const QString &syllable : pinyin.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            initials += syllable.front();
        return initials;
    }

    QStringList foundNames(const QString &query) const
    {
        QStringList names;
        for (const search::Target *target : m_index->find(query))
            names.append(target->entry->name);
        return names;
    }

    search::SearchPopup *popup() const { return qobject_cast<search::SearchPopup *>(QApplication::activePopupWidget()); }

    // What choosing the entry in its menu hands to the opener.
    QByteArray openedThroughMenu(const QString &entryName)
    {
        const catalog::Entry *entry = catalog::Catalog::builtIn().find(entryName);
        const bool form3 = entryName.startsWith(QLatin1String("lianxu")) || entryName.startsWith(QLatin1String("nettv"));
        catalog::MenuCarrier *carrier = catalog::MenuCarrier::instance(m_window->directory, form3 ? QStringLiteral("Form3") : QStringLiteral("Form1"));
        auto *action = carrier->findChild<QAction *>(entryName);
        if (!entry || !action)
            return "<no such menu entry>";
        m_handler.clear();
        action->trigger();
        const QList<QByteArray> opened = m_handler.waitForTargets(1);
        m_handler.clear();
        return opened.value(0);
    }

    // Opens the pop-up with Ctrl+F and types the query into its field.
    search::SearchPopup *typeIntoPopup(const QString &query)
    {
        m_window->activateWindow();
        QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
        search::SearchPopup *opened = popup();
        if (opened)
            typeText(opened->field(), query);
        return opened;
    }

    // Key presses carrying each character, Chinese ones too.
    static void typeText(QWidget *widget, const QString &text)
    {
        for (const QChar c : text) {
            const int key = c.isLetterOrNumber() && c.unicode() < 0x80 ? c.toUpper().unicode() : 0;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &release);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_handler.isValid());
        m_window = support::showMainWindow();
        QVERIFY(m_window);
        m_index = std::make_unique<search::SearchIndex>(catalog::Catalog::builtIn());
    }

    void cleanupTestCase() { support::closeMainWindow(m_window); }

    void init() { m_handler.clear(); }
    void cleanup() { support::closePopups(); }

    // Nothing of the search exists before it is first opened.
    void builtOnFirstOpening()
    {
        QVERIFY(!m_window->findChild<search::SearchPopup *>());
        QVERIFY(typeIntoPopup(QString()));
        QCOMPARE(m_window->findChild<search::SearchPopup *>(), popup());
    }

    void firstResult_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("path");
        const auto row = [](const char *tag, const char *query, const char *entry, const char *path) {
            QTest::newRow(tag) << QString::fromUtf8(query) << QString::fromLatin1(entry) << QString::fromUtf8(path);
        };
        row("pinyin initials", "gf", "movi122a", "华语影视 › 《功夫》 › 地址一");
        row("pinyin syllables", "gongfu", "movi122a", "华语影视 › 《功夫》 › 地址一");
        row("pinyin, upper case", "GongFu", "movi122a", "华语影视 › 《功夫》 › 地址一");
        row("Chinese", "功夫", "movi122a", "华语影视 › 《功夫》 › 地址一");
        row("series and episode", "精武门 20", "lianxuf30120", "连续剧 › 精武门(20集) › 第20集");
        row("series by initials", "jwm", "lianxuf30101", "连续剧 › 精武门(20集) › 第1集");
        row("series by syllables and episode", "jingwumen 20", "lianxuf30120", "连续剧 › 精武门(20集) › 第20集");
        row("mixed syllables and initials", "jingwm", "lianxuf30101", "连续剧 › 精武门(20集) › 第1集");
        row("call letters", "CCTV", "mianfeitv1101", "免费观看 › 免费网络电视台 › 电视台:中央电视台 › 中央电视1套");
        row("call letters and channel", "cctv5", "mianfeitv1105",
            "免费观看 › 免费网络电视台 › 电视台:中央电视台 › 中央电视体育台(体育节目直播)");
        row("Chinese channel name", "中央", "mianfeitv1101", "免费观看 › 免费网络电视台 › 电视台:中央电视台 › 中央电视1套");
        row("brackets and full-width digit", "《至尊无上２》", "movi114a", "华语影视 › 《至尊无上2》 › 地址一");
        row("full-width letters", "ＣＣＴＶ６", "mianfeitv1106", "免费观看 › 免费网络电视台 › 电视台:中央电视台 › 中央电视电影台");
        row("blanks and ideographic space", "  华语影视\u3000《功夫》 ", "movi122a", "华语影视 › 《功夫》 › 地址一");
        row("title with a source", "刑杀之法", "movi104", "华语影视 › 《刑杀之法》");
        row("whole caption before a longer one", "凤凰中文台", "nettvtv2", "网络电视 › 收费网络电视台 › 凤凰中文台");
        row("Latin caption", "channelv", "nettvtv1", "网络电视 › 收费网络电视台 › ChannelV");
        row("help command", "关于", "about", "帮助 › 关于");
        row("source of a title", "可可西里 地址一", "movi112a", "华语影视 › 《可可西里》 › 地址一");
    }

    // The best result of each query, and the path it shows.
    void firstResult()
    {
        QFETCH(QString, query);
        QFETCH(QString, entry);
        QFETCH(QString, path);
        const std::vector<const search::Target *> found = m_index->find(query);
        QVERIFY(!found.empty());
        QCOMPARE(found.front()->entry->name, entry);
        QCOMPARE(found.front()->path, path);
    }

    void allResults_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("a title lists its sources") << "功夫" << QStringList{"movi122a", "movi122b"};
        QTest::newRow("the four CCTV channels")
            << "CCTV" << QStringList{"mianfeitv1101", "mianfeitv1105", "mianfeitv1106", "mianfeitv1108"};
        QTest::newRow("own caption before a title's") << "2046" << QStringList{"movi119a"};
        QTest::newRow("equal captions in catalog order")
            << "千机变2花都大战" << QStringList{"movi105", "movi124"};
        QTest::newRow("whole captions only: not 第10集")
            << "第1集" << QStringList{"lianxuf30101", "lianxuf30401", "lianxuf30501"};
        QTest::newRow("nothing matches") << "zzqqxx" << QStringList{};
        QTest::newRow("only brackets") << "《》" << QStringList{};
        QTest::newRow("blank") << "   " << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("words from two titles") << "功夫 精武门" << QStringList{};
        QTest::newRow("title without a source") << "黄头发" << QStringList{};
        QTest::newRow("placeholder") << "暂时无更多" << QStringList{};
    }

    // Complete result lists, in order.
    void allResults()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, entries);
        QCOMPARE(foundNames(query), entries);
    }

    void ranking_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("best");
        QTest::newRow("caption starts, own before a menu's, then anywhere")
            << "电影" << QStringList{"moviegongneng", "moviesdown01", "moviesdown02", "moviesdown03", "mianfeitv07"};
        QTest::newRow("own caption's start, a title's start, then anywhere")
            << "新" << QStringList{"movi121", "xiangshengxiaopin07", "movi118a", "movi118b", "nettvtv6"};
        QTest::newRow("text before pinyin") << "d" << QStringList{"movi410", "MicMedia9", "divx4", "nettvtv7"};
    }

    // The best results, in order, where the catalog order alone would differ.
    void ranking()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, best);
        QCOMPARE(foundNames(query).mid(0, best.size()), best);
    }

    // A pasted query of thousands of words costs no more than its first
    // words: those take part, a word given again counts once, and what
    // follows changes nothing.
    void firstWordsOnly()
    {
        QStringList matching{"华", "语", "影", "视", "华语", "语影", "影视", "华语影", "语影视", "华语影视", "功", "夫",
                             "功夫", "地", "址", "一", "地址", "址一", "地址一", "g", "go", "gon", "gong", "gongfu"};
        QCOMPARE(matching.size(), search::SearchIndex::maximumWords);
        QStringList unmatched;
        for (int i = 0; i < 3000; ++i)
            unmatched << QStringLiteral("无此词%1").arg(i);
        const QString repeated = (matching.first() + QLatin1Char(' ')).repeated(1000);
        QVERIFY(foundNames(repeated + (matching + unmatched).join(QLatin1Char(' '))).contains(QStringLiteral("movi122a")));
        QVERIFY(foundNames((matching.mid(0, 23) + unmatched).join(QLatin1Char(' '))).isEmpty());
    }

    // Channels of a user's list as real lists name them: Latin titles
    // without case, blanks, '-', '_' or full-width forms; a title's own
    // letters before another's alias; whole syllables before cut ones,
    // titles before the groups they are in; the best kept, whatever the cut.
    void channelsOfAList_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("best");
        QTest::newRow("cctv1") << "cctv1" << QStringList{"CCTV-1", "ＣＣＴＶ１", "CCTV-13", "cctv_1 综合", "中央电视1套"};
        QTest::newRow("full-width query") << "ＣＣＴＶ－１" << QStringList{"CCTV-1", "ＣＣＴＶ１", "CCTV-13"};
        QTest::newRow("hunan beside a group 华南") << "hunan" << QStringList{"湖南卫视", "湖南经视"};
        QTest::newRow("a syllable being typed") << "hun" << QStringList{"湖南卫视", "湖南经视"};
        QTest::newRow("initials still") << "hnws" << QStringList{"湖南卫视"};
    }
    void channelsOfAList()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, best);
        const auto channel = [](const QString &caption, const char *pinyin, const char *alias = "") {
            static int n = 0;
            return catalog::Entry{.name = QStringLiteral("list:t:%1").arg(++n), .caption = caption,
                                  .action = catalog::ActionKind::Stream, .target = QStringLiteral("http://h.example/%1").arg(n),
                                  .pinyin = QString::fromLatin1(pinyin), .alias = QString::fromLatin1(alias)};
        };
        catalog::Entry south{.name = QStringLiteral("list:t:group1"), .caption = QStringLiteral("华南"), .target = {},
                             .pinyin = QStringLiteral("hua nan")};
        for (int i = 1; i <= 40; ++i)
            south.children.push_back(channel(QStringLiteral("地方台%1").arg(i), "di fang tai"));
        catalog::Entry list{.name = QStringLiteral("list:t"), .caption = QStringLiteral("我的电视"), .target = {},
                            .pinyin = QStringLiteral("wo de dian shi")};
        list.children.push_back(std::move(south));
        // Equals in the list's order: those that rank lower come first in it.
        for (catalog::Entry entry : {channel(QStringLiteral("中央电视1套"), "zhong yang dian shi 1 tao", "CCTV1"),
                                     channel(QStringLiteral("CCTV-13"), ""), channel(QStringLiteral("cctv_1 综合"), "zong he"),
                                     channel(QStringLiteral("CCTV-1"), ""), channel(QStringLiteral("ＣＣＴＶ１"), ""),
                                     channel(QStringLiteral("湖南卫视"), "hu nan wei shi"),
                                     channel(QStringLiteral("湖南经视"), "hu nan jing shi")})
            list.children.push_back(std::move(entry));
        // A channel of two sources is found once, as itself.
        catalog::Entry &cctv1 = list.children.at(4);
        QCOMPARE(cctv1.caption, QStringLiteral("CCTV-1"));
        cctv1.action = catalog::ActionKind::Sources;
        cctv1.children = {channel(QStringLiteral("源一"), "yuan yi"), channel(QStringLiteral("源二"), "yuan er")};
        const search::SearchIndex index(catalog::Catalog(), catalog::reachableFrom(list, QStringLiteral("我的列表")));
        QStringList found;
        for (const search::Target *target : index.find(query))
            found << target->entry->caption;
        QCOMPARE(found.mid(0, best.size()), best);
        QVERIFY(found.count(QStringLiteral("CCTV-1")) <= 1);
        QVERIFY(!found.contains(QStringLiteral("源一")));
    }

    // A broad query stops at the thirty best.
    void atMostThirty()
    {
        QCOMPARE(int(m_index->find(QStringLiteral("d")).size()), 30);
        QCOMPARE(int(m_index->find(QStringLiteral("d"), 5).size()), 5);
    }

    void hiddenNeverFound_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("hidden title") << "蜡笔小新";
        QTest::newRow("hidden title, pinyin") << "lbxx";
        QTest::newRow("hidden channel") << "台湾华娱台";
        QTest::newRow("below a hidden episode") << "更多地址";
        QTest::newRow("hidden episodes") << "第30集";
        QTest::newRow("hidden source") << "网上有缘 地址二";
    }
    void hiddenNeverFound()
    {
        QFETCH(QString, query);
        QCOMPARE(foundNames(query), QStringList{});
    }

    // Whatever is typed, only entries a user reaches in the menus and whose
    // choosing runs something come back: every caption of the catalog, hidden
    // ones included, is tried as a query.
    void onlyReachableActionsFound()
    {
        QSet<const catalog::Entry *> choosable;
        for (const catalog::ReachableEntry &reachable : catalog::reachableEntries(catalog::Catalog::builtIn()))
            if (reachable.action() != catalog::ActionKind::None)
                choosable.insert(reachable.entry);
        QCOMPARE(int(m_index->targetCount()), int(choosable.size()));

        QStringList queries;
        std::function<void(const std::vector<catalog::Entry> &)> collect = [&](const std::vector<catalog::Entry> &entries) {
            for (const catalog::Entry &entry : entries) {
                queries << entry.caption << initialsOf(entry.pinyin) << entry.pinyin;
                collect(entry.children);
            }
        };
        for (const catalog::Carrier &carrier : catalog::Catalog::builtIn().carriers())
            collect(carrier.menus);
        for (const QString &query : std::as_const(queries))
            for (const search::Target *target : m_index->find(query))
                QVERIFY2(choosable.contains(target->entry), qPrintable(target->entry->name));
    }

    // Directly below the category bar, left-aligned with its first button;
    // nothing of the main window moves.
    void popUpPlace()
    {
        const auto mainWindowLayout = [this] {
            QList<QRect> geometries;
            for (const QWidget *child : m_window->findChildren<QWidget *>())
                if (child->window() == m_window.get())
                    geometries.append(child->geometry());
            return geometries;
        };
        const QList<QRect> before = mainWindowLayout();
        const QRect frame = m_window->geometry();

        QVERIFY(typeIntoPopup(QStringLiteral("gf")));
        QCOMPARE(popup()->geometry().topLeft(), m_window->mapToGlobal(QPoint(16, 57)));
        QVERIFY(popup()->field()->hasFocus());
        QCOMPARE(popup()->font(), QApplication::font("QMenu"));
        QCOMPARE(mainWindowLayout(), before);
        QCOMPARE(m_window->geometry(), frame);
    }

    void opening_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("field");
        QTest::newRow("Ctrl+F") << int(Qt::Key_F) << int(Qt::ControlModifier) << "";
        QTest::newRow("a letter") << int(Qt::Key_G) << int(Qt::NoModifier) << "g";
        QTest::newRow("a digit") << int(Qt::Key_2) << int(Qt::NoModifier) << "2";
    }

    // Opening from the main window, the typed character starting the query.
    void opening()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, field);
        m_window->activateWindow();
        QTest::keyClick(m_window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(popup());
        QCOMPARE(popup()->field()->text(), field);
        QCOMPARE(int(popup()->results().size()), int(m_index->find(field).size()));
    }

    void otherKeysOpenNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+G") << int(Qt::Key_G) << int(Qt::ControlModifier);
        QTest::newRow("Alt+G") << int(Qt::Key_G) << int(Qt::AltModifier);
        QTest::newRow("F1") << int(Qt::Key_F1) << int(Qt::NoModifier);
    }
    void otherKeysOpenNothing()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QTest::keyClick(m_window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!popup());
    }

    void closing_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Escape") << true;
        QTest::newRow("click elsewhere") << false;
    }
    // Escape and a click outside close it and run nothing.
    void closing()
    {
        QFETCH(bool, byEscape);
        search::SearchPopup *opened = typeIntoPopup(QStringLiteral("gf"));
        QVERIFY(opened);
        if (byEscape)
            QTest::keyClick(opened->field(), Qt::Key_Escape);
        else
            QTest::mouseClick(opened, Qt::LeftButton, {}, QPoint(-20, -20));
        QTRY_VERIFY(!opened->isVisible());
        QTest::qWait(300);
        QCOMPARE(m_handler.targets(), QList<QByteArray>());
    }

    void chooseByKeyboard_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("entry");
        QTest::newRow("rtsp source") << "gf" << 0 << "movi122a";
        QTest::newRow("second source") << "gf" << 1 << "movi122b";
        QTest::newRow("episode") << "精武门 20" << 0 << "lianxuf30120";
        QTest::newRow("playlist") << "CCTV" << 1 << "mianfeitv1105";
        QTest::newRow("mms title") << "xszf" << 0 << "movi104";
        QTest::newRow("credentials") << "少女杀手" << 0 << "movi305a";
        QTest::newRow("Up wraps to the last") << "功夫" << -1 << "movi122b";
    }

    // Return chooses the current result: the same bytes reach the opener as
    // from choosing the entry in its menu.
    void chooseByKeyboard()
    {
        QFETCH(QString, query);
        QFETCH(int, downs);
        QFETCH(QString, entry);
        const QByteArray expected = openedThroughMenu(entry);
        search::SearchPopup *opened = typeIntoPopup(query);
        QVERIFY(opened);
        for (int i = 0; i < qAbs(downs); ++i)
            QTest::keyClick(opened->field(), downs > 0 ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(opened->results().at(size_t(opened->currentRow()))->entry->name, entry);
        QTest::keyClick(opened->field(), Qt::Key_Return);
        QVERIFY(!opened->isVisible());
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{expected});
    }

    void chooseByMouse_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("chooses");
        QTest::newRow("left") << int(Qt::LeftButton) << true;
        QTest::newRow("right") << int(Qt::RightButton) << false;
    }

    // Only a left click on a result chooses it.
    void chooseByMouse()
    {
        QFETCH(int, button);
        QFETCH(bool, chooses);
        const QByteArray expected = openedThroughMenu(QStringLiteral("mianfeitv1106"));
        search::SearchPopup *opened = typeIntoPopup(QStringLiteral("cctv"));
        QVERIFY(opened);
        auto *list = opened->findChild<QListWidget *>();
        const QPoint third = list->visualItemRect(list->item(2)).center();
        QTest::mouseMove(list->viewport(), third);
        QTest::mouseClick(list->viewport(), Qt::MouseButton(button), {}, third);
        if (chooses) {
            QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{expected});
            QVERIFY(!opened->isVisible());
        } else {
            QTest::qWait(500);
            QCOMPARE(m_handler.targets(), QList<QByteArray>());
            QVERIFY(opened->isVisible());
        }
    }

    // Return with nothing found closes nothing and runs nothing.
    void returnWithoutResults()
    {
        search::SearchPopup *opened = typeIntoPopup(QStringLiteral("zzqqxx"));
        QVERIFY(opened);
        QVERIFY(opened->results().empty());
        QTest::keyClick(opened->field(), Qt::Key_Return);
        QTest::qWait(300);
        QCOMPARE(m_handler.targets(), QList<QByteArray>());
    }

    // Input-method text is searched like typed text.
    void inputMethodText()
    {
        search::SearchPopup *opened = typeIntoPopup(QString());
        QVERIFY(opened);
        QInputMethodEvent preedit(QStringLiteral("jing"), {});
        QApplication::sendEvent(opened->field(), &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("精武门"));
        QApplication::sendEvent(opened->field(), &commit);
        QCOMPARE(opened->field()->text(), QStringLiteral("精武门"));
        QVERIFY(!opened->results().empty());
        QCOMPARE(opened->results().front()->entry->name, QStringLiteral("lianxuf30101"));
    }
};

QTEST_MAIN(TestSearch)
#include "tst_search.moc"

#include "app/frmmain.h"
#include "buildsettings.h"
#include "catalog/catalog.h"
#include "search/searchindex.h"
#include "tests/support/offline.h"
#include "tests/support/x11.h"
#include "tests/support/xdghandler.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// The built program itself, started as a user starts it and driven with real
// input through the X test extension.
class TestEndToEnd : public QObject {
    Q_OBJECT

private:
    XdgHandler m_handler;
    QProcess m_program;
    quint64 m_window = 0;

    static void xdotool(const QStringList &arguments) { x11::run(QStringLiteral("xdotool"), arguments); }

    static QRect geometryOf(quint64 window)
    {
        const QByteArray out = x11::run(QStringLiteral("xdotool"),
                                        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                         QString::number(window)});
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
    QRect geometry() const { return geometryOf(m_window); }

    // Visible windows of the program other than the main window, newest last.
    QList<quint64> otherWindows() const
    {
        QList<quint64> windows;
        const QByteArray out = x11::run(QStringLiteral("xdotool"),
                                        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--all"),
                                         QStringLiteral("--pid"), QString::number(m_program.processId()),
                                         QStringLiteral("--name"), QStringLiteral(".*")});
        for (const QByteArray &id : out.split('\n'))
            if (!id.trimmed().isEmpty() && id.trimmed().toULongLong() != m_window)
                windows.append(id.trimmed().toULongLong());
        return windows;
    }

    // Waits for a window of the program other than the main window.
    quint64 waitForOtherWindow(int timeoutMs = 5000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            const QList<quint64> windows = otherWindows();
            if (!windows.isEmpty())
                return windows.last();
            QThread::msleep(30);
        }
        return 0;
    }

    // Whether `window` has the keyboard (the X server's input focus), waited
    // for: keys typed then reach it.
    static bool waitForKeyboard(quint64 window, int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        do {
            if (x11::run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed().toULongLong() == window)
                return true;
            QThread::msleep(30);
        } while (!deadline.hasExpired());
        return false;
    }

    bool waitForWindowCount(int count, int timeoutMs = 5000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        while (otherWindows().size() != count && !deadline.hasExpired())
            QThread::msleep(30);
        return otherWindows().size() == count;
    }

    void waitUntilOnlyMainWindow() const
    {
        QDeadlineTimer deadline(5000);
        while (!otherWindows().isEmpty() && !deadline.hasExpired())
            QThread::msleep(30);
    }

    void moveTo(QPoint global) const
    {
        xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    }
    void clickAt(QPoint local, int button = 1) const
    {
        moveTo(geometry().topLeft() + local);
        xdotool({QStringLiteral("click"), QString::number(button)});
    }
    static void keys(const QStringList &names)
    {
        for (const QString &name : names) {
            xdotool({QStringLiteral("key"), name});
            QThread::msleep(60);
        }
    }

    // The keys that walk a category's menu, dropped down from the keyboard,
    // to the named catalog entry: Down to each entry on the way, counting
    // the displayed ones only (a submenu opens with its first one current),
    // Right into each submenu. Empty when no category menu holds the entry.
    static QStringList keysTo(const char *entryName)
    {
        const QString wanted = QString::fromLatin1(entryName);
        QStringList walk;
        for (const catalog::Carrier &carrier : catalog::Catalog::builtIn().carriers()) {
            for (const catalog::Entry &category : carrier.menus) {
                if (walkTo(category, wanted, 1, walk))
                    return walk;
            }
        }
        qWarning("No category menu holds %s.", entryName);
        return {};
    }
    static bool walkTo(const catalog::Entry &menu, const QString &wanted, int firstDowns, QStringList &walk)
    {
        int shown = 0;
        for (const catalog::Entry &entry : menu.children) {
            if (entry.hidden)
                continue;
            QStringList here = walk + QStringList(shown + firstDowns, QStringLiteral("Down"));
            if (entry.name == wanted || (!entry.children.empty() && walkTo(entry, wanted, 0, here << QStringLiteral("Right")))) {
                walk = here;
                return true;
            }
            ++shown;
        }
        return false;
    }

    // Category buttons, left to right: name, left edge, width.
    struct Button {
        const char *caption;
        int left, width;
    };
    static QList<Button> buttons()
    {
        return {{"网络电视", 16, 57}, {"华语影视", 73, 57}, {"欧美大片", 130, 57}, {"日韩电影", 187, 57}, {"动画片", 244, 49},
                {"连续剧", 293, 49}, {"其他电影", 342, 57}, {"免费观看", 399, 57}, {"帮助", 456, 41}};
    }
    static Button button(const char *caption)
    {
        for (const Button &b : buttons())
            if (qstrcmp(b.caption, caption) == 0)
                return b;
        return {};
    }
    // Clicks the category button and returns its menu's window.
    quint64 dropDown(const char *caption) const
    {
        const Button b = button(caption);
        clickAt(QPoint(b.left + b.width / 2, 46));
        return waitForOtherWindow();
    }

    // Points at the first entry of an open menu and returns the window of
    // the submenu that opens beside it, or 0.
    quint64 pointAtFirstEntry(quint64 menu) const
    {
        moveTo(geometryOf(menu).topLeft() + QPoint(30, 12));
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            for (quint64 id : otherWindows())
                if (id != menu)
                    return id;
            QThread::msleep(30);
        }
        return 0;
    }

    bool startProgram()
    {
        m_program.start(QStringLiteral(KESMIRA_EXECUTABLE), {});
        if (!m_program.waitForStarted())
            return false;
        m_window = x11::findWindowByTitle(QStringLiteral("Kesmira - Version" KESMIRA_VERSION), m_program.processId());
        QThread::msleep(300);
        return m_window != 0;
    }

    bool staysOnTop() const
    {
        return x11::property(m_window, QStringLiteral("_NET_WM_STATE")).contains("_NET_WM_STATE_ABOVE");
    }

    // Puts the keyboard focus on the first category button: a click on it
    // focuses it, and the menu it drops down is closed again.
    void focusFirstButton() const
    {
        QVERIFY(dropDown("网络电视"));
        keys({QStringLiteral("Escape")});
        waitUntilOnlyMainWindow();
    }

    // Turns "总在最前" over from the keyboard, with `key` opening the
    // window's menu.
    void toggleAlwaysOnTop(const QString &key) const
    {
        keys({key});
        QVERIFY(waitForOtherWindow());
        // Opened from the keyboard, the menu starts on its first entry.
        keys({QStringLiteral("Return")});
        waitUntilOnlyMainWindow();
    }

    // Opens the menu on an entry from the keyboard: the category's menu,
    // `walk` to the entry, then the Menu key. Returns the entry menu's window.
    quint64 entryMenu(const char *caption, const QStringList &walk) const
    {
        if (!dropDown(caption))
            return 0;
        keys(walk);
        const QList<quint64> before = otherWindows();
        keys({QStringLiteral("Menu")});
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            for (quint64 id : otherWindows())
                if (!before.contains(id))
                    return id;
            QThread::msleep(30);
        }
        return 0;
    }

    void closeAllMenus() const
    {
        for (int i = 0; i < 5 && !otherWindows().isEmpty(); ++i) {
            keys({QStringLiteral("Escape")});
            QThread::msleep(100);
        }
        waitUntilOnlyMainWindow();
    }

    // What "kesmira-catalog list --favourites|--recent --json" reads from the
    // file the program keeps, once it begins with `expected` (or is empty,
    // for none): the file is written a moment after each change.
    static QStringList listedNames(const char *which, const QStringList &expected = {})
    {
        QStringList names;
        QDeadlineTimer deadline(8000);
        do {
            QProcess tool;
            tool.start(QStringLiteral(KESMIRA_CATALOG_TOOL),
                       {QStringLiteral("list"), QLatin1String(which), QStringLiteral("--json")});
            tool.waitForFinished();
            names.clear();
            for (const QJsonValue &entry : QJsonDocument::fromJson(tool.readAllStandardOutput()).array())
                names.append(entry.toObject().value(QLatin1String("name")).toString());
            if (expected.isEmpty() ? names.isEmpty() : names.mid(0, expected.size()) == expected)
                break;
            QThread::msleep(100);
        } while (!deadline.hasExpired());
        return names;
    }

    // The user's lists as "kesmira-catalog lists --json" reads them from the
    // folder the program keeps them in, once there are `count` of them (at
    // once for a negative count).
    static QStringList listedLists(int count)
    {
        QStringList names;
        QDeadlineTimer deadline(10000);
        do {
            QProcess tool;
            tool.start(QStringLiteral(KESMIRA_CATALOG_TOOL), {QStringLiteral("lists"), QStringLiteral("--json")});
            tool.waitForFinished();
            names.clear();
            for (const QJsonValue &list : QJsonDocument::fromJson(tool.readAllStandardOutput()).array())
                names.append(list.toObject().value(QLatin1String("name")).toString());
            if (names.size() == count || count < 0)
                break;
            QThread::msleep(100);
        } while (!deadline.hasExpired());
        return names;
    }

    // Writes the playlist and imports it through "导入播放列表…" in the
    // window's menu, typing its path; returns once the report is closed.
    void importThroughWindowMenu(const QString &fileName, const QByteArray &content) const
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(fileName);
        QFile list(path);
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(content);
        list.close();
        clickAt(QPoint(26 + 60, 66 + 60), 3);  // the poster
        QVERIFY(waitForOtherWindow());
        keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
              QStringLiteral("Return")});
        const quint64 dialog = x11::findWindowByTitle(QStringLiteral("导入播放列表"), m_program.processId());
        QVERIFY(dialog);
        QVERIFY(waitForKeyboard(dialog));
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path});
        keys({QStringLiteral("Return")});
        closeReportBox();
    }

    // Closes the box that tells how an import went.
    void closeReportBox() const
    {
        QVERIFY(waitForOtherWindow(10000));
        QThread::msleep(200);
        keys({QStringLiteral("Return")});
        waitUntilOnlyMainWindow();
    }

    // Drags what `drag_source` is given from its window onto the poster,
    // with the real pointer, as from a file manager or a browser; returns
    // once the program shows a box.
    void dropOnWindow(const QStringList &dragged) const
    {
        QProcess source;
        source.start(QStringLiteral(KESMIRA_DRAG_SOURCE), dragged);
        QVERIFY(source.waitForStarted());
        auto stop = qScopeGuard([&source] {
            source.kill();
            source.waitForFinished();
        });
        const quint64 sourceWindow = x11::findWindowByTitle(QStringLiteral("drag source"), source.processId());
        QVERIFY(sourceWindow);
        QThread::msleep(300);
        const QPoint from = geometryOf(sourceWindow).center();
        const QPoint to = geometry().topLeft() + QPoint(26 + 60, 66 + 60);
        moveTo(from);
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        // Moved in steps, as a hand moves: the drag follows motion events.
        for (int step = 1; step <= 10; ++step) {
            QThread::msleep(50);
            moveTo(from + (to - from) * step / 10);
        }
        QThread::msleep(300);
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        // The dropped data is asked of the source after the drop: it stays
        // until the program has shown what it made of it.
        QVERIFY(waitForOtherWindow(10000));
    }

    static QByteArray clipboard()
    {
        return x11::run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                  QStringLiteral("clipboard")});
    }

    static QByteArray expectedTarget(const char *entry)
    {
        const catalog::Entry *found = catalog::Catalog::builtIn().find(QLatin1String(entry));
        if (!found)
            return "<no such entry>";
        if (found->action == catalog::ActionKind::Playlist)
            return (QStringLiteral(KESMIRA_BUILD_DIR) + found->target).toUtf8();
        return found->target.toUtf8();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_handler.isValid());
        // The program opens and checks the catalog's titles, whose hosts
        // must be out of reach.
        const QString routed = support::catalogReachableFromHere();
        QVERIFY2(routed.isEmpty(), qPrintable(routed));
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        QVERIFY(startProgram());
    }

    void cleanupTestCase()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }

    void init()
    {
        m_handler.clear();
        waitUntilOnlyMainWindow();
    }

    void windowAsShown()
    {
        QCOMPARE(geometry().size(), QSize(514, 370));
        QVERIFY(x11::property(m_window, QStringLiteral("_NET_WM_STATE")).contains("_NET_WM_STATE_ABOVE"));
        QCOMPARE(x11::property(m_window, QStringLiteral("_NET_WM_NAME")),
                 QByteArray("_NET_WM_NAME(UTF8_STRING) = \"Kesmira - Version" KESMIRA_VERSION "\""));
    }

    void menusDropBelowTheirButtons_data()
    {
        QTest::addColumn<QString>("caption");
        for (const Button &b : buttons())
            QTest::newRow(b.caption) << QString::fromUtf8(b.caption);
    }

    void menusDropBelowTheirButtons()
    {
        QFETCH(QString, caption);
        const QByteArray name = caption.toUtf8();
        const quint64 menu = dropDown(name.constData());
        QVERIFY(menu);
        QCOMPARE(geometryOf(menu).topLeft(), geometry().topLeft() + QPoint(button(name.constData()).left, 57));
        keys({QStringLiteral("Escape")});
    }

    void quickPlayLink()
    {
        clickAt(QPoint(26 + 200 + 10, 66 + 219 + 8));  // on "高速播放(1)"
        QCOMPARE(m_handler.waitForTargets(1).value(0), FrmMain::quickPlayTarget().toUtf8());
    }

    // Walking the menus with the mouse: point at a title, then click an
    // entry of the submenu that opens beside it.
    void chooseByMouse()
    {
        const quint64 menu = dropDown("网络电视");
        QVERIFY(menu);
        const quint64 submenu = pointAtFirstEntry(menu);  // "收费网络电视台"
        QVERIFY(submenu);
        const QRect second = geometryOf(submenu);
        moveTo(second.topLeft() + QPoint(30, 12));  // "ChannelV"
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{expectedTarget("nettvtv1")});
    }

    void chooseByKeyboard_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("entry");
        const auto row = [](const char *tag, const char *caption, const char *entry) {
            QTest::newRow(tag) << QString::fromUtf8(caption) << keysTo(entry) + QStringList{QStringLiteral("Return")}
                               << QString::fromLatin1(entry);
        };
        row("rtsp", "欧美大片", "movi213a");
        row("mms", "华语影视", "movi104");
        row("mmst", "网络电视", "nettvtv14");
        row("playlist", "免费观看", "oumei001");
        row("http", "帮助", "Realplayer8");
        row("mailto", "帮助", "wentibaogao02");
        row("credentials", "日韩电影", "movi305a");
    }

    // Only the left button chooses an entry: a right click on one shows the
    // entry's own menu, opens nothing and leaves its menu up; so does the
    // middle button, without a menu.
    void rightClickOnEntryOpensNothing()
    {
        const quint64 menu = dropDown("网络电视");
        QVERIFY(menu);
        const quint64 submenu = pointAtFirstEntry(menu);  // "收费网络电视台"
        QVERIFY(submenu);
        moveTo(geometryOf(submenu).topLeft() + QPoint(30, 12));  // "ChannelV"
        xdotool({QStringLiteral("click"), QStringLiteral("2")});
        QThread::msleep(300);
        QCOMPARE(otherWindows().size(), 2);
        xdotool({QStringLiteral("click"), QStringLiteral("3")});
        QVERIFY(waitForWindowCount(3));
        QThread::msleep(300);
        QVERIFY(m_handler.targets().isEmpty());
        keys({QStringLiteral("Escape")});
        QVERIFY(waitForWindowCount(2));
        QVERIFY(otherWindows().contains(submenu));
        keys({QStringLiteral("Escape"), QStringLiteral("Escape")});
        waitUntilOnlyMainWindow();
    }

    // Walking the menus with the keyboard and choosing with Return.
    void chooseByKeyboard()
    {
        QFETCH(QString, caption);
        QFETCH(QStringList, keys);
        QFETCH(QString, entry);
        const QByteArray name = caption.toUtf8();
        QVERIFY(dropDown(name.constData()));
        TestEndToEnd::keys(keys);
        QByteArray expected = expectedTarget(entry.toLatin1().constData());
        if (entry == QLatin1String("Realplayer8"))
            expected = "http://" KESMIRA_REALONE_HOST "/soft/RealOnePlayer.exe";
        if (entry == QLatin1String("wentibaogao02"))
            expected = "mailto:" KESMIRA_REPORT_ADDRESS;
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{expected});
    }

    void aboutBox()
    {
        QVERIFY(dropDown("帮助"));
        keys(keysTo("about") + QStringList{QStringLiteral("Return")});
        const quint64 box = x11::findWindowByTitle(QStringLiteral("KesmiraV" KESMIRA_VERSION), m_program.processId());
        QVERIFY(box);
        keys({QStringLiteral("Return")});
        waitUntilOnlyMainWindow();
        QVERIFY(otherWindows().isEmpty());
    }

    // The update dialog shuts the main window out, checks against the
    // loopback server the test build points at, and closes with "退出".
    void updateDialog()
    {
        const QString host = QStringLiteral(KESMIRA_UPDATE_HOST);
        if (!host.startsWith(QLatin1String("127.0.0.1:")))
            QSKIP("the build's update host is not on loopback; tools/test.sh builds with one");
        QTemporaryDir serverDir;
        const QString planPath = serverDir.filePath(QStringLiteral("plan.json"));
        QFile reference(QStringLiteral(KESMIRA_BUILD_DIR "/BkUpdate01.txt"));
        QVERIFY(reference.open(QIODevice::ReadOnly));
        const QByteArray newer = reference.readAll() + "V2.48\r\n";
        {
            QFile plan(planPath);
            QVERIFY(plan.open(QIODevice::WriteOnly));
            plan.write(QJsonDocument(QJsonObject{{"status", 200}, {"body_hex", QString::fromLatin1(newer.toHex())}}).toJson());
        }
        QProcess server;
        server.start(QStringLiteral("python3"), {QStringLiteral(KESMIRA_SOURCE_DIR "/tests/support/updateserver.py"),
                                                 planPath, host.section(QLatin1Char(':'), 1)});
        QVERIFY(server.waitForReadyRead(10000));
        auto stopServer = qScopeGuard([&] { server.closeWriteChannel(); server.waitForFinished(3000); });

        QFile updateFile(QStringLiteral(KESMIRA_BUILD_DIR "/Update01.txt"));
        QVERIFY(updateFile.open(QIODevice::ReadOnly));
        const QByteArray updateBefore = updateFile.readAll();
        updateFile.close();
        auto restoreUpdateFile = qScopeGuard([&] {
            if (updateFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
                updateFile.write(updateBefore);
        });

        clickAt(QPoint(356 + 28, 264 + 20));
        const quint64 dialog = x11::findWindowByTitle(QStringLiteral("Kesmira - 在线更新"), m_program.processId());
        QVERIFY(dialog);
        QVERIFY(waitForKeyboard(dialog));

        // The main window takes no clicks while the dialog is loaded.
        clickAt(QPoint(130 + 28, 46));
        QThread::msleep(500);
        QCOMPARE(otherWindows(), QList<quint64>{dialog});

        const QPoint dialogAt = geometryOf(dialog).topLeft();
        moveTo(dialogAt + QPoint(16 + 36, 192 + 12));  // "检查更新"
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        const quint64 box = x11::findWindowByTitle(QStringLiteral("检查更新"), m_program.processId());
        QVERIFY(box);
        keys({QStringLiteral("Return")});
        QDeadlineTimer deadline(5000);
        while (otherWindows().size() > 1 && !deadline.hasExpired())
            QThread::msleep(30);
        QVERIFY(updateFile.open(QIODevice::ReadOnly));
        QCOMPARE(updateFile.readAll(), newer);
        updateFile.close();

        moveTo(dialogAt + QPoint(176 + 36, 192 + 12));  // "退出"
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        waitUntilOnlyMainWindow();
        QVERIFY(otherWindows().isEmpty());
        QCOMPARE(m_program.state(), QProcess::Running);

        // The main window answers again.
        QVERIFY(dropDown("欧美大片"));
        keys({QStringLiteral("Escape")});
    }

    // A click on the main window while a dialog or a box shuts it out gives
    // the keyboard back to that dialog: the keys that close it still work.
    void blockedMainWindowGivesTheKeyboardBack_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("closingKey");
        QTest::newRow("update dialog") << QStringLiteral("Kesmira - 在线更新") << QStringLiteral("Escape");
        QTest::newRow("about box") << QStringLiteral("KesmiraV" KESMIRA_VERSION) << QStringLiteral("Return");
    }
    void blockedMainWindowGivesTheKeyboardBack()
    {
        QFETCH(QString, title);
        QFETCH(QString, closingKey);
        if (title.startsWith(QLatin1String("Kesmira - "))) {
            clickAt(QPoint(356 + 28, 264 + 20));  // "检查更新"
        } else {
            QVERIFY(dropDown("帮助"));
            keys(keysTo("about") + QStringList{QStringLiteral("Return")});
        }
        const quint64 dialog = x11::findWindowByTitle(title, m_program.processId());
        QVERIFY(dialog);
        QVERIFY(waitForKeyboard(dialog));

        clickAt(QPoint(250, 61));  // the frame's grey beside the category bar
        const auto activeWindow = [] {
            return x11::run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed().toULongLong();
        };
        QDeadlineTimer deadline(5000);
        while (activeWindow() != dialog && !deadline.hasExpired())
            QThread::msleep(30);
        QCOMPARE(activeWindow(), dialog);
        keys({closingKey});
        waitUntilOnlyMainWindow();
        QVERIFY(otherWindows().isEmpty());
    }

    void searchByTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("entry");
        QTest::newRow("pinyin initials") << "gf" << QStringList{"Return"} << "movi122a";
        QTest::newRow("series and episode, second result") << "jwm 2" << QStringList{"Down", "Return"} << "lianxuf30112";
        QTest::newRow("call letters, a playlist") << "cctv" << QStringList{"Down", "Return"} << "mianfeitv1105";
    }

    // Typing while the main window is active opens the search pop-up below
    // the category bar; the typed query and the keyboard choose an entry.
    void searchByTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, keys);
        QFETCH(QString, entry);
        clickAt(QPoint(300, 14));  // activates the window, moves nothing
        QThread::msleep(200);
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), typed});
        const quint64 popup = waitForOtherWindow();
        QVERIFY(popup);
        QCOMPARE(geometryOf(popup).topLeft(), geometry().topLeft() + QPoint(16, 57));
        QThread::msleep(200);
        TestEndToEnd::keys(keys);
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{expectedTarget(entry.toLatin1().constData())});
        waitUntilOnlyMainWindow();
        QVERIFY(otherWindows().isEmpty());
    }

    // Escape closes the pop-up and opens nothing.
    void searchEscape()
    {
        clickAt(QPoint(300, 14));
        QThread::msleep(200);
        keys({QStringLiteral("ctrl+f")});
        QVERIFY(waitForOtherWindow());
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("gf")});
        keys({QStringLiteral("Escape")});
        waitUntilOnlyMainWindow();
        QVERIFY(otherWindows().isEmpty());
        QThread::msleep(300);
        QVERIFY(m_handler.targets().isEmpty());
    }

    void dragByTitle_data()
    {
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
        moveTo(start);
        xdotool({QStringLiteral("mousedown"), QString::number(button)});
        for (int step = 1; step <= 4; ++step) {
            moveTo(start + delta * step / 4);
            QThread::msleep(30);
        }
        xdotool({QStringLiteral("mouseup"), QString::number(button)});
        QDeadlineTimer deadline(3000);
        while (geometry().topLeft() != before.topLeft() + delta && !deadline.hasExpired())
            QThread::msleep(20);
        QCOMPARE(geometry().topLeft(), before.topLeft() + delta);
    }

    // The update dialog moves by its title too, the window manager taking
    // over once it has been dragged a little (a desktop that attaches the
    // dialog to the main window moves what it lets move), and nothing
    // stays on the pointer after the button is let go.
    void dragDialogByTitle()
    {
        clickAt(QPoint(356 + 28, 264 + 20));  // "检查更新"
        const quint64 dialog = x11::findWindowByTitle(QStringLiteral("Kesmira - 在线更新"), m_program.processId());
        QVERIFY(dialog);
        QVERIFY(waitForKeyboard(dialog));
        const QPoint before = geometryOf(dialog).topLeft();
        const QPoint start = before + QPoint(100, 12);
        const QPoint delta(37, 23);
        moveTo(start);
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int step = 1; step <= 4; ++step) {
            moveTo(start + delta * step / 4);
            QThread::msleep(60);
        }
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        QDeadlineTimer deadline(3000);
        while (geometryOf(dialog).topLeft() != before + delta && !deadline.hasExpired())
            QThread::msleep(20);
        QCOMPARE(geometryOf(dialog).topLeft(), before + delta);
        moveTo(start + delta + QPoint(60, 40));
        QThread::msleep(400);
        QCOMPARE(geometryOf(dialog).topLeft(), before + delta);

        moveTo(before + delta + QPoint(176 + 36, 192 + 12));  // "退出"
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        waitUntilOnlyMainWindow();
        QVERIFY(otherWindows().isEmpty());
    }

    void clickOnTitleMovesNothing_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("left") << 1;
        QTest::newRow("right") << 3;
    }

    // A click without a drag leaves the window where it is, and it does not
    // follow the pointer afterwards.
    void clickOnTitleMovesNothing()
    {
        QFETCH(int, button);
        const QRect before = geometry();
        clickAt(QPoint(300, 14), button);
        QThread::msleep(100);
        moveTo(before.topLeft() + QPoint(300 + 60, 14 + 40));
        QThread::msleep(400);
        QCOMPARE(geometry().topLeft(), before.topLeft());
    }

    // Edge pictures do not drag, and the help glyph does nothing.
    void noDragElsewhere()
    {
        const QRect before = geometry();
        const QPoint start = before.topLeft() + QPoint(8, 200);  // left edge picture
        moveTo(start);
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        moveTo(start + QPoint(30, 30));
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        clickAt(QPoint(458 + 6, 8 + 6));  // help glyph
        QThread::msleep(300);
        QCOMPARE(geometry().topLeft(), before.topLeft());
        QCOMPARE(m_program.state(), QProcess::Running);
        QVERIFY(otherWindows().isEmpty());
    }

    // Tab reaches the quick-play links after the nine category buttons, the
    // feature panel, the news beside it and the two pictures, and Return or
    // Enter opens them.
    void quickPlayLinksByKeyboard()
    {
        focusFirstButton();
        keys(QStringList(13, QStringLiteral("Tab")) + QStringList{QStringLiteral("Return")});
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{FrmMain::quickPlayTarget().toUtf8()});
        m_handler.clear();
        keys({QStringLiteral("Tab"), QStringLiteral("KP_Enter")});
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{FrmMain::quickPlayTarget().toUtf8()});
    }

    // The update dialog's buttons answer Return and Enter.
    void updateDialogButtonsAnswerReturn_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("boxTitle");
        QTest::newRow("退出, Return") << 1 << QStringLiteral("Return") << QString();
        QTest::newRow("检查更新, Enter") << 0 << QStringLiteral("KP_Enter") << QStringLiteral("检查更新");
    }
    void updateDialogButtonsAnswerReturn()
    {
        QFETCH(int, tabs);
        QFETCH(QString, key);
        QFETCH(QString, boxTitle);
        clickAt(QPoint(356 + 28, 264 + 20));
        const quint64 dialog = x11::findWindowByTitle(QStringLiteral("Kesmira - 在线更新"), m_program.processId());
        QVERIFY(dialog);
        QVERIFY(waitForKeyboard(dialog));
        // The keys start at "检查更新"; the disabled "开始升级" is skipped.
        keys(QStringList(tabs, QStringLiteral("Tab")) + QStringList{key});
        if (!boxTitle.isEmpty()) {
            // No update server answers this check: a box says so.
            QVERIFY(x11::findWindowByTitle(boxTitle, m_program.processId()));
            keys({QStringLiteral("Return"), QStringLiteral("Escape")});
        }
        waitUntilOnlyMainWindow();
        QVERIFY(otherWindows().isEmpty());
    }

    // Shift+F10 and the Menu key open the window's own menu; its first
    // entry turns staying on top off and on, and the choice is kept.
    void windowMenuByKeyboard_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("Shift+F10") << QStringLiteral("shift+F10");
        QTest::newRow("Menu") << QStringLiteral("Menu");
    }
    void windowMenuByKeyboard()
    {
        QFETCH(QString, key);
        focusFirstButton();
        QTRY_VERIFY(staysOnTop());
        toggleAlwaysOnTop(key);
        QTRY_VERIFY(!staysOnTop());
        QFile settings(m_handler.settingsPath());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(settings.readAll().contains("alwaysOnTop=false"));
        settings.close();
        toggleAlwaysOnTop(key);
        QTRY_VERIFY(staysOnTop());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(settings.readAll().contains("alwaysOnTop=true"));
    }

    // A right click on the panel opens the window's menu; on the title it
    // opens nothing (a press there drags the window).
    void windowMenuByRightClick()
    {
        clickAt(QPoint(26 + 60, 66 + 60), 3);  // the poster
        QVERIFY(waitForOtherWindow());
        keys({QStringLiteral("Escape")});
        waitUntilOnlyMainWindow();
        QVERIFY(otherWindows().isEmpty());
        clickAt(QPoint(300, 14), 3);
        QThread::msleep(500);
        QVERIFY(otherWindows().isEmpty());
    }

    // Ctrl+Q ends the program as the close glyph does; the next start
    // keeps the user's "总在最前" choice.
    void ctrlQEndsAndTheChoiceIsKept()
    {
        focusFirstButton();
        toggleAlwaysOnTop(QStringLiteral("shift+F10"));
        QTRY_VERIFY(!staysOnTop());
        keys({QStringLiteral("ctrl+q")});
        QVERIFY(m_program.waitForFinished(10000));
        QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program.exitCode(), 0);

        QVERIFY(startProgram());
        QVERIFY(!staysOnTop());
        focusFirstButton();
        toggleAlwaysOnTop(QStringLiteral("shift+F10"));
        QTRY_VERIFY(staysOnTop());
    }

    // Once a target is handed over, the player's window comes up in front
    // of the launcher; the launcher is on top again when the user comes
    // back to it, with a click or by activating it.
    void playerComesUpInFront_data()
    {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("click") << true;
        QTest::newRow("activation") << false;
    }
    void playerComesUpInFront()
    {
        QFETCH(bool, byClick);
        // Back on top after whatever an earlier test opened.
        clickAt(QPoint(26 + 60, 66 + 60));  // the poster
        QTRY_VERIFY(staysOnTop());
        // Over the launcher's panel, as a player's window often is.
        m_handler.setPlayerWindow(QRect(geometry().topLeft() + QPoint(100, 100), QSize(400, 200)));
        auto noPlayer = qScopeGuard([&] { m_handler.setPlayerWindow({}); });
        clickAt(QPoint(26 + 200 + 10, 66 + 219 + 8));  // on "高速播放(1)"
        const quint64 player = x11::findWindowByTitle(QLatin1String(XdgHandler::kPlayerWindowTitle), 0, 10000);
        QVERIFY(player);
        auto closePlayer = qScopeGuard([&] { xdotool({QStringLiteral("windowkill"), QString::number(player)}); });
        QTRY_VERIFY(!staysOnTop());
        QTRY_VERIFY(x11::isAbove(player, m_window));

        if (byClick) {
            clickAt(QPoint(26 + 60, 66 + 60));  // the poster
        } else {
            // The user was in the player (a window manager may or may not
            // have given it the focus by itself), then comes back.
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(player)});
            xdotool({QStringLiteral("windowactivate"), QString::number(m_window)});
        }
        QTRY_VERIFY(staysOnTop());
        QTRY_VERIFY(x11::isAbove(m_window, player));
    }

    // A favourite added from an entry's menu heads the find pop-up opened
    // with nothing typed, where Ctrl+Down moves it and Return opens it.
    void favouritesFromEntryMenus()
    {
        // From "打开", where the menu opened from the keyboard starts.
        const QStringList addFavourite{QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                                       QStringLiteral("Return")};
        QVERIFY(entryMenu("欧美大片", keysTo("movi213a")));  // 地址一 of 《决战2025》
        keys(addFavourite);
        closeAllMenus();
        QVERIFY(entryMenu("华语影视", keysTo("movi104")));  // 《刑杀之法》
        keys(addFavourite);
        closeAllMenus();
        QCOMPARE(listedNames("--favourites", {QStringLiteral("movi213a"), QStringLiteral("movi104")}),
                 (QStringList{QStringLiteral("movi213a"), QStringLiteral("movi104")}));

        // The first favourite is current; Ctrl+Down moves it below the second.
        keys({QStringLiteral("ctrl+f")});
        QVERIFY(waitForOtherWindow());
        keys({QStringLiteral("ctrl+Down")});
        QCOMPARE(listedNames("--favourites", {QStringLiteral("movi104"), QStringLiteral("movi213a")}),
                 (QStringList{QStringLiteral("movi104"), QStringLiteral("movi213a")}));
        keys({QStringLiteral("Return")});
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{expectedTarget("movi213a")});
        waitUntilOnlyMainWindow();

        // Names only: no address, and so no password, is in the user's file.
        QFile kept(m_handler.dataPath() + QStringLiteral("/kesmira/habits.json"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QByteArray content = kept.readAll();
        QVERIFY(content.contains("movi104"));
        QVERIFY(!content.contains("rtsp:") && !content.contains("mms:"));
    }

    // "复制地址" puts the target on the clipboard exactly as it is handed over.
    void copyAddress_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("walk");
        QTest::addColumn<QString>("entry");
        QTest::newRow("stream") << QStringLiteral("欧美大片") << keysTo("movi213a") << QStringLiteral("movi213a");
        QTest::newRow("playlist") << QStringLiteral("免费观看") << keysTo("oumei001") << QStringLiteral("oumei001");
    }

    void copyAddress()
    {
        QFETCH(QString, caption);
        QFETCH(QStringList, walk);
        QFETCH(QString, entry);
        QVERIFY(entryMenu(caption.toUtf8().constData(), walk));
        keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
        QTRY_COMPARE(clipboard(), expectedTarget(entry.toLatin1().constData()));
        closeAllMenus();
        QVERIFY(m_handler.targets().isEmpty());
    }

    // The find pop-up's highlighted result has the same menu, from the Menu key.
    void entryMenuInTheFindPopUp()
    {
        const search::SearchIndex index(catalog::Catalog::builtIn());
        const std::vector<const search::Target *> found = index.find(QStringLiteral("zydst"));
        QVERIFY(!found.empty());
        clickAt(QPoint(300, 14));  // the title: the window has the keyboard
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("zydst")});
        QVERIFY(waitForWindowCount(1));
        QThread::msleep(300);
        keys({QStringLiteral("Menu")});
        QVERIFY(waitForWindowCount(2));
        keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
        QTRY_COMPARE(clipboard(), expectedTarget(found.front()->entry->name.toLatin1().constData()));
        // Copying leaves the pop-up as it was.
        QVERIFY(waitForWindowCount(1));
        closeAllMenus();
        QVERIFY(m_handler.targets().isEmpty());
    }

    // "打开方式" lists both registered players, the default first, and
    // hands the exact target to the one chosen; kept for rtsp, it opens
    // every rtsp entry from then on, until the choice is turned off.
    void openWithAnotherPlayer()
    {
        const QStringList openWith{QStringLiteral("Down"), QStringLiteral("Right")};
        const QStringList walk = keysTo("movi213a");
        QVERIFY(entryMenu("欧美大片", walk));
        keys(openWith);
        QThread::msleep(500);  // the players are listed by the opener's thread
        keys({QStringLiteral("Down"), QStringLiteral("Return")});  // the second player
        QCOMPARE(m_handler.secondPlayerTargets(1), QList<QByteArray>{expectedTarget("movi213a")});
        waitUntilOnlyMainWindow();

        // Kept: "以后都用它打开 rtsp" stays open when turned on.
        QVERIFY(entryMenu("欧美大片", walk));
        keys(openWith);
        QThread::msleep(500);
        keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return"), QStringLiteral("Up"),
              QStringLiteral("Return")});
        QCOMPARE(m_handler.secondPlayerTargets(2).size(), 2);
        waitUntilOnlyMainWindow();
        QVERIFY(dropDown("日韩电影"));
        keys(keysTo("movi305a") + QStringList{QStringLiteral("Return")});
        QCOMPARE(m_handler.secondPlayerTargets(3).value(2), expectedTarget("movi305a"));
        QVERIFY(m_handler.targets().isEmpty());
        waitUntilOnlyMainWindow();

        // Turned off, the desktop's default opens rtsp again.
        QVERIFY(entryMenu("欧美大片", walk));
        keys(openWith);
        QThread::msleep(500);
        keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
        closeAllMenus();
        QVERIFY(dropDown("欧美大片"));
        keys(walk + QStringList{QStringLiteral("Return")});
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{expectedTarget("movi213a")});
        QCOMPARE(m_handler.secondPlayerTargets(3, 0).size(), 3);
    }

    // Every open is recorded, newest first and each entry once; below an
    // episode the pop-up offers the next one.
    void recentOpensAndTheNextEpisode()
    {
        const auto choose = [this](const char *caption, const char *entry) {
            m_handler.clear();
            QVERIFY(dropDown(caption));
            keys(keysTo(entry) + QStringList{QStringLiteral("Return")});
            QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{expectedTarget(entry)});
            waitUntilOnlyMainWindow();
        };
        choose("欧美大片", "movi213a");
        choose("华语影视", "movi104");
        choose("欧美大片", "movi213a");
        choose("连续剧", "lianxuf30420");
        const QStringList recent = listedNames("--recent", {QStringLiteral("lianxuf30420"), QStringLiteral("movi213a"),
                                                            QStringLiteral("movi104")});
        QCOMPARE(recent.mid(0, 3), (QStringList{QStringLiteral("lianxuf30420"), QStringLiteral("movi213a"),
                                                QStringLiteral("movi104")}));
        QCOMPARE(QSet<QString>(recent.begin(), recent.end()).size(), recent.size());

        // The favourites come first, the first of them current; below them
        // the latest open, and below it its next episode.
        const qsizetype favourites = listedNames("--favourites").size();
        m_handler.clear();
        keys({QStringLiteral("ctrl+f")});
        QVERIFY(waitForOtherWindow());
        keys(QStringList(favourites + 1, QStringLiteral("Down")) + QStringList{QStringLiteral("Return")});
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{expectedTarget("lianxuf30421")});
        waitUntilOnlyMainWindow();
    }

    // A playlist imported through "导入播放列表…" in the window's menu, then
    // its entry opened from "我的列表" with the exact target it names.
    void ownListFromTheWindowMenu()
    {
        const QByteArray target = "rtsp://192.0.2.9/体育 台?a=1&b=[2]";
        importThroughWindowMenu(QStringLiteral("sports.m3u"), "#EXTM3U\n#EXTINF:-1 group-title=\"体育\",体育台\n" + target
                                                                  + "\n#EXTINF:-1,Not media\n/etc/passwd\n");
        QCOMPARE(listedLists(1), QStringList{QStringLiteral("sports")});

        // 我的列表 › sports › 体育 › 体育台
        clickAt(QPoint(26 + 60, 66 + 60), 3);
        QVERIFY(waitForOtherWindow());
        keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Right"),
              QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Return")});
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{target});
        waitUntilOnlyMainWindow();
    }

    // A list of more entries than a menu shows comes in parts of 1,000; an
    // entry chosen in a part opens once, with its exact target.
    void bigListsComeInParts()
    {
        QByteArray channels = "#EXTM3U\n";
        for (int i = 1; i <= 1500; ++i)
            channels += "#EXTINF:-1,Channel " + QByteArray::number(i) + "\nhttp://192.0.2.9/ch/" + QByteArray::number(i) + "\n";
        importThroughWindowMenu(QStringLiteral("0parts.m3u"), channels);

        // 我的列表 › 0parts (first by name) › Channel 1001 … Channel 1500 › Channel 1001
        clickAt(QPoint(26 + 60, 66 + 60), 3);
        QVERIFY(waitForOtherWindow());
        keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Right"),
              QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Return")});
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{"http://192.0.2.9/ch/1001"});
        waitUntilOnlyMainWindow();
        QThread::msleep(500);
        QCOMPARE(m_handler.targets().size(), 1);
    }

    // A playlist file, and a link to one as a browser drags it, dropped on
    // the window are imported as lists.
    void ownListsDroppedOnTheWindow()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("radio.pls"));
        QFile list(path);
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("[playlist]\nFile1=http://192.0.2.9/radio\nTitle1=Radio\n");
        list.close();
        const QStringList before = listedLists(-1);
        dropOnWindow({path});
        closeReportBox();
        QVERIFY(listedLists(before.size() + 1).contains(QStringLiteral("radio")));

        const QString planPath = folder.filePath(QStringLiteral("plan.json"));
        {
            QFile plan(planPath);
            QVERIFY(plan.open(QIODevice::WriteOnly));
            const QByteArray body = "#EXTM3U\n#EXTINF:-1,Web\nlive/web.ts\n";
            plan.write(QJsonDocument(QJsonObject{{"status", 200}, {"body_hex", QString::fromLatin1(body.toHex())}}).toJson());
        }
        QProcess server;
        server.start(QStringLiteral("python3"), {QStringLiteral(KESMIRA_SOURCE_DIR "/tests/support/updateserver.py"), planPath});
        QVERIFY(server.waitForReadyRead(10000));
        const int port = server.readLine().trimmed().toInt();
        auto stopServer = qScopeGuard([&] { server.closeWriteChannel(); server.waitForFinished(3000); });
        dropOnWindow({QStringLiteral("http://127.0.0.1:%1/tv/web.m3u").arg(port)});
        closeReportBox();
        QVERIFY(listedLists(before.size() + 2).contains(QStringLiteral("web")));
    }

    // A link check chosen in the window's menu shows its note beside the
    // window; quitting in the middle of it ends the program at once, though
    // its server never answers.
    void quittingMidCheck()
    {
        QTcpServer silent;  // connections are taken by the system, never answered
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QByteArray list = "#EXTM3U\n";
        for (int i = 1; i <= 30; ++i)
            list += "#EXTINF:-1,Slow " + QByteArray::number(i) + "\nrtsp://127.0.0.1:" + QByteArray::number(silent.serverPort())
                    + "/" + QByteArray::number(i) + "\n";
        importThroughWindowMenu(QStringLiteral("slow.m3u"), list);

        clickAt(QPoint(26 + 60, 66 + 60), 3);
        QVERIFY(waitForOtherWindow());
        keys(QStringList(6, QStringLiteral("Down")) + QStringList{QStringLiteral("Return")});
        const quint64 note = x11::findWindowByTitle(QStringLiteral("检查链接"), m_program.processId());
        QVERIFY(note);
        const QRect beside = geometryOf(note);
        QVERIFY2(beside.left() >= geometry().right() || beside.right() <= geometry().left(), "the note is not beside the window");
        QThread::msleep(1000);
        QCOMPARE(m_program.state(), QProcess::Running);

        QElapsedTimer quitting;
        quitting.start();
        keys({QStringLiteral("ctrl+q")});
        QVERIFY(m_program.waitForFinished(10000));
        QVERIFY2(quitting.elapsed() < 2000, qPrintable(QString::number(quitting.elapsed())));
        QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program.exitCode(), 0);
        QVERIFY(startProgram());
    }

    // The close glyph ends the program at once, with success.
    void closeGlyphEndsTheProgram()
    {
        clickAt(QPoint(492 + 6, 8 + 6));
        QVERIFY(m_program.waitForFinished(10000));
        QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"

#include "catalog/catalog.h"
#include "catalog/catalogmenu.h"
#include "catalog/entryaction.h"
#include "catalog/linkmarks.h"
#include "instance/request.h"
#include "linkcheck/checkedlinks.h"
#include "linkcheck/checkprogress.h"
#include "linkcheck/linkmarks.h"
#include "linkcheck/windowcheck.h"
#include "search/resultlist.h"
#include "search/searchpopup.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/mainwindow.h"
#include "tests/support/offline.h"
#include "tests/support/xdghandler.h"
#include "userlists/listsmenu.h"
#include "userlists/userlists.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/stat.h>

using support::LoopbackServer;

// The link check a user starts from the window's menu: the note beside the
// window, the marks it leaves in real menus and in the find pop-up, stopping
// it, and the results kept in the cache, shared with the catalog tool. The
// targets are a list of the user's pointing at servers on loopback.
class TestLinkCheck : public QObject {
    Q_OBJECT

    XdgHandler m_handler;
    QTemporaryDir m_folder;
    LoopbackServer::Tally m_silentTally;
    LoopbackServer m_rtsp{LoopbackServer::Kind::RtspOk};
    LoopbackServer m_http{LoopbackServer::Kind::HttpOk};
    LoopbackServer m_httpNotFound{LoopbackServer::Kind::HttpNotFound};
    LoopbackServer m_silent{LoopbackServer::Kind::Silent, &m_silentTally};
    quint16 m_closedPort = 0;
    std::unique_ptr<support::MainWindow> m_window;

    // Caption, and the mark a check leaves on it.
    struct Channel {
        QString caption;
        QString target;
        catalog::LinkMark mark;
    };
    QList<Channel> channels() const
    {
        const auto at = [](const char *scheme, quint16 port, const char *path) {
            return QStringLiteral("%1://127.0.0.1:%2/%3").arg(QLatin1String(scheme)).arg(port).arg(QLatin1String(path));
        };
        using catalog::LinkMark;
        return {
            {QStringLiteral("好台"), at("rtsp", m_rtsp.serverPort(), "a"), LinkMark::None},
            {QStringLiteral("拒台"), at("rtsp", m_closedPort, "b"), LinkMark::Dead},
            {QStringLiteral("静台"), at("rtsp", m_silent.serverPort(), "c"), LinkMark::Dead},
            {QStringLiteral("端口台"), at("mms", m_rtsp.serverPort(), "d"), LinkMark::Unconfirmed},
            {QStringLiteral("网台"), at("http", m_http.serverPort(), "e"), LinkMark::None},
            {QStringLiteral("缺台"), at("http", m_httpNotFound.serverPort(), "f"), LinkMark::Dead},
            {QStringLiteral("密台"), QStringLiteral("rtsp://kesm:secret@127.0.0.1:%1/g").arg(m_closedPort), LinkMark::Dead},
            {QStringLiteral("组播台"), QStringLiteral("udp://@239.1.1.1:1234"), LinkMark::None},
        };
    }

    // The list's entry of that caption.
    const catalog::Entry *listEntry(const QString &caption) const
    {
        for (const auto &list : *m_window->lists.lists()) {
            for (const catalog::Entry &group : list->root.children) {
                for (const catalog::Entry &entry : group.children) {
                    if (entry.caption == caption)
                        return &entry;
                }
            }
        }
        return nullptr;
    }

    static QMenu *openPopup()
    {
        QMenu *menu = nullptr;
        const bool opened = QTest::qWaitFor([&menu] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; }, 5000);
        return opened ? menu : nullptr;
    }

    // Opens the window's own menu from the keyboard and chooses the entry.
    void chooseInWindowMenu(const char *objectName, const QString &expectedText)
    {
        QTest::keyClick(m_window.get(), Qt::Key_F10, Qt::ShiftModifier);
        QMenu *menu = openPopup();
        QVERIFY(menu);
        auto *action = menu->findChild<QAction *>(QLatin1String(objectName));
        QVERIFY(action);
        QCOMPARE(action->text(), expectedText);
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    linkcheck::CheckProgress *note() const { return m_window->findChild<linkcheck::CheckProgress *>(); }
    linkcheck::WindowCheck *check() const { return m_window->findChild<linkcheck::WindowCheck *>(); }

    static QByteArray cacheBytes()
    {
        QFile file(linkcheck::checkedLinksFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Each file written is told from the one before by its time: two files
    // of one size written within the file system's clock tick would not be.
    static void writeCache(const QByteArray &bytes)
    {
        static QDateTime written = QDateTime::currentDateTimeUtc().addDays(-100);
        written = written.addSecs(1);
        QFile::remove(linkcheck::checkedLinksFile());
        QVERIFY(QDir().mkpath(QFileInfo(linkcheck::checkedLinksFile()).absolutePath()));
        QFile file(linkcheck::checkedLinksFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(bytes) == bytes.size() && file.flush());
        QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
    }

    // The darkest grey of the text in a row of the widget as drawn: a greyed
    // row's is light, any other's black or near it.
    static int darkestIn(const QImage &image, const QRect &row)
    {
        int darkest = 255;
        for (int y = row.top(); y <= row.bottom() && y < image.height(); ++y) {
            for (int x = row.left(); x <= row.right() && x < image.width(); ++x)
                darkest = qMin(darkest, qGray(image.pixel(x, y)));
        }
        return darkest;
    }

    // A cache file of one result: 拒台 dead, checked at `checked`.
    QByteArray oneDeadTarget(const QDateTime &checked) const
    {
        const catalog::Entry *entry = listEntry(QStringLiteral("拒台"));
        linkcheck::CheckTarget target{entry->target, {}, {entry->name}};
        return linkcheck::serialized({{target, {linkcheck::Outcome::Refused, {}}}}, checked);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_handler.isValid());
        QVERIFY(m_folder.isValid());
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        m_closedPort = closed.serverPort();
        closed.close();

        QByteArray list = "#EXTM3U\n";
        for (const Channel &channel : channels())
            list += "#EXTINF:-1 group-title=\"台\"," + channel.caption.toUtf8() + "\n" + channel.target.toUtf8() + "\n";
        const QString path = m_folder.filePath(QStringLiteral("loopback.m3u"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(list);
        file.close();
        // The window's check covers the catalog too, whose hosts are beyond
        // loopback: in the tests' network they fail at once, and nothing is
        // sent to them.
        const QString routed = support::catalogReachableFromHere();
        QVERIFY2(routed.isEmpty(), qPrintable(routed));
        m_window = support::showMainWindow();
        QVERIFY(m_window);
        // The check's probes end soon: nothing answers beyond loopback.
        check()->setLimits(64, 1000);

        std::optional<userlists::Report> report;
        m_window->lists.importFrom(path, {}, [&report](userlists::Report done) { report = done; });
        QTRY_VERIFY_WITH_TIMEOUT(report.has_value(), 20000);
        QVERIFY(report->ok());
    }

    void cleanupTestCase() { support::closeMainWindow(m_window); }

    void cleanup() { support::closePopups(); }

    // What is kept decides what is marked: marks only from a usable check of
    // the last week, and never a box, whatever lies at the cache's place.
    void keptChecks_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("lastCheck");  // empty: none
        QTest::newRow("an hour ago") << "-1h" << true << "上次检查：1 小时前";
        QTest::newRow("six days ago") << "-6d" << true << "上次检查：6 天前";
        QTest::newRow("eight days ago") << "-8d" << false << "上次检查：8 天前";
        QTest::newRow("from the future") << "+3d" << false << "上次检查：刚刚";
        QTest::newRow("none") << "none" << false << "";
        QTest::newRow("damaged") << "damaged" << false << "";
        QTest::newRow("a later format") << "later" << false << "";
        QTest::newRow("empty") << "empty" << false << "";
        QTest::newRow("a folder") << "folder" << false << "";
        QTest::newRow("a FIFO") << "fifo" << false << "";
    }
    void keptChecks()
    {
        QFETCH(QString, kept);
        QFETCH(bool, marked);
        QFETCH(QString, lastCheck);
        const QString path = linkcheck::checkedLinksFile();
        QFile::remove(path);
        QDir(path).removeRecursively();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (kept.startsWith(QLatin1Char('-')) || kept.startsWith(QLatin1Char('+'))) {
            const int amount = kept.mid(0, kept.size() - 1).toInt();
            writeCache(oneDeadTarget(kept.endsWith(QLatin1Char('h')) ? now.addSecs(amount * 3600) : now.addDays(amount)));
        } else if (kept == QLatin1String("damaged")) {
            writeCache(oneDeadTarget(now).chopped(20));
        } else if (kept == QLatin1String("later")) {
            writeCache(oneDeadTarget(now).replace("\"kesmiraLinkCheck\":1", "\"kesmiraLinkCheck\":2"));
        } else if (kept == QLatin1String("empty")) {
            writeCache({});
        } else if (kept == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kept == QLatin1String("fifo")) {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        }
        catalog::Directory directory;
        directory.setListSource(&m_window->lists);
        linkcheck::KeptMarks reader(directory);
        QSignalSpy handedOver(&directory, &catalog::Directory::linkMarksChanged);
        reader.read(now);
        QTRY_COMPARE(handedOver.size(), 1);
        const catalog::LinkMark mark = directory.linkMarkOf(listEntry(QStringLiteral("拒台"))->name);
        QCOMPARE(mark, marked ? catalog::LinkMark::Dead : catalog::LinkMark::None);
        QCOMPARE(directory.linkMarkOf(listEntry(QStringLiteral("好台"))->name), catalog::LinkMark::None);
        const QDateTime checked = directory.lastCheck();
        QCOMPARE(checked.isValid() ? linkcheck::lastCheckText(checked, now) : QString(), lastCheck);
        for (QWidget *widget : QApplication::topLevelWidgets())
            QVERIFY2(!(qobject_cast<QMessageBox *>(widget) && widget->isVisible()), "a box was shown");
        QFile::remove(path);
        QDir(path).removeRecursively();
    }

    // "检查链接" in the window's menu: the note counts the probes, the
    // check ends with what it found, the damaged file it finds is replaced
    // whole, and the menus and the find pop-up show the marks.
    void checkFromTheWindowMenu()
    {
        writeCache("{\"kesmiraLinkCheck\":1, \"targ");
        chooseInWindowMenu("checkLinks", QStringLiteral("检查链接"));
        linkcheck::CheckProgress *shown = note();
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        QStringList told;
        // What a reader is told: the status's accessible name, whose every
        // change is an event on the bus.
        QStringList heard;
        const QObject listening;
        const QLabel *status = shown->findChild<QLabel *>(QStringLiteral("status"));
        QVERIFY(status);
        connect(check(), &linkcheck::WindowCheck::progress, &listening, [&told, &heard, shown, status] {
            told << shown->text();
            if (heard.isEmpty() || heard.back() != status->accessibleName())
                heard << status->accessibleName();
        });
        QElapsedTimer running;
        running.start();
        QTRY_VERIFY_WITH_TIMEOUT(shown->text().startsWith(QStringLiteral("链接检查完毕")), 60000);
        // At each tenth or every 2 s, not at every probe.
        QVERIFY2(heard.size() <= 11 + running.elapsed() / 2000,
                 qPrintable(QStringLiteral("%1 told for %2 probes").arg(heard.size()).arg(told.size())));
        QCOMPARE(status->accessibleName(), shown->text());
        QAccessibleInterface *noteForReaders = QAccessible::queryAccessibleInterface(shown);
        QVERIFY(noteForReaders);
        QCOMPARE(noteForReaders->role(), QAccessible::Dialog);
        QCOMPARE(noteForReaders->text(QAccessible::Name), QStringLiteral("检查链接"));
        QVERIFY(!told.isEmpty());
        for (const QString &text : std::as_const(told))
            QVERIFY2(QRegularExpression(QStringLiteral("^正在检查链接 \\d+/\\d+$")).match(text).hasMatch(), qPrintable(text));
        QVERIFY2(QRegularExpression(QStringLiteral("^链接检查完毕：共 \\d+ 个，失效 \\d+ 个，未确认 \\d+ 个。$"))
                     .match(shown->text()).hasMatch(), qPrintable(shown->text()));
        // The window had the keyboard: the note takes it, on "关闭".
        QTRY_VERIFY(shown->isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), shown->findChild<QPushButton *>(QStringLiteral("stop")));
        QCOMPARE(QApplication::focusWidget()->accessibleDescription(), shown->text());

        const QByteArray kept = cacheBytes();
        QVERIFY(!QJsonDocument::fromJson(kept).isNull());
        QVERIFY(!kept.contains("secret"));
        QVERIFY(kept.contains("rtsp://kesm:***@127.0.0.1"));

        // The window's menu says when; 我的列表 › loopback › 台 holds the marks.
        QTest::keyClick(m_window.get(), Qt::Key_F10, Qt::ShiftModifier);
        QMenu *windowMenu = openPopup();
        QVERIFY(windowMenu);
        QCOMPARE(windowMenu->findChild<QAction *>(QStringLiteral("lastLinkCheck"))->text(), QStringLiteral("上次检查：刚刚"));
        QVERIFY(windowMenu->findChild<QAction *>(QStringLiteral("lastLinkCheck"))->isVisible());
        QMenu *menu = windowMenu->findChild<userlists::ListsMenu *>();
        QVERIFY(menu);
        for (const QString &name : {QStringLiteral("loopback"), QStringLiteral("台")}) {
            menu->popup(m_window->mapToGlobal(QPoint(20, 20)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            QMenu *next = nullptr;
            for (QAction *action : menu->actions()) {
                if (action->menu() && action->text() == name)
                    next = action->menu();
            }
            QVERIFY2(next, qPrintable(name));
            menu = next;
        }
        menu->popup(m_window->mapToGlobal(QPoint(40, 40)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QImage drawn = menu->grab().toImage();
        for (const Channel &channel : channels()) {
            QAction *row = nullptr;
            for (QAction *action : menu->actions()) {
                if (action->text().startsWith(channel.caption))
                    row = action;
            }
            QVERIFY2(row, qPrintable(channel.caption));
            QCOMPARE(row->text(), channel.caption + catalog::linkMarkSuffix(channel.mark));
            QVERIFY(row->isEnabled());
            const int darkest = darkestIn(drawn, menu->actionGeometry(row));
            if (channel.mark == catalog::LinkMark::None)
                QVERIFY2(darkest < 60, qPrintable(channel.caption));
            else
                QVERIFY2(darkest > 100, qPrintable(channel.caption));
        }
        support::closePopups();

        // The find pop-up marks its rows the same way.
        QTest::keyClicks(m_window.get(), QStringLiteral("tai"));
        auto *popup = m_window->findChild<search::SearchPopup *>();
        QVERIFY(popup);
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(popup->field()->text(), QStringLiteral("tai"));
        // The lists' rows come as their index is made, off the window's thread.
        const auto rows = [popup] {
            QStringList shown;
            for (int i = 0; i < popup->list()->count(); ++i)
                shown << popup->list()->item(i)->text();
            return shown;
        };
        for (const Channel &channel : channels()) {
            const QString shown = channel.caption + catalog::linkMarkSuffix(channel.mark);
            const auto found = [&] {
                const QStringList now = rows();
                return std::any_of(now.cbegin(), now.cend(),
                                   [&shown](const QString &row) { return row.endsWith(QStringLiteral(" › ") + shown); });
            };
            QTRY_VERIFY2(found(), qPrintable(shown + QStringLiteral(" in ") + rows().join(QLatin1Char('|'))));
        }
        QTest::keyClick(popup->field(), Qt::Key_Escape);
        QTRY_VERIFY(!popup->isVisible());

        // Closed from the keyboard, in the window too: some desktops keep
        // the focus there.
        m_window->activateWindow();
        QTRY_VERIFY(m_window->isActiveWindow());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(!shown->isVisible());
    }

    void stop_data()
    {
        QTest::addColumn<bool>("fromTheNote");
        QTest::newRow("from the window's menu") << false;
        QTest::newRow("with the note's button") << true;
    }
    // Stopping ends the check at once: every connection closes, the note
    // goes, and the results kept before stay as they were.
    void stop()
    {
        QFETCH(bool, fromTheNote);
        const QByteArray before = cacheBytes();
        check()->setLimits(64, 60000);
        auto restore = qScopeGuard([this] { check()->setLimits(64, 1000); });
        chooseInWindowMenu("checkLinks", QStringLiteral("检查链接"));
        QTRY_VERIFY_WITH_TIMEOUT(m_silentTally.open > 0, 10000);
        QVERIFY(check()->running());
        QVERIFY(note()->isVisible());
        if (fromTheNote)
            QTest::mouseClick(note()->findChild<QPushButton *>(QStringLiteral("stop")), Qt::LeftButton);
        else
            chooseInWindowMenu("checkLinks", QStringLiteral("停止检查链接"));
        QVERIFY(!check()->running());
        QVERIFY(!note()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(m_silentTally.open, 0, 3000);
        QCOMPARE(cacheBytes(), before);
    }

    // Without its module (a broken install) the check cannot start: the note
    // says why, and nothing kept changes.
    void withoutTheModule()
    {
        const QByteArray before = cacheBytes();
        const QString missing = m_folder.filePath(QStringLiteral("modules/kesmira-linkcheck.so"));
        check()->setModulePath(missing);
        auto restore = qScopeGuard([this] { check()->setModulePath({}); });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot load the link check module ")));
        chooseInWindowMenu("checkLinks", QStringLiteral("检查链接"));
        QTRY_COMPARE(note()->text(), QStringLiteral("无法检查链接：%1：没有这个文件").arg(missing));
        QVERIFY(!check()->running());
        QCOMPARE(cacheBytes(), before);
        QTest::keyClick(note(), Qt::Key_Escape);
        QVERIFY(!note()->isVisible());
    }

    // "kesmira-catalog check --save" writes the file the window reads.
    void checkedByTheCatalogTool()
    {
        // The window follows the file.
        const catalog::Directory &directory = m_window->directory;
        QFile::remove(linkcheck::checkedLinksFile());
        QTRY_COMPARE(directory.linkMarkOf(listEntry(QStringLiteral("拒台"))->name), catalog::LinkMark::None);
        QProcess tool;
        tool.start(QStringLiteral(KESMIRA_CATALOG_TOOL), {QStringLiteral("check"), QStringLiteral("--save"), QStringLiteral("--lists"),
                                                          QStringLiteral("--timeout"), QStringLiteral("1"),
                                                          QStringLiteral("--jobs"), QStringLiteral("64")});
        // The servers live in this process: keep serving while it runs.
        QTRY_VERIFY_WITH_TIMEOUT(tool.state() == QProcess::NotRunning, 60000);
        QCOMPARE(tool.exitCode(), 1);
        for (const Channel &channel : channels())
            QTRY_COMPARE(directory.linkMarkOf(listEntry(channel.caption)->name), channel.mark);
    }

    // A check kept while a menu or the find pop-up is open (by the catalog
    // tool a moment ago) marks them at once, without opening them again.
    void marksComeWhileOpen()
    {
        QFile::remove(linkcheck::checkedLinksFile());
        const catalog::Entry *refused = listEntry(QStringLiteral("拒台"));
        QTRY_COMPARE(m_window->directory.linkMarkOf(refused->name), catalog::LinkMark::None);

        auto *menu = new catalog::CatalogMenu(m_window->directory, QStringLiteral("台"), m_window.get());
        auto cleanup = qScopeGuard([menu] { delete menu; });
        QAction *row = menu->addAction(refused->caption);
        row->setObjectName(refused->name);
        menu->popup(m_window->mapToGlobal(QPoint(40, 40)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QCOMPARE(row->text(), refused->caption);
        writeCache(oneDeadTarget(QDateTime::currentDateTimeUtc()));
        QTRY_COMPARE(row->text(), refused->caption + QStringLiteral("（失效）"));
        support::closePopups();

        QFile::remove(linkcheck::checkedLinksFile());
        QTRY_COMPARE(m_window->directory.linkMarkOf(refused->name), catalog::LinkMark::None);
        QCOMPARE(m_window->carryOut({instance::Request::Kind::Find, refused->caption}).exitStatus, 0);
        search::SearchPopup *popup = nullptr;
        QTRY_VERIFY((popup = m_window->findChild<search::SearchPopup *>()) && popup->isVisible());
        QTRY_VERIFY(popup->list()->count() > 0);
        QVERIFY2(popup->list()->item(0)->text().endsWith(QStringLiteral(" › ") + refused->caption),
                 qPrintable(popup->list()->item(0)->text()));
        writeCache(oneDeadTarget(QDateTime::currentDateTimeUtc()));
        QTRY_VERIFY2(popup->list()->item(0)->text().endsWith(refused->caption + QStringLiteral("（失效）")),
                     qPrintable(popup->list()->item(0)->text()));
        QTest::keyClick(popup->field(), Qt::Key_Escape);
        QTRY_VERIFY(!popup->isVisible());
        QFile::remove(linkcheck::checkedLinksFile());
    }

    void titles_data()
    {
        using catalog::LinkMark;
        using linkcheck::LinkState;
        QTest::addColumn<QList<int>>("sources");  // LinkState each; -1 for none kept
        QTest::addColumn<LinkMark>("title");
        const auto row = [](const char *tag, QList<LinkState> states, LinkMark title) {
            QList<int> sources;
            for (const LinkState state : states)
                sources << int(state);
            QTest::newRow(tag) << sources << title;
        };
        row("all dead", {LinkState::Dead, LinkState::Dead}, LinkMark::Dead);
        row("one working", {LinkState::Dead, LinkState::Working}, LinkMark::None);
        row("none working, one unconfirmed", {LinkState::Dead, LinkState::Unconfirmed}, LinkMark::Unconfirmed);
        row("one not checked", {LinkState::Dead, LinkState::NotChecked}, LinkMark::None);
        QTest::newRow("one not kept") << QList<int>{int(LinkState::Dead), -1} << LinkMark::None;
    }
    // A title of the catalog is greyed when every source is dead, and
    // marked unconfirmed when none works.
    void titles()
    {
        QFETCH(QList<int>, sources);
        QFETCH(catalog::LinkMark, title);
        // 欧美大片 › 《80日环游世界》, of two sources.
        const catalog::Entry *title80 = catalog::Catalog::builtIn().find(QStringLiteral("movi202"));
        QVERIFY(title80);
        const catalog::Entry &film = *title80;
        QCOMPARE(film.children.size(), size_t(2));
        linkcheck::CheckedLinks links;
        links.checked = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < 2; ++i) {
            if (sources[i] >= 0)
                links.targets.push_back({linkcheck::targetKey(film.children[size_t(i)].target, {}), linkcheck::LinkState(sources[i]), {}});
        }
        const QHash<QString, catalog::LinkMark> marks = linkcheck::marksOf(links, catalog::Catalog::builtIn());
        QCOMPARE(marks.value(film.name, catalog::LinkMark::None), title);
        QCOMPARE(marks.value(film.children[0].name, catalog::LinkMark::None), catalog::LinkMark::Dead);
    }
};

QTEST_MAIN(TestLinkCheck)
#include "tst_linkcheck.moc"

/*
 * Drives the lists menu over a real store of lists, mostly by emitting the signals its opening
 * would send. One Kept object serves the whole run and the slots run in the order they are
 * declared, so that order matters: the empty hint is looked at before anything is imported,
 * listsImported then writes and imports three playlists, and the later slots read what it left.
 * Each slot makes a ListsMenu of its own over the shared store and opens submenus level by level,
 * since a level is filled only when it opens.
 */
#include "catalog/catalogmenu.h"
#include "tests/support/kept.h"
#include "tests/support/xdghandler.h"
#include "userlists/listsmenu.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

// 我的列表's menus as a person reads them and chooses in them: a long title
// cut in the middle, whole in its tool tip; entries and groups past a
// thousand in parts named by their first and last titles; a channel of
// several sources chosen itself or by one of them, through the real opener.
class TestListsMenu : public QObject {
    Q_OBJECT

    XdgHandler m_handler;  // its home is the user's
    // Holds the playlists for the whole run, not just for the import: refreshing a list reads its
    // file here again.
    QTemporaryDir m_home;
    // Held by pointer so that it is made only after the handler has been checked, and dropped in
    // cleanupTestCase while the folder it imported from still exists.
    std::unique_ptr<support::Kept> m_kept;

    // The submenus of a menu as it opens, by their shown titles.
    static QList<QMenu *> submenusOf(QMenu *menu)
    {
        // Emitting the signal fills the menu without putting it on the screen. It has to come
        // before actions() is read, or the list would show the state of an earlier opening, or
        // nothing.
        emit menu->aboutToShow();
        QList<QMenu *> found;
        for (QAction *action : menu->actions()) {
            if (action->menu())
                found << action->menu();
        }
        return found;
    }

    static QStringList titlesOf(const QList<QMenu *> &menus)
    {
        QStringList titles;
        for (const QMenu *menu : menus)
            titles << menu->title();
        return titles;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_handler.isValid());
        m_kept = std::make_unique<support::Kept>();
    }

    // With no list yet, the hint is an entry the keys and a reader reach,
    // and it does what it says: the import dialog opens.
    void emptyHintOpensTheImport()
    {
        userlists::ListsMenu lists(m_kept->lists, nullptr);
        emit lists.aboutToShow();
        // The lists are read while the event loop runs, so this waits for the reading to end; the
        // second opening then shows the hint for a store known to be empty, not for one still
        // unread.
        QTRY_VERIFY(m_kept->lists.isRead());
        emit lists.aboutToShow();
        QCOMPARE(lists.actions().size(), 1);
        QAction *hint = lists.actions().front();
        QVERIFY(hint->isEnabled());
        QVERIFY(hint->text().startsWith(QStringLiteral("还没有列表")));
        hint->trigger();
        // This line is reached only once trigger() has returned, so the dialog has to open without
        // waiting in a loop of its own.
        QTRY_VERIFY(findImportDialog());
        findImportDialog()->close();
    }

    void listsImported()
    {
        // This entry and the 1500 of the loop below make 1501 in two groups, the number that
        // refreshFarShorterAsks expects to find.
        QByteArray content = "#EXTM3U\n#EXTINF:-1 group-title=\"长\","
                             "一个非常非常长的频道名字用来试一试菜单会不会变得和屏幕一样宽的情况到底怎么样呢好吧就这样\n"
                             "http://h.example/long\n";
        for (int i = 1; i <= 1500; ++i)
            content += "#EXTINF:-1 group-title=\"大组\",Channel " + QByteArray::number(i) + "\nhttp://h.example/c" + QByteArray::number(i) + "\n";
        const QString path = m_home.filePath(QStringLiteral("big.m3u"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes out what QFile still buffers; the file object lives on to the end of the
        // slot, so the import could otherwise read a cut-off playlist.
        file.close();
        QByteArray groups = "#EXTM3U\n";
        // Numbers are padded to four digits, 7 giving G0007 and 1200 giving G1200. Each group has
        // a single entry, so it is the groups and not the entries that pass a thousand.
        for (int i = 1; i <= 1200; ++i)
            groups += "#EXTINF:-1 group-title=\"G" + QByteArray::number(i).rightJustified(4, '0') + "\",T\nhttp://h.example/g"
                      + QByteArray::number(i) + "\n";
        const QString manyGroups = m_home.filePath(QStringLiteral("groups.m3u"));
        QFile second(manyGroups);
        QVERIFY(second.open(QIODevice::WriteOnly));
        second.write(groups);
        second.close();
        const QString channels = m_home.filePath(QStringLiteral("channels.m3u"));
        QFile third(channels);
        QVERIFY(third.open(QIODevice::WriteOnly));
        // Three entries with the same title in the same group become one channel with three
        // sources, kept in the order written here: dead, live, third.
        third.write("#EXTM3U\n#EXTINF:-1 group-title=\"央视\",CCTV-1\nhttp://dead.example/cctv1.m3u8\n"
                    "#EXTINF:-1 group-title=\"央视\",CCTV-1\nhttp://live.example/cctv1.m3u8\n"
                    "#EXTINF:-1 group-title=\"央视\",CCTV-1\nhttp://third.example/cctv1.m3u8\n");
        third.close();
        for (const QString &list : {path, manyGroups, channels}) {
            // Empty until the callback has run. Each import is waited for before the next starts,
            // and report has to outlive the callback that writes to it by reference.
            std::optional<userlists::Report> report;
            m_kept->lists.importFrom(list, {}, [&report](userlists::Report done) { report = done; });
            QTRY_VERIFY_WITH_TIMEOUT(report.has_value(), 20000);
            QVERIFY(report->ok());
        }
    }

    void cleanupTestCase() { m_kept.reset(); }

    // Not run as a test although it stands among the private slots: QtTest calls only those that
    // return void and take no arguments. Null means no such dialog is open, which lets QTRY_VERIFY
    // poll it.
    static QDialog *findImportDialog()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            // topLevelWidgets() lists hidden windows too, so a dialog already closed but not yet
            // deleted has to be passed over.
            if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible()
                && widget->objectName() == QStringLiteral("importDialog"))
                return dialog;
        }
        return nullptr;
    }

    // The message boxes open now, by their text.
    static QList<QMessageBox *> boxes()
    {
        QList<QMessageBox *> open;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                open << box;
        }
        return open;
    }

    void longTitlesCutInTheMiddle()
    {
        userlists::ListsMenu lists(m_kept->lists, nullptr);
        const QList<QMenu *> listMenus = submenusOf(&lists);
        // Lists are named after their files and stand in order of name, not of import, where
        // groups came before channels. The slots below rely on the indexes: 0 is big, 1 is
        // channels, 2 is groups.
        QCOMPARE(titlesOf(listMenus), (QStringList{"big", "channels", "groups"}));
        const QList<QMenu *> groups = submenusOf(listMenus[0]);
        QCOMPARE(titlesOf(groups), (QStringList{"长", "大组"}));
        emit groups[0]->aboutToShow();
        QAction *entry = groups[0]->actions().value(0);
        QVERIFY(entry);
        const QString whole = QStringLiteral("一个非常非常长的频道名字用来试一试菜单会不会变得和屏幕一样宽的情况到底怎么样呢好吧就这样");
        // The title has 44 characters and is shown with 40: the first 19, the ellipsis and the
        // last 20. The five in the middle, 会不会变得, are left out.
        QCOMPARE(entry->text(), whole.left(19) + QStringLiteral("…") + whole.right(20));
        QCOMPARE(entry->toolTip(), whole);
        // QMenu shows no tool tips of its entries unless told to, so the right text on the action
        // would not be enough.
        QVERIFY(groups[0]->toolTipsVisible());
    }

    // "导出此列表…" in a list's menu; the list written as it is, or why not.
    void exported()
    {
        userlists::ListsMenu lists(m_kept->lists, nullptr);
        QMenu *big = submenusOf(&lists).value(0);
        QVERIFY(big);
        emit big->aboutToShow();
        QVERIFY(big->findChild<QAction *>(QStringLiteral("exportList")));

        const QString path = m_home.filePath(QStringLiteral("导出.m3u"));
        // Two layers: the outer one is empty until the callback has run, the inner one is empty
        // when the export succeeded and holds the problem when it did not.
        std::optional<std::optional<userlists::ListProblem>> told;
        m_kept->lists.exportTo(QStringLiteral("big"), QFile::encodeName(path),
                               [&told](std::optional<userlists::ListProblem> problem) { told = problem; });
        QTRY_VERIFY(told.has_value());
        QVERIFY(!*told);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QVERIFY(written.startsWith("#EXTM3U\n#EXTINF:-1 group-title=\"长\","));
        QVERIFY(written.contains("\n#EXTINF:-1 group-title=\"大组\",Channel 1500\nhttp://h.example/c1500\n"));

        // Without this the wait below would end at once on the answer of the first export.
        told.reset();
        // The folder 无此 is never made, so the file cannot be created and the export has to report
        // a problem.
        m_kept->lists.exportTo(QStringLiteral("big"), QFile::encodeName(m_home.filePath(QStringLiteral("无此/a.m3u"))),
                               [&told](std::optional<userlists::ListProblem> problem) { told = problem; });
        QTRY_VERIFY(told.has_value());
        QVERIFY(*told && (*told)->kind == userlists::ListProblem::Kind::NotWritten);
    }

    // A channel is chosen as an entry is, by a click or Return, and opens
    // the first source the last check did not find dead; each source is
    // its submenu's; either way the favourites keep the channel.
    void channelOfSources()
    {
        userlists::ListsMenu lists(m_kept->lists, nullptr);
        QMenu *group = submenusOf(submenusOf(&lists).value(1)).value(0);
        QVERIFY(group);
        QCOMPARE(group->title(), QStringLiteral("央视"));
        emit group->aboutToShow();
        QAction *channel = group->actions().value(0);
        QVERIFY(channel && channel->menu());
        QCOMPARE(channel->text(), QStringLiteral("CCTV-1"));
        QCOMPARE(titlesOf({channel->menu()}), QStringList{"CCTV-1"});
        emit channel->menu()->aboutToShow();
        QStringList sources;
        for (const QAction *source : channel->menu()->actions())
            sources << source->text();
        QCOMPARE(sources, (QStringList{"源一", "源二", "源三"}));

        // The action carries the entry's name in the directory as its object name, which ties the
        // menu item to the entry behind it.
        const catalog::Entry *entry = m_kept->directory.find(channel->objectName());
        QVERIFY(entry && entry->action == catalog::ActionKind::Sources);
        // With the first of three sources marked dead, choosing the channel has to open the
        // second, live.example.
        m_kept->directory.setLinkMarks({{entry->children.at(0).name, catalog::LinkMark::Dead}}, QDateTime::currentDateTimeUtc());
        QSignalSpy opened(&m_kept->directory, &catalog::Directory::entryOpened);

        const auto chooseChannel = [&](bool byKey) {
            // popup() returns at once, where exec() would wait for a choice. The menu must really
            // be on the screen, as the key and the click are delivered to it as events.
            group->popup(QPoint(10, 10));
            QVERIFY(QTest::qWaitForWindowExposed(group));
            if (byKey) {
                group->setActiveAction(channel);
                QTest::keyClick(group, Qt::Key_Return);
            } else {
                QTest::mouseClick(group, Qt::LeftButton, {}, group->actionGeometry(channel).center());
            }
            // A plain QMenu answers a click or Return on an entry with a submenu by opening the
            // submenu and staying open; closing shows that the channel itself was chosen.
            QTRY_VERIFY(!group->isVisible());
        };
        for (const bool byKey : {false, true}) {
            // Both records are emptied in each round, so the one target and the one signal
            // expected below belong to this choice alone.
            m_handler.clear();
            opened.clear();
            chooseChannel(byKey);
            QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{"http://live.example/cctv1.m3u8"});
            QVERIFY(m_handler.targetsTakenBy("browser").isEmpty());
            QTRY_COMPARE(opened.size(), 1);
            // The signal names the channel, not the source that was opened; the same holds for a
            // source chosen by hand further down.
            QCOMPARE(opened.front().front().toString(), entry->name);
        }

        // A source chosen in the submenu opens that one, the dead one too.
        m_handler.clear();
        opened.clear();
        channel->menu()->actions().value(0)->trigger();
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{"http://dead.example/cctv1.m3u8"});
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.front().front().toString(), entry->name);
        // The directory is shared with the slots that follow, which are not meant to meet the
        // marks set above.
        m_kept->directory.setLinkMarks({}, {});
    }

    // The menus made for a set of lists go when another set takes its place.
    void replacedMenusFreed()
    {
        userlists::ListsMenu lists(m_kept->lists, nullptr);
        QList<int> counts;
        // Each round opens every level so that all menus get made, counts them, then refreshes a
        // list to put a new set in place. Menus left over from the old set would make the count
        // grow from round to round.
        for (int cycle = 0; cycle < 4; ++cycle) {
            for (QMenu *list : submenusOf(&lists)) {
                for (QMenu *group : submenusOf(list))
                    emit group->aboutToShow();
            }
            // findChildren searches the whole tree below, so menus of groups are counted along
            // with those of lists.
            counts << int(lists.findChildren<QMenu *>().size());
            std::optional<std::vector<userlists::Report>> done;
            // The file has not changed since the import, so the new set has the same shape and the
            // counts can be compared for equality.
            m_kept->lists.refresh(QStringLiteral("channels"), [&done](std::vector<userlists::Report> reports) { done = reports; });
            QTRY_VERIFY_WITH_TIMEOUT(done.has_value(), 20000);
            QVERIFY(done->size() == 1 && done->front().ok());
        }
        QCOMPARE(counts, QList<int>(4, counts.front()));
    }

    void entriesAndGroupsInParts()
    {
        userlists::ListsMenu lists(m_kept->lists, nullptr);
        const QList<QMenu *> listMenus = submenusOf(&lists);
        // The second group of big, with 1500 entries: a first part of 1000 and a second of the
        // remaining 500.
        const QList<QMenu *> parts = submenusOf(submenusOf(listMenus[0])[1]);
        QCOMPARE(titlesOf(parts), (QStringList{"Channel 1 … Channel 1000", "Channel 1001 … Channel 1500"}));
        emit parts[1]->aboutToShow();
        QCOMPARE(parts[1]->actions().size(), 500);
        QCOMPARE(parts[1]->actions().front()->text(), QStringLiteral("Channel 1001"));

        // The same rule one level up: 1200 groups make one part of 1000 and one of 200, and the
        // menus inside a part are the groups themselves.
        const QList<QMenu *> groupParts = submenusOf(listMenus[2]);
        QCOMPARE(titlesOf(groupParts), (QStringList{"G0001 … G1000", "G1001 … G1200"}));
        QCOMPARE(submenusOf(groupParts[1]).size(), 200);
        // For a screen reader the ellipsis between the two titles gives way to the word 至.
        QCOMPARE(groupParts[1]->accessibleName(), QStringLiteral("G1001 至 G1200"));
    }

    // "更新此列表" on a list that came far shorter asks first: No keeps it,
    // Yes takes it. (Last: it changes "big".)
    void refreshFarShorterAsks()
    {
        QFile file(m_home.filePath(QStringLiteral("big.m3u")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#EXTM3U\n#EXTINF:-1,Only\nhttp://h.example/only\n");
        file.close();
        // Looks the list up afresh at each call, because a refresh puts another set in place. The
        // -1 for a missing list can match neither expected count.
        const auto entries = [this] {
            for (const auto &list : *m_kept->lists.lists()) {
                if (list->name == QLatin1String("big"))
                    return list->entryCount();
            }
            return qsizetype(-1);
        };
        // Overwriting the file changes nothing yet; the list keeps its 1501 entries until it is
        // refreshed.
        QCOMPARE(entries(), 1501);
        userlists::ListsMenu lists(m_kept->lists, nullptr);
        QMenu *big = submenusOf(&lists).value(0);
        QVERIFY(big);
        emit big->aboutToShow();
        QAction *refresh = big->findChild<QAction *>(QStringLiteral("refreshList"));
        QVERIFY(refresh);
        // No has to come first: it leaves the 1501 entries, so the second round meets the same
        // question. After Yes a single entry is left, and nothing would have become shorter.
        for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            // The question waits in a loop of its own: answered from there.
            QString asked;
            QString markName;
            bool defaultIsNo = false;
            QTimer answering;
            answering.setInterval(20);
            connect(&answering, &QTimer::timeout, this, [&asked, &markName, &defaultIsNo, &answering, answer] {
                // Until the question is up there is no modal widget, or one without the wanted
                // button; the timer then simply tries again 20 ms later.
                auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!question || !question->button(answer))
                    return;
                asked = question->text();
                // Its mark is named for a reader, and No is the default.
                const auto *mark = question->findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
                markName = mark ? QAccessible::queryAccessibleInterface(const_cast<QLabel *>(mark))->text(QAccessible::Name)
                                : QString();
                defaultIsNo = question->defaultButton() == question->button(QMessageBox::No);
                // Stopped before the click, so that no further tick can answer twice while the
                // click is being handled.
                answering.stop();
                question->button(answer)->click();
            });
            answering.start();
            refresh->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!asked.isEmpty(), 20000);
            QVERIFY2(asked.contains(QStringLiteral("只读到 1 个条目，原来有 1501 个")), qPrintable(asked));
            QCOMPARE(markName, QStringLiteral("问题"));
            QVERIFY(defaultIsNo);
            // The question closes with its button, so the box found now is the one that tells the
            // outcome.
            QTRY_VERIFY_WITH_TIMEOUT(!boxes().isEmpty(), 20000);
            const QString told = boxes().front()->text();
            QVERIFY2(told.contains(answer == QMessageBox::No ? QStringLiteral("没有更新") : QStringLiteral("已更新")), qPrintable(told));
            for (QMessageBox *box : boxes())
                box->close();
            // The next round takes the first visible box as its own, so none of this round's may
            // remain.
            QTRY_VERIFY(boxes().isEmpty());
            QCOMPARE(entries(), answer == QMessageBox::No ? 1501 : 1);
        }
    }
};

QTEST_MAIN(TestListsMenu)
#include "tst_listsmenu.moc"

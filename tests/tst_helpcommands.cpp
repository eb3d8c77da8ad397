#include "app/frmmain.h"
#include "buildsettings.h"
#include "help/helpcommands.h"
#include "widgets/skinbutton.h"
#include "tests/support/mainwindow.h"
#include "tests/support/xdghandler.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The help menu, chosen entry by entry from the running main window.
class TestHelpCommands : public QObject {
    Q_OBJECT

private:
    XdgHandler m_handler;
    std::unique_ptr<support::MainWindow> m_window;

    struct BoxSeen {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::Information;
        QList<QAbstractButton *> buttons;
        bool modal = false;
    };

    // Pops up "帮助", walks to the entry and chooses it. A message box that
    // opens is read and closed with its OK button. Under load the window
    // manager can report a focus change late, just as the menu opens, and Qt
    // closes pop-ups when the active window changes: a menu that closes as
    // it opens is clicked open again, as a user would.
    BoxSeen choose(const QStringList &path)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            bool opened = false;
            const BoxSeen seen = chooseOnce(path, opened);
            if (opened)
                return seen;
            qWarning("The help menu closed as it opened; clicking again.");
        }
        return {};
    }

    BoxSeen chooseOnce(const QStringList &path, bool &opened)
    {
        BoxSeen seen;
        bool ran = false;
        QTimer::singleShot(0, this, [&] {
            ran = true;
            // This runs in the menu's own loop, once the menu is up (its
            // carrier's menus already built): a menu not there now is gone.
            if (!QTest::qWaitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
                                 2000))
                return;
            opened = true;
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            for (int i = 0; i < path.size(); ++i) {
                QAction *action = nullptr;
                for (QAction *candidate : menu->actions())
                    if (candidate->isVisible() && candidate->text() == path[i])
                        action = candidate;
                QVERIFY2(action, qPrintable(path[i]));
                menu->setActiveAction(action);
                if (i + 1 == path.size()) {
                    // A box opened by the entry is read from inside its own loop.
                    QTimer::singleShot(0, this, [&] {
                        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), 2000);
                        QTest::qWait(100);
                        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                        if (!box)
                            return;
                        seen = {box->windowTitle(), box->text(), box->icon(), box->buttons(), box->isModal()};
                        box->button(QMessageBox::Ok)->click();
                    });
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
                QTest::keyClick(menu, Qt::Key_Right);
                QTRY_VERIFY(QApplication::activePopupWidget() == action->menu());
                menu = action->menu();
            }
        });
        QTest::mouseClick(m_window->findChild<widgets::SkinButton *>(QStringLiteral("SmartNetXpButton8")),
                          Qt::LeftButton);
        // A menu gone at once leaves its look-out to the next event loop.
        [[maybe_unused]] const bool waited = QTest::qWaitFor([&ran] { return ran; }, 25000);
        return seen;
    }

    static QString counter(const char *id, const QString &fileHost, const char *port, const char *path)
    {
        return QStringLiteral("http://%1/softdown.php?id=%2&url=http://%3:%4%5")
            .arg(QStringLiteral(KESMIRA_DOWNLOAD_COUNTER_HOST), QLatin1String(id), fileHost, QLatin1String(port),
                 QLatin1String(path));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_handler.isValid());
        m_window = support::showMainWindow();
        QVERIFY(m_window);
    }
    void cleanupTestCase() { support::closeMainWindow(m_window); }
    void init() { m_handler.clear(); }

    void links_data()
    {
        const QString hostA = QStringLiteral(KESMIRA_DOWNLOAD_FILE_HOST_A);
        const QString hostB = QStringLiteral(KESMIRA_DOWNLOAD_FILE_HOST_B);
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("target");
        QTest::newRow("RealOne") << QStringList{"*必备软件*", "·RealOne 2.0 简体中文版"}
            << QStringLiteral("http://" KESMIRA_REALONE_HOST "/soft/RealOnePlayer.exe");
        QTest::newRow("Media Player") << QStringList{"*必备软件*", "·Microsoft Media Player9 简体版"}
            << counter("6856", hostA, "8080", "/down/mpsetup_9x.exe");
        QTest::newRow("DivX opens the Media Player link") << QStringList{"*必备软件*", "·DivX Video 5.1最新版"}
            << counter("6856", hostA, "8080", "/down/mpsetup_9x.exe");
        QTest::newRow("影像传送带") << QStringList{"电影下载软件", "影像传送带V1.82"}
            << counter("9541", hostB, "8081", "/down/NVTESetup.EXE");
        QTest::newRow("贪婪") << QStringList{"电影下载软件", "贪婪(BT)V2.6 汉化版"}
            << counter("14052", hostB, "8081", "/down/greedBT_v2.6.3_gb2312.exe");
        QTest::newRow("Streambox") << QStringList{"电影下载软件", "Streambox VCR V1.0 汉化版"}
            << counter("5955", hostB, "8081", "/down/svcr10b31c.exe");
        QTest::newRow("问题报告") << QStringList{"访问主页", "问题报告"}
            << QStringLiteral("mailto:" KESMIRA_REPORT_ADDRESS);
        QTest::newRow("反馈作者") << QStringList{"访问主页", "反馈作者"}
            << QStringLiteral("mailto:" KESMIRA_CONTACT_ADDRESS);
    }

    // Each link hands its complete address to the registered handler, the
    // download site's query unencoded, the mail address with nothing after it.
    void links()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, target);
        const BoxSeen box = choose(path);
        QVERIFY(box.title.isEmpty());
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{target.toUtf8()});
    }

    void homepageDoesNothing()
    {
        const BoxSeen box = choose({QStringLiteral("访问主页"), QStringLiteral("官方主页")});
        QVERIFY(box.title.isEmpty());
        QTest::qWait(1000);
        QCOMPARE(m_handler.targets(), QList<QByteArray>());
    }

    void boxes_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString contact = QStringLiteral(KESMIRA_CONTACT_ADDRESS);
        QTest::newRow("关于") << QStringList{"关于"} << "KesmiraV" KESMIRA_VERSION
            << QStringLiteral("      KesmiraV" KESMIRA_VERSION "      \r\n\r\n       作者：Kesmira       \r\n     ") + contact
                   + QStringLiteral("     ");
        QTest::newRow("软件声明") << QStringList{"软件声明"} << "KesmiraV" KESMIRA_VERSION
            << QStringLiteral("                    严正声明          \r\n\r\n"
                              "本软件所包含的所有电影均来源自互联网，仅供个人观\r\n"
                              "看；不得有意传播，如果您比较喜欢，请购买正版电影！\r\n"
                              "同样，如果我们侵犯了您的权益，可以与我们联系，我\r\n"
                              "们联系方式是：") + contact;
        QTest::newRow("电影播放优化") << QStringList{"辅助工具", "电影播放优化"} << "Kesmira"
            << QStringLiteral("此功能开发中，预计在下个版本中使用！");
    }

    // The texts byte for byte as the commands hold them, and the live box:
    // modal, its title, no icon, only OK, the lines broken exactly there.
    void boxes()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, title);
        QFETCH(QString, text);

        const char *entry = path.last() == QStringLiteral("关于") ? "about"
                            : path.last() == QStringLiteral("软件声明") ? "softshengming" : "moviegongneng";
        const auto &commands = help::commands();
        const auto command = std::find_if(commands.begin(), commands.end(),
                                          [&](const help::Command &c) { return qstrcmp(c.entry, entry) == 0; });
        QVERIFY(command != commands.end());
        QCOMPARE(command->boxText.toUtf8(), text.toUtf8());
        QVERIFY(command->target.isEmpty());

        const BoxSeen box = choose(path);
        QCOMPARE(box.title, title);
        QVERIFY(box.modal);
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons.size(), 1);
        QCOMPARE(box.text.split(QLatin1Char('\n')), text.split(QStringLiteral("\r\n")));
        QCOMPARE(m_handler.targets(), QList<QByteArray>());
    }
};

QTEST_MAIN(TestHelpCommands)
#include "tst_helpcommands.moc"

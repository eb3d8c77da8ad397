#include "app/frmmain.h"
#include "platform/fonts.h"
#include "platform/internettransfer.h"
#include "platform/programfolder.h"
#include "platform/smartnetxpbutton.h"
#include "update/form2.h"
#include "update/updatefiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The update dialog against a real HTTP server on loopback.
class TestUpdateCheck : public QObject {
    Q_OBJECT

private:
    struct Box {
        QString title, text;
        bool command2EnabledMeanwhile = false;
    };

    QProcess m_server;
    QTemporaryDir m_serverDir;
    QString m_planPath;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<FrmMain> m_main;
    QList<Box> m_boxes;
    QTimer m_boxWatcher;

    QByteArray reference() const { return read(QStringLiteral("BkUpdate01.txt")); }

    QByteArray read(const QString &name) const
    {
        QFile file(m_folder->filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_folder->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    void plan(const QJsonObject &answer)
    {
        QFile file(m_planPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(answer).toJson());
    }

    static QJsonObject answer(const QByteArray &body, int status = 200)
    {
        return {{"status", status}, {"body_hex", QString::fromLatin1(body.toHex())}};
    }

    Form2 *dialog() const { return Form2::loaded(); }
    template <typename T> T *control(const char *name) const
    {
        return dialog()->findChild<T *>(QLatin1String(name));
    }

    Form2 *openDialog()
    {
        m_main->findChild<platform::SmartNetXpButton *>(QStringLiteral("SmartNetXpButton6"))->click();
        return Form2::loaded();
    }

    void closeDialog()
    {
        if (dialog()) {
            control<QPushButton>("Command3")->click();
            QTRY_VERIFY(!Form2::loaded());
        }
    }

    // Runs one check; message boxes met on the way are read and closed.
    void check()
    {
        m_boxes.clear();
        control<QPushButton>("Command1")->click();
    }

    QString text1() const { return control<QPlainTextEdit>("Text1")->toPlainText(); }

private slots:
    void initTestCase()
    {
        m_planPath = m_serverDir.filePath(QStringLiteral("plan.json"));
        plan(answer("hello"));
        m_server.start(QStringLiteral("python3"),
                       {QStringLiteral(KESMIRA_SOURCE_DIR "/tests/support/updateserver.py"), m_planPath});
        QVERIFY(m_server.waitForStarted());
        QVERIFY(m_server.waitForReadyRead(10000));
        const int port = m_server.readLine().trimmed().toInt();
        QVERIFY(port > 0);
        Form2::setUpdateHostForTesting(QStringLiteral("127.0.0.1:%1").arg(port));

        m_boxWatcher.setInterval(20);
        connect(&m_boxWatcher, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            auto *command2 = dialog() ? control<QPushButton>("Command2") : nullptr;
            m_boxes.append({box->windowTitle(), box->text(), command2 && command2->isEnabled()});
            box->button(QMessageBox::Ok)->click();
        });
        m_boxWatcher.start();

        platform::installFontSubstitutes();
        m_main = std::make_unique<FrmMain>();
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanupTestCase()
    {
        closeDialog();
        m_main.reset();
        m_server.closeWriteChannel();
        if (!m_server.waitForFinished(3000))
            m_server.kill();
        platform::setProgramFolderForTesting({});
    }

    // A fresh program folder with the shipped update files, and a fresh dialog.
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        for (const char *name : {"Update01.txt", "BkUpdate01.txt"})
            QVERIFY(QFile::copy(QStringLiteral(KESMIRA_SOURCE_DIR "/assets/program-folder/") + QLatin1String(name),
                                m_folder->filePath(QLatin1String(name))));
        platform::setProgramFolderForTesting(m_folder->path());
        QVERIFY(openDialog());
        QVERIFY(QTest::qWaitForWindowExposed(dialog()));
    }

    void cleanup() { closeDialog(); }

    void addBackSlash_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "/";
        QTest::newRow("root") << "/" << "/";
        QTest::newRow("folder") << "/opt/kesmira" << "/opt/kesmira/";
        QTest::newRow("folder with separator") << "/opt/kesmira/" << "/opt/kesmira/";
    }
    void addBackSlash()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(update::AddBackSlash(path), expected);
    }

    // Opening loads the dialog as designed and shuts the main window out.
    void openingState()
    {
        QVERIFY(!m_main->isEnabled());
        QCOMPARE(dialog()->size(), QSize(283, 235));
        QCOMPARE(dialog()->windowTitle(), QStringLiteral("Kesmira - 在线更新"));
        QVERIFY(dialog()->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!dialog()->parentWidget());
        QVERIFY(control<QPushButton>("Command1")->isEnabled());
        QVERIFY(!control<QPushButton>("Command2")->isEnabled());
        QVERIFY(control<QPushButton>("Command3")->isEnabled());
        QVERIFY(text1().isEmpty());
        QVERIFY(control<QPlainTextEdit>("Text1")->isReadOnly());
        QVERIFY(control<QLabel>("Label2")->isHidden());
        // The stretched title picture covers the glyphs: a press there drags.
        QCOMPARE(dialog()->childAt(QPoint(283 - 22 + 6, 14))->objectName(), QStringLiteral("imgTitleMain"));
    }

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        const auto row = [](const char *name, QRect rect) { QTest::newRow(name) << QString::fromLatin1(name) << rect; };
        row("Image2", {24, 40, 32, 32});
        row("Label1", {72, 38, 177, 41});
        row("Text1", {24, 80, 233, 97});
        row("Command1", {16, 192, 73, 25});
        row("Command2", {96, 192, 73, 25});
        row("Command3", {176, 192, 73, 25});
        row("Label2", {56, 200, 185, 25});
        // The frame, laid out around 283 x 235.
        row("lblTitle", {16, 7, 182, 16});
        row("imgTitleMain", {19, 0, 264, 30});
        row("imgTitleRight", {264, 0, 19, 30});
        row("imgWindowRight", {264, 30, 19, 197});
        row("imgWindowBottom", {19, 205, 245, 30});
        row("imgTitleClose", {261, 8, 13, 13});
    }

    // Every control where the dialog's layout puts it.
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QWidget *widget = dialog()->findChild<QWidget *>(name);
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(widget->geometry(), geometry);
    }

    // The hint fits its box on three lines; the text box scrolls instead of
    // growing; Tab runs through the text box and the three buttons.
    void hintTextAndTabOrder()
    {
        // Drawn in a box taller than its own, the hint puts no ink below
        // the box's lower edge: nothing of it is cut off.
        auto *hint = control<QLabel>("Label1");
        QVERIFY(hint->wordWrap());
        QLabel tall;
        tall.setFont(hint->font());
        tall.setStyleSheet(hint->styleSheet());
        tall.setWordWrap(true);
        tall.setAlignment(hint->alignment());
        tall.setText(hint->text());
        tall.resize(hint->width(), hint->height() + 30);
        const QImage image = tall.grab().toImage();
        const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
        int lowestInk = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background)
                    lowestInk = y;
        QVERIFY2(lowestInk >= 0 && lowestInk < hint->height(), qPrintable(QString::number(lowestInk)));
        QVERIFY(hint->heightForWidth(hint->width()) > 2 * hint->fontMetrics().height());

        auto *text = control<QPlainTextEdit>("Text1");
        QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        plan(answer(QByteArray("line\r\n").repeated(40)));
        check();
        QCOMPARE(text->size(), QSize(233, 97));
        QVERIFY(text->verticalScrollBar()->maximum() > 0);

        QStringList order;
        QWidget *widget = text;
        for (int i = 0; i < 4; ++i) {
            order << widget->objectName();
            widget = widget->nextInFocusChain();
            while (widget->focusPolicy() == Qt::NoFocus)
                widget = widget->nextInFocusChain();
        }
        QCOMPARE(order, QStringList({"Text1", "Command1", "Command2", "Command3"}));
    }

    // The main window takes no input while the dialog is loaded, and takes it
    // again after "退出"; the next opening starts afresh.
    void mainWindowLockedUntilExit()
    {
        plan(answer(reference() + "more"));
        check();
        QVERIFY(control<QPushButton>("Command2")->isEnabled());
        QVERIFY(!text1().isEmpty());

        QTest::mouseClick(m_main->findChild<QWidget *>(QStringLiteral("SmartNetXpButton3")), Qt::LeftButton);
        QTest::qWait(200);
        QVERIFY(!QApplication::activePopupWidget());

        control<QPushButton>("Command3")->click();
        QTRY_VERIFY(!Form2::loaded());
        QVERIFY(m_main->isEnabled());

        QVERIFY(openDialog());
        QVERIFY(!control<QPushButton>("Command2")->isEnabled());
        QVERIFY(text1().isEmpty());
        QVERIFY(!m_main->isEnabled());
    }

    void sizes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("newer");
        QTest::newRow("longer") << QByteArray("V2.48\r\n").repeated(40) << true;
        QTest::newRow("shorter") << QByteArray("V2.48\r\n") << true;
        QTest::newRow("equal size, other content") << QByteArray() << false;  // made from the reference below
    }

    // The answer is the size comparison; the file holds exactly the fetch.
    void sizes()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, newer);
        if (body.isEmpty())
            body = QByteArray(reference().size(), 'x');
        plan(answer(body));
        const QByteArray referenceBefore = reference();
        check();

        QCOMPARE(read(QStringLiteral("Update01.txt")), body);
        QCOMPARE(reference(), referenceBefore);
        QVERIFY(control<QPushButton>("Command1")->isEnabled());
        if (newer) {
            QCOMPARE(m_boxes.size(), 1);
            QCOMPARE(m_boxes[0].title, QStringLiteral("检查更新"));
            QCOMPARE(m_boxes[0].text, QStringLiteral("检查到最新版本！"));
            // Command2 comes on only after the box is closed.
            QVERIFY(!m_boxes[0].command2EnabledMeanwhile);
            QVERIFY(control<QPushButton>("Command2")->isEnabled());
            QCOMPARE(text1(), QString::fromLatin1(body).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                                  .join(QLatin1Char('\n')) + QLatin1Char('\n'));
        } else {
            QCOMPARE(m_boxes.size(), 0);
            QCOMPARE(text1(), QStringLiteral("已经是最新版本，无法更新！"));
            QVERIFY(!control<QPushButton>("Command2")->isEnabled());
        }
    }

    // Every check against a longer server file reports it again.
    void twoChecksInARow()
    {
        plan(answer(reference() + "extra line\r\n"));
        check();
        check();
        QCOMPARE(m_boxes.size(), 1);  // the second check's box
        QCOMPARE(m_boxes[0].text, QStringLiteral("检查到最新版本！"));
        QCOMPARE(read(QStringLiteral("Update01.txt")), reference() + "extra line\r\n");
    }

    // Lines end at CR or CR LF; the bytes are GBK whatever the locale.
    void gbkLines()
    {
        const QByteArray body = QByteArray::fromHex("b5dad2bbd0d0") + "\r" + QByteArray::fromHex("b5dab6fed0d0")
                                + "\r\n" + QByteArray::fromHex("b5dac8fdd0d0");
        plan(answer(body));
        check();
        QCOMPARE(text1(), QStringLiteral("第一行\n第二行\n第三行\n"));
    }

    // An update file above 250 bytes goes back to the reference copy before
    // the fetched bytes land; one of 250 bytes is left as it is.
    void resetThreshold_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("reset");
        QTest::newRow("250 bytes") << 250 << false;
        QTest::newRow("251 bytes") << 251 << true;
    }
    void resetThreshold()
    {
        QFETCH(int, size);
        QFETCH(bool, reset);
        const QByteArray old(size, 'o');
        write(QStringLiteral("Update01.txt"), old);
        QVERIFY(update::resetUpdateFile(m_folder->path()));
        QCOMPARE(read(QStringLiteral("Update01.txt")), reset ? reference() : old);

        // Through the dialog the fetch replaces it whole either way.
        write(QStringLiteral("Update01.txt"), old);
        plan(answer("short\r\n"));
        check();
        QCOMPARE(read(QStringLiteral("Update01.txt")), QByteArray("short\r\n"));
    }

    void missingUpdateFileCountsAsEmpty()
    {
        QVERIFY(QFile::remove(m_folder->filePath(QStringLiteral("Update01.txt"))));
        plan(answer(reference()));
        check();
        QCOMPARE(read(QStringLiteral("Update01.txt")), reference());
        QCOMPARE(text1(), QStringLiteral("已经是最新版本，无法更新！"));
        QCOMPARE(m_boxes.size(), 0);
    }

    void failures_data()
    {
        QTest::addColumn<QJsonObject>("serverAnswer");
        QTest::addColumn<QString>("host");  // empty: the test server
        QTest::addColumn<QString>("message");
        QTest::newRow("not found") << answer("<html>404 Not Found</html>", 404) << QString()
                                   << QStringLiteral("更新服务器返回错误（HTTP 404），未能取得更新文件。");
        QTest::newRow("server error") << answer("oops", 500) << QString()
                                      << QStringLiteral("更新服务器返回错误（HTTP 500），未能取得更新文件。");
        QJsonObject cut = answer("only part of it");
        cut["content_length"] = 4000;
        cut["close_early"] = true;
        QTest::newRow("cut short") << cut << QString() << QStringLiteral("更新文件没有下载完整，请稍后再试。");
        QJsonObject huge = answer(QByteArray(1024 * 1024 + 1, 'x'));
        QTest::newRow("too large") << huge << QString() << QStringLiteral("服务器返回的更新文件过大，已放弃下载。");
        QJsonObject hugeChunked = huge;
        hugeChunked["chunked"] = true;
        QTest::newRow("too large, no length") << hugeChunked << QString()
                                              << QStringLiteral("服务器返回的更新文件过大，已放弃下载。");
        QJsonObject slow = answer("late");
        slow["delay"] = 5;
        QTest::newRow("time-out") << slow << QString() << QStringLiteral("连接更新服务器超时，请稍后再试。");
        QTest::newRow("refused") << answer("") << QStringLiteral("refused")
                                 << QStringLiteral("更新服务器拒绝连接，请稍后再试。");
        QTest::newRow("unknown host") << answer("") << QStringLiteral("update.kesmira.invalid")
                                      << QStringLiteral("找不到更新服务器，请检查网络连接后再试。");
    }

    // A failed fetch leaves Update01.txt byte for byte as it was, says what
    // went wrong, claims nothing and lets the user try again.
    void failures()
    {
        QFETCH(QJsonObject, serverAnswer);
        QFETCH(QString, host);
        QFETCH(QString, message);

        write(QStringLiteral("Update01.txt"), QByteArray(300, 'k'));  // above the reset threshold
        const QByteArray before = read(QStringLiteral("Update01.txt"));
        plan(serverAnswer);
        const QString testServer = Form2::updateUrl().section(QLatin1Char('/'), 2, 2);
        if (host == QLatin1String("refused")) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            host = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
        }
        if (!host.isEmpty())
            Form2::setUpdateHostForTesting(host);
        auto restore = qScopeGuard([&] { Form2::setUpdateHostForTesting(testServer); });
        dialog()->transfer()->setDeadlineMs(2000);

        check();
        QCOMPARE(read(QStringLiteral("Update01.txt")), before);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("检查更新"));
        QCOMPARE(m_boxes[0].text, message);
        QVERIFY(control<QPushButton>("Command1")->isEnabled());
        QVERIFY(!control<QPushButton>("Command2")->isEnabled());
        QVERIFY(text1().isEmpty());
    }

    // Without the reference copy, or where the update file cannot be
    // written, the check says so and claims no new version.
    void folderFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("reference missing") << "reference missing"
            << QStringLiteral("程序文件夹中缺少参考文件 BkUpdate01.txt，无法检查更新。");
        QTest::newRow("update file not writable") << "not writable"
            << QStringLiteral("无法写入程序文件夹中的 Update01.txt（文件夹不可写？），无法检查更新。");
    }
    void folderFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        if (fault == QLatin1String("reference missing")) {
            QVERIFY(QFile::remove(m_folder->filePath(QStringLiteral("BkUpdate01.txt"))));
        } else {
            // Even root cannot put a file where a folder with content stands.
            QVERIFY(QFile::remove(m_folder->filePath(QStringLiteral("Update01.txt"))));
            QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("Update01.txt/keep")));
        }
        plan(answer(QByteArray("a much longer update file than the reference\r\n").repeated(5)));
        check();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("检查更新"));
        QCOMPARE(m_boxes[0].text, message);
        QVERIFY(!control<QPushButton>("Command2")->isEnabled());
        QVERIFY(control<QPushButton>("Command1")->isEnabled());
    }
};

QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"

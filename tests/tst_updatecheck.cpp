#include "tests/support/mainwindow.h"
#include "app/frmmain.h"
#include "widgets/fonts.h"
#include "net/internettransfer.h"
#include "widgets/messagebox.h"
#include "platform/programfolder.h"
#include "widgets/skinbutton.h"
#include "update/updatedialog.h"
#include "update/updatefiles.h"
#include "tests/support/x11.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLibraryInfo>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || (defined(__has_feature) && __has_feature(address_sanitizer))
// AddressSanitizer holds freed memory back (256 MiB by default), which would
// count as our peak; a small hold keeps the memory bound meaningful.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=8";
}
#endif

namespace {

// The style of a desktop that puts stock pictures on dialog buttons.
class ButtonIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The peak resident memory of this process so far, in KiB.
qint64 peakMemoryKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Writes beyond this many bytes fail, as on a full disk. Only the soft
// limit moves, so it can be lifted again without privileges.
void limitFileSize(rlim_t bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = std::min(bytes, limit.rlim_max);
    setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace

// The update dialog against a real HTTP server on loopback.
class TestUpdateCheck : public QObject {
    Q_OBJECT

private:
    struct Box {
        QString title, text;
        bool command2EnabledMeanwhile = false;
        QString buttonText;
        bool buttonHasIcon = false;
    };

    QProcess m_server;
    QTemporaryDir m_serverDir;
    QString m_planPath;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<support::MainWindow> m_main;
    QList<Box> m_boxes;
    QTimer m_boxWatcher;
    // Boxes are read but left open, for a test that closes under them.
    bool m_leaveBoxesOpen = false;
    qint64 m_startPeakKiB = 0;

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

    UpdateDialog *dialog() const { return UpdateDialog::loaded(); }
    template <typename T> T *control(const char *name) const
    {
        return dialog()->findChild<T *>(QLatin1String(name));
    }

    UpdateDialog *openDialog()
    {
        m_main->findChild<widgets::SkinButton *>(QStringLiteral("SmartNetXpButton6"))->click();
        return UpdateDialog::loaded();
    }

    void closeDialog()
    {
        if (dialog()) {
            control<QPushButton>("Command3")->click();
            QTRY_VERIFY(!UpdateDialog::loaded());
        }
    }

    // Runs one check to its end; message boxes met on the way are read and
    // closed.
    void check()
    {
        m_boxes.clear();
        control<QPushButton>("Command1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog() && control<QPushButton>("Command1")->isEnabled(), 30000);
    }

    // The main window as drawn, without the two animated banners.
    QImage mainWindowPicture() const
    {
        QImage picture = m_main->grab().toImage();
        QPainter painter(&picture);
        for (const char *banner : {"Gif89a1", "Gif89a2"})
            painter.fillRect(m_main->findChild<QWidget *>(QLatin1String(banner))->geometry(), Qt::magenta);
        return picture;
    }

    static bool windowManagerRunning()
    {
        return x11::run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
            .contains("window id");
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
        UpdateDialog::setUpdateHostForTesting(QStringLiteral("127.0.0.1:%1").arg(port));

        m_boxWatcher.setInterval(20);
        connect(&m_boxWatcher, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            if (!m_boxes.isEmpty() && m_leaveBoxesOpen)
                return;
            auto *command2 = dialog() ? control<QPushButton>("Command2") : nullptr;
            QAbstractButton *ok = box->button(QMessageBox::Ok);
            m_boxes.append({box->windowTitle(), box->text(), command2 && command2->isEnabled(), ok->text(),
                            !ok->icon().isNull()});
            if (!m_leaveBoxesOpen)
                ok->click();
        });
        m_boxWatcher.start();

        // As the program starts; on a style that would put icons on buttons.
        widgets::installFontSubstitutes();
        widgets::installQtTranslations();
        QApplication::setStyle(new ButtonIconStyle(QStyleFactory::create(QApplication::style()->name())));
        // Tests close every window on the way, as a logout does.
        QApplication::setQuitOnLastWindowClosed(false);
        // A write beyond the file size limit fails instead of ending us.
        std::signal(SIGXFSZ, SIG_IGN);
        m_main = std::make_unique<support::MainWindow>();
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        m_startPeakKiB = peakMemoryKiB();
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

    // Opening loads the dialog as designed: a dialog of the main window,
    // modal to it alone.
    void openingState()
    {
        QCOMPARE(dialog()->size(), QSize(283, 235));
        QCOMPARE(dialog()->windowTitle(), QStringLiteral("Kesmira - 在线更新"));
        QVERIFY(dialog()->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(dialog()->parentWidget(), m_main.get());
        QVERIFY(dialog()->isWindow());
        QCOMPARE(dialog()->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog()->windowHandle()->transientParent(), m_main->windowHandle());
        QVERIFY(control<QPushButton>("Command1")->isEnabled());
        QVERIFY(!control<QPushButton>("Command2")->isEnabled());
        QVERIFY(control<QPushButton>("Command3")->isEnabled());
        QVERIFY(text1().isEmpty());
        QVERIFY(control<QPlainTextEdit>("Text1")->isReadOnly());
        QVERIFY(control<QLabel>("Label2")->isHidden());
        // Opened to check: the keys start at 检查更新; 开始升级 says it does
        // no upgrade itself.
        QCOMPARE(dialog()->focusWidget(), control<QPushButton>("Command1"));
        QVERIFY(!control<QPushButton>("Command2")->accessibleDescription().isEmpty());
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

    // Every picture of the dialog shows: the frame routine is the one that
    // gives them their pixels.
    void picturesShown()
    {
        for (const char *name : {"Image2", "imgTitleLeft", "imgTitleMain", "imgTitleRight", "imgWindowLeft",
                                 "imgWindowRight", "imgWindowBottomLeft", "imgWindowBottom", "imgWindowBottomRight",
                                 "imgTitleHelp", "imgTitleMinimize", "imgTitleClose"}) {
            auto *picture = control<QLabel>(name);
            QVERIFY2(!picture->pixmap().isNull(), name);
        }
        QCOMPARE(control<QLabel>("Image2")->pixmap().deviceIndependentSize(), QSizeF(32, 32));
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

        // A click as the window system delivers it, on a category button;
        // a menu that opens is seen and closed.
        auto *category = m_main->findChild<QWidget *>(QStringLiteral("SmartNetXpButton3"));
        const QPoint onCategory = category->mapTo(m_main.get(), category->rect().center());
        const auto clickCategory = [&] {
            bool menuOpened = false;
            QTimer::singleShot(300, this, [&] {
                if (QWidget *menu = QApplication::activePopupWidget()) {
                    menuOpened = true;
                    menu->close();
                }
            });
            QTest::mouseClick(m_main->windowHandle(), Qt::LeftButton, {}, onCategory);
            QTest::qWait(500);
            return menuOpened;
        };
        QVERIFY(!clickCategory());

        control<QPushButton>("Command3")->click();
        QTRY_VERIFY(!UpdateDialog::loaded());
        QVERIFY(clickCategory());

        QVERIFY(openDialog());
        QVERIFY(!control<QPushButton>("Command2")->isEnabled());
        QVERIFY(text1().isEmpty());
    }

    // While the dialog is open the main window looks exactly as before, and
    // the window system keeps the dialog above it, whatever is clicked.
    void mainWindowKeepsItsLookBelowTheDialog()
    {
        closeDialog();
        QTest::qWait(100);
        const QImage before = mainWindowPicture();
        QVERIFY(openDialog());
        QVERIFY(QTest::qWaitForWindowExposed(dialog()));
        QTest::qWait(100);
        QCOMPARE(mainWindowPicture(), before);

        const QByteArray transientFor = x11::property(dialog()->winId(), QStringLiteral("WM_TRANSIENT_FOR"));
        QVERIFY2(transientFor.endsWith(QByteArray("0x") + QByteArray::number(quint64(m_main->winId()), 16)),
                 transientFor.constData());
        QVERIFY(x11::property(dialog()->winId(), QStringLiteral("_NET_WM_STATE")).contains("_NET_WM_STATE_MODAL"));

        // A real click on the part of the main window the dialog leaves free.
        const QPoint free = m_main->mapToGlobal(QPoint(60, 200));
        QVERIFY(!dialog()->frameGeometry().contains(free));
        x11::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(free.x()),
                                             QString::number(free.y()), QStringLiteral("click"), QStringLiteral("1")});
        QTest::qWait(300);
        if (windowManagerRunning()) {
            const QByteArray stacking = x11::run(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
            const QByteArray mainId = "0x" + QByteArray::number(quint64(m_main->winId()), 16);
            const QByteArray dialogId = "0x" + QByteArray::number(quint64(dialog()->winId()), 16);
            QVERIFY2(stacking.indexOf(mainId) >= 0 && stacking.indexOf(mainId) < stacking.indexOf(dialogId),
                     stacking.constData());
        }
        QVERIFY(dialog()->isVisible());
        QCOMPARE(mainWindowPicture(), before);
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
        // Return checks again: the focus is back on 检查更新.
        QCOMPARE(dialog()->focusWidget(), control<QPushButton>("Command1"));
        check();
        QCOMPARE(dialog()->focusWidget(), control<QPushButton>("Command1"));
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

    // Whatever the size of the update file before, the fetched bytes
    // replace it whole.
    void replacedWhole_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("250 bytes") << 250;
        QTest::newRow("251 bytes") << 251;
        QTest::newRow("longer than the fetch") << 4000;
    }
    void replacedWhole()
    {
        QFETCH(int, size);
        write(QStringLiteral("Update01.txt"), QByteArray(size, 'o'));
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
        QTest::addColumn<int>("fileSizeLimit");  // 0: none
        QTest::addColumn<QString>("message");
        const auto row = [](const char *name, const QJsonObject &serverAnswer, const QString &message) {
            QTest::newRow(name) << serverAnswer << QString() << 0 << message;
        };
        const auto with = [](QJsonObject serverAnswer, const char *key, const QJsonValue &value) {
            serverAnswer[QLatin1String(key)] = value;
            return serverAnswer;
        };
        const QString tooLarge = QStringLiteral("服务器返回的更新文件过大，已放弃下载。");
        const QString nothing = QStringLiteral("更新服务器没有返回任何内容，未能取得更新文件。");
        const QString webPage = QStringLiteral("收到的是一个网页而不是更新文件（上网可能需要先登录），未能取得更新文件。");

        row("not found", answer("<html>404 Not Found</html>", 404),
            QStringLiteral("更新服务器返回错误（HTTP 404），未能取得更新文件。"));
        row("server error", answer("oops", 500), QStringLiteral("更新服务器返回错误（HTTP 500），未能取得更新文件。"));
        row("partial content", answer("V2.48\r\n", 206),
            QStringLiteral("更新服务器返回错误（HTTP 206），未能取得更新文件。"));
        row("cut short", with(with(answer("only part of it"), "content_length", 4000), "close_early", true),
            QStringLiteral("更新文件没有下载完整，请稍后再试。"));
        row("too large", answer(QByteArray(1024 * 1024 + 1, 'x')), tooLarge);
        row("too large, no length", with(answer(QByteArray(1024 * 1024 + 1, 'x')), "chunked", true), tooLarge);
        row("endless, fast", with(answer(QByteArray(64 * 1024, 'x')), "endless", true), tooLarge);
        row("endless, a byte at a time", with(answer("x"), "trickle", true),
            QStringLiteral("连接更新服务器超时，请稍后再试。"));
        row("time-out", with(answer("late"), "delay", 5), QStringLiteral("连接更新服务器超时，请稍后再试。"));
        row("empty", answer(""), nothing);
        row("no content", answer("", 204), nothing);
        row("web page by type", with(answer("V2.48\r\n"), "content_type", "text/html; charset=gbk"), webPage);
        row("web page by its start", answer("\r\n  <!DOCTYPE html>\n<html><title>Wi-Fi</title></html>"), webPage);
        row("web page, a login form", answer("<HTML>\n<FORM action=/login>"), webPage);
        row("two lengths", with(answer("V2.48\r\n"), "content_lengths", QJsonArray({7, 70})),
            QStringLiteral("更新服务器给出的文件长度前后矛盾，未能取得更新文件。"));
        row("redirect loop", with(answer("", 302), "location", "/chks/Update01.txt"),
            QStringLiteral("更新服务器的地址被反复转向，未能取得更新文件。"));
        QTest::newRow("refused") << answer("") << QStringLiteral("refused") << 0
                                 << QStringLiteral("更新服务器拒绝连接，请稍后再试。");
        QTest::newRow("unknown host") << answer("") << QStringLiteral("update.kesmira.invalid") << 0
                                      << QStringLiteral("找不到更新服务器，请检查网络连接后再试。");
        // The old file is above the size at which it used to be reset to the
        // reference copy before the write.
        QTest::newRow("disk full") << answer(QByteArray("V2.48\r\n").repeated(300)) << QString() << 1000
                                   << QStringLiteral("无法写入 %F/Update01.txt：只写进了一部分（磁盘已满？），无法检查更新。");
    }

    void updateFileFolder_data()
    {
        QTest::addColumn<bool>("programFolderWritable");
        QTest::addColumn<QString>("dataFolder");  // usable, under a file, own copy a folder, own copy unreadable, no home
        QTest::addColumn<QByteArray>("userCopyBefore");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("programCopyAfter");
        QTest::addColumn<QByteArray>("userCopyAfter");
        QTest::addColumn<QString>("message");  // %F: the program folder, %U: the user's own folder
        // "shipped" and "fetched" stand for those bytes; read() gives
        // "<missing>" for a file that is not there.
        const QString newer = QStringLiteral("检查到最新版本！");
        const QString notFound = QStringLiteral("更新服务器返回错误（HTTP 404），未能取得更新文件。");
        QTest::newRow("writable program folder")
            << true << "usable" << QByteArray("<missing>") << 200 << QByteArray("fetched") << QByteArray("<missing>") << newer;
        QTest::newRow("read-only, first check")
            << false << "usable" << QByteArray("<missing>") << 200 << QByteArray("shipped") << QByteArray("fetched") << newer;
        QTest::newRow("read-only, first check fails")
            << false << "usable" << QByteArray("<missing>") << 404 << QByteArray("shipped") << QByteArray("shipped") << notFound;
        QTest::newRow("read-only, own copy kept")
            << false << "usable" << QByteArray("own copy") << 404 << QByteArray("shipped") << QByteArray("own copy") << notFound;
        QTest::newRow("read-only, own copy replaced")
            << false << "usable" << QByteArray("own copy") << 200 << QByteArray("shipped") << QByteArray("fetched") << newer;
        QTest::newRow("read-only, data folder under a file")
            << false << "under a file" << QByteArray("<missing>") << 200 << QByteArray("shipped") << QByteArray("<missing>")
            << QStringLiteral("无法写入 %U/Update01.txt：%F/not-a-folder 不是文件夹，无法检查更新。");
        QTest::newRow("read-only, own copy a folder")
            << false << "own copy a folder" << QByteArray("<missing>") << 200 << QByteArray("shipped") << QByteArray("<missing>")
            << QStringLiteral("无法写入 %U/Update01.txt：那里是一个文件夹，无法检查更新。");
        QTest::newRow("read-only, own copy unreadable")
            << false << "own copy unreadable" << QByteArray("own copy") << 200 << QByteArray("shipped") << QByteArray("own copy")
            << QStringLiteral("无法写入 %U/Update01.txt：");
        QTest::newRow("read-only, no home folder")
            << false << "no home" << QByteArray("<missing>") << 200 << QByteArray("shipped") << QByteArray("<missing>")
            << QStringLiteral("程序文件夹不可写，而你没有主文件夹（HOME 未设置），找不到保存 Update01.txt 的地方，无法检查更新。");
    }

    // A program folder the user cannot write (a system-wide install) keeps
    // the shipped files; the user's own Update01.txt takes the fetch, the
    // reference copy is still read from the program folder (the answer
    // compares against it), and a writable folder works as before. Where
    // the user's copy cannot be written, the box names it and says why.
    void updateFileFolder()
    {
        QFETCH(bool, programFolderWritable);
        QFETCH(QString, dataFolder);
        QFETCH(QByteArray, userCopyBefore);
        QFETCH(int, status);
        QFETCH(QByteArray, programCopyAfter);
        QFETCH(QByteArray, userCopyAfter);
        QFETCH(QString, message);

        QTemporaryDir dataHome;
        QVERIFY(dataHome.isValid());
        // Under a plain file no folder can be made, not even by root.
        const bool underFile = dataFolder == QLatin1String("under a file");
        if (underFile)
            write(QStringLiteral("not-a-folder"), "x");
        const QString dataHomePath = underFile ? m_folder->filePath(QStringLiteral("not-a-folder/share")) : dataHome.path();
        const QString userFolder = dataHomePath + QLatin1Char('/') + QCoreApplication::applicationName();
        const QByteArray xdgDataHomeBefore = qgetenv("XDG_DATA_HOME");
        const QByteArray homeBefore = qgetenv("HOME");
        if (dataFolder == QLatin1String("no home")) {
            qunsetenv("XDG_DATA_HOME");
            qunsetenv("HOME");
        } else {
            qputenv("XDG_DATA_HOME", QFile::encodeName(dataHomePath));
        }
        if (userCopyBefore != "<missing>") {
            QVERIFY(QDir().mkpath(userFolder));
            QFile own(userFolder + QStringLiteral("/Update01.txt"));
            QVERIFY(own.open(QIODevice::WriteOnly));
            own.write(userCopyBefore);
            if (dataFolder == QLatin1String("own copy unreadable"))
                QVERIFY(own.setPermissions({}));
        }
        if (dataFolder == QLatin1String("own copy a folder"))
            QVERIFY(QDir().mkpath(userFolder + QStringLiteral("/Update01.txt/keep")));
        message.replace(QLatin1String("%U"), userFolder).replace(QLatin1String("%F"), m_folder->path());
        const QByteArray shipped = read(QStringLiteral("Update01.txt"));
        const QByteArray fetched = reference() + "more\r\n";
        plan(answer(fetched, status));

        // Root may write anywhere, so as root the check acts as nobody, who
        // owns the data folder but not the program folder; really, since
        // access checks ask for the real user, and for a while, since root
        // is kept as the saved one.
        const bool asRoot = ::geteuid() == 0;
        if (!programFolderWritable) {
            QVERIFY(::chmod(QFile::encodeName(m_folder->path()).constData(), 0555) == 0);
            if (asRoot) {
                for (const QString &path : {dataHome.path(), userFolder, userFolder + QStringLiteral("/Update01.txt")})
                    QVERIFY(!QFileInfo::exists(path) || ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
                QVERIFY(::setresuid(65534, 65534, 0) == 0);
            }
        }
        auto restore = qScopeGuard([&] {
            if (asRoot && !programFolderWritable)
                QVERIFY(::setresuid(0, 0, 0) == 0);
            QVERIFY(::chmod(QFile::encodeName(m_folder->path()).constData(), 0700) == 0);
            for (const auto &[name, value] : {std::pair{"XDG_DATA_HOME", xdgDataHomeBefore}, std::pair{"HOME", homeBefore}}) {
                if (value.isNull())
                    qunsetenv(name);
                else
                    qputenv(name, value);
            }
        });
        check();

        const auto expected = [&](const QByteArray &bytes) {
            return bytes == "shipped" ? shipped : bytes == "fetched" ? fetched : bytes;
        };
        QFile userCopy(userFolder + QStringLiteral("/Update01.txt"));
        if (dataFolder == QLatin1String("own copy unreadable"))
            QVERIFY(userCopy.setPermissions(QFile::ReadOwner));
        QCOMPARE(userCopy.open(QIODevice::ReadOnly) ? userCopy.readAll() : QByteArray("<missing>"),
                 expected(userCopyAfter));
        QCOMPARE(read(QStringLiteral("Update01.txt")), expected(programCopyAfter));
        QCOMPARE(reference(), shipped);
        QVERIFY(!QFileInfo::exists(userFolder + QStringLiteral("/BkUpdate01.txt")));
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes[0].text.startsWith(message), qPrintable(m_boxes[0].text));
        QVERIFY(m_boxes[0].text.endsWith(QStringLiteral("，无法检查更新。")) || !m_boxes[0].text.startsWith(QStringLiteral("无法")));
        // No probe file is left behind in the program folder.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), underFile ? 3 : 2);
    }

    // A failed check leaves Update01.txt byte for byte as it was, says what
    // went wrong, claims nothing and lets the user try again; whatever the
    // server sends, memory stays near the cap.
    void failures()
    {
        QFETCH(QJsonObject, serverAnswer);
        QFETCH(QString, host);
        QFETCH(int, fileSizeLimit);
        QFETCH(QString, message);

        write(QStringLiteral("Update01.txt"), QByteArray(300, 'k'));
        const QByteArray before = read(QStringLiteral("Update01.txt"));
        plan(serverAnswer);
        const QString testServer = UpdateDialog::updateUrl().section(QLatin1Char('/'), 2, 2);
        if (host == QLatin1String("refused")) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            host = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
        }
        if (!host.isEmpty())
            UpdateDialog::setUpdateHostForTesting(host);
        auto restore = qScopeGuard([&] {
            UpdateDialog::setUpdateHostForTesting(testServer);
            limitFileSize(RLIM_INFINITY);
        });
        if (fileSizeLimit > 0)
            limitFileSize(rlim_t(fileSizeLimit));
        dialog()->transfer()->setDeadlineMs(2000);

        check();
        limitFileSize(RLIM_INFINITY);
        QCOMPARE(read(QStringLiteral("Update01.txt")), before);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("检查更新"));
        QCOMPARE(m_boxes[0].text, message.replace(QLatin1String("%F"), m_folder->path()));
        QVERIFY(control<QPushButton>("Command1")->isEnabled());
        QVERIFY(!control<QPushButton>("Command2")->isEnabled());
        QVERIFY(text1().isEmpty());
        const qint64 peakKiB = peakMemoryKiB();
        qInfo("peak memory %lld KiB, %lld KiB at the start", peakKiB, m_startPeakKiB);
        QVERIFY2(peakKiB - m_startPeakKiB < 64 * 1024,
                 qPrintable(QStringLiteral("peak %1 KiB, %2 KiB at the start").arg(peakKiB).arg(m_startPeakKiB)));
    }

    // A redirect that ends somewhere is followed; only a loop fails.
    void redirectFollowed()
    {
        QJsonObject redirected = answer("V2.48\r\n");
        redirected["redirect_to"] = "/chks/moved/Update01.txt";
        plan(redirected);
        check();
        QCOMPARE(read(QStringLiteral("Update01.txt")), QByteArray("V2.48\r\n"));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("检查到最新版本！"));
    }

    // The box reads in Chinese, with Qt's own caption, and shows no picture
    // on its button even where the style would put one there.
    void messageBoxButton()
    {
        plan(answer(reference() + "more"));
        check();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].buttonText, QStringLiteral("确定"));
        QVERIFY(!m_boxes[0].buttonHasIcon);
    }

    // Without the reference copy, or where the update file cannot be
    // written, the check says so and claims no new version.
    void folderFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("reference missing") << "reference missing"
            << QStringLiteral("程序文件夹中缺少参考文件 BkUpdate01.txt，无法检查更新。");
        QTest::newRow("update file a folder") << "not writable"
            << QStringLiteral("无法写入 %F/Update01.txt：那里是一个文件夹，无法检查更新。");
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
        QCOMPARE(m_boxes[0].text, message.replace(QLatin1String("%F"), m_folder->path()));
        QVERIFY(!control<QPushButton>("Command2")->isEnabled());
        QVERIFY(control<QPushButton>("Command1")->isEnabled());
    }

    void httpModuleProblems_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("reason");  // how the box ends the module's problem
        QTest::newRow("missing") << "missing" << "：没有这个文件";
        QTest::newRow("damaged") << "damaged" << "";
        QTest::newRow("a plugin of another kind") << "foreign" << "：不是本程序的模块";
        QTest::newRow("only where Qt looks for plugins") << "plugin path" << "：没有这个文件";
    }
    // The HTTP module is loaded from the program's own folder alone, as a
    // Qt plugin of this program's interface; anything else is refused and
    // the box names the module, what is wrong and how to mend it.
    void httpModuleProblems()
    {
        QFETCH(QString, module);
        QFETCH(QString, reason);
        const QString realModule = net::InternetTransfer::httpModulePath();
        const QString path = m_folder->filePath(QStringLiteral("modules/kesmira-http.so"));
        QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("modules")));
        const QByteArray qtPluginPathBefore = qgetenv("QT_PLUGIN_PATH");
        auto restore = qScopeGuard([&] {
            net::InternetTransfer::setHttpModulePathForTesting({});
            qputenv("QT_PLUGIN_PATH", qtPluginPathBefore);
        });
        if (module == QLatin1String("damaged")) {
            write(QStringLiteral("modules/kesmira-http.so"), QByteArray("\x7f" "ELF", 4) + QByteArray(4096, '\x01'));
        } else if (module == QLatin1String("foreign")) {
            QVERIFY(QFile::copy(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats/libqgif.so"), path));
        } else if (module == QLatin1String("plugin path")) {
            // A working module, but where Qt would search and we do not.
            QVERIFY(QFile::copy(realModule, path));
            qputenv("QT_PLUGIN_PATH", QFile::encodeName(m_folder->path()));
        }
        const QString loaded = module == QLatin1String("plugin path") ? m_folder->filePath(QStringLiteral("nowhere/kesmira-http.so")) : path;
        net::InternetTransfer::setHttpModulePathForTesting(loaded);

        plan(answer(reference() + "more"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot load the HTTP module ")));
        check();
        QCOMPARE(m_boxes.size(), 1);
        const QString text = m_boxes[0].text;
        const QString start = QStringLiteral("检查更新所需的模块无法载入（%1：").arg(loaded);
        QVERIFY2(text.startsWith(start), qPrintable(text));
        QVERIFY2(text.endsWith(reason + QStringLiteral("）。重新安装 Kesmira 即可修复。")), qPrintable(text));
        QVERIFY(text.size() > start.size() + 12);
        QVERIFY(!control<QPushButton>("Command2")->isEnabled());
    }

    void closeAtAnyMoment_data()
    {
        QTest::addColumn<QString>("moment");  // idle, check (waiting for the server) or box (result box up)
        QTest::addColumn<QString>("how");
        for (const char *how : {"退出", "Escape"})
            QTest::newRow(qPrintable(QStringLiteral("idle, %1").arg(QString::fromUtf8(how)))) << "idle" << how;
        for (const char *how : {"退出", "Escape", "close", "close all windows"})
            QTest::newRow(qPrintable(QStringLiteral("check, %1").arg(QString::fromUtf8(how)))) << "check" << how;
        for (const char *how : {"close", "close all windows"})
            QTest::newRow(qPrintable(QStringLiteral("box, %1").arg(QString::fromUtf8(how)))) << "box" << how;
    }

    // However and whenever the dialog is closed, it goes at once, nothing
    // crashes, no box follows and the main window takes input again. A
    // check it was waiting for ends unseen and leaves Update01.txt alone.
    void closeAtAnyMoment()
    {
        QFETCH(QString, moment);
        QFETCH(QString, how);

        const QByteArray before = read(QStringLiteral("Update01.txt"));
        QJsonObject serverAnswer = answer(reference() + "more");
        if (moment == QLatin1String("check"))
            serverAnswer["delay"] = 20;
        plan(serverAnswer);
        QPointer<UpdateDialog> closing = dialog();
        m_boxes.clear();
        m_leaveBoxesOpen = true;
        auto restore = qScopeGuard([&] { m_leaveBoxesOpen = false; });
        if (moment != QLatin1String("idle")) {
            control<QPushButton>("Command1")->click();
            QVERIFY(!control<QPushButton>("Command1")->isEnabled());
        }
        if (moment == QLatin1String("box")) {
            QTRY_COMPARE(m_boxes.size(), 1);
        } else {
            QTest::qWait(300);
            QVERIFY(m_boxes.isEmpty());
        }

        QElapsedTimer cancelling;
        cancelling.start();
        if (how == QLatin1String("退出"))
            QTest::mouseClick(control<QPushButton>("Command3"), Qt::LeftButton);
        else if (how == QLatin1String("Escape"))
            QTest::keyClick(dialog()->windowHandle(), Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            dialog()->close();
        else
            QApplication::closeAllWindows();
        QTRY_VERIFY(!closing);
        qInfo("closed after %lld ms", cancelling.elapsed());
        QVERIFY(!UpdateDialog::loaded());
        QVERIFY(!QApplication::activeModalWidget());

        if (moment == QLatin1String("check")) {
            // The answer would have come by now; nobody takes it.
            QTest::qWait(500);
            QCOMPARE(read(QStringLiteral("Update01.txt")), before);
            QVERIFY(m_boxes.isEmpty());
        }
        if (!m_main->isVisible()) {
            m_main->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        }
        // The main window takes input again, and the dialog opens afresh.
        QVERIFY(openDialog());
        QVERIFY(QTest::qWaitForWindowExposed(dialog()));
        QVERIFY(control<QPushButton>("Command1")->isEnabled());
    }

    // A focused button keeps its face and shows a focus frame on it.
    void focusedButtonFace()
    {
        auto *command1 = control<QPushButton>("Command1");
        QApplication::setActiveWindow(dialog());
        control<QPlainTextEdit>("Text1")->setFocus();
        const QImage unfocused = command1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Tab from the text box, as the user does.
        QTest::keyClick(dialog()->windowHandle(), Qt::Key_Tab);
        QTRY_VERIFY(command1->hasFocus());
        const QImage focused = command1->grab().toImage().convertToFormat(QImage::Format_RGB32);

        QCOMPARE(unfocused.pixel(unfocused.width() / 2, 4), qRgb(224, 224, 224));
        int framePixels = 0;
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = 0; x < focused.width(); ++x) {
                if (focused.pixel(x, y) == unfocused.pixel(x, y))
                    continue;
                // Focus adds a frame in shades of black; no tint on the face.
                const QColor changed = focused.pixelColor(x, y);
                QVERIFY2(changed.red() == changed.green() && changed.green() == changed.blue()
                             && changed.red() < 224,
                         qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(changed.name())));
                ++framePixels;
            }
        }
        QVERIFY(framePixels > 0);
    }
};

QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"

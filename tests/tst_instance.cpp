// One launcher per user, driven from the command line: the real program,
// started twice or more under the suite's X server and window manager, with
// a session bus of the test's own or none, and a handler registered with the
// real xdg-open in a temporary home.

#include "tests/support/mainwindow.h"
#include "app/frmmain.h"
#include "buildsettings.h"
#include "catalog/catalog.h"
#include "instance/applicationservice.h"
#include "search/searchpopup.h"
#include "tests/support/gbklocale.h"
#include "tests/support/sessionbus.h"
#include "tests/support/x11.h"
#include "tests/support/xdghandler.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTest>
#include <QThread>

#include <memory>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kAppId = QStringLiteral(KESMIRA_APP_ID);
const QString kWindowTitle = QStringLiteral("Kesmira - Version" KESMIRA_VERSION);

struct Finished {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// What a later start of the launcher says and how it ends.
Finished finish(QProcess &process)
{
    Finished result;
    if (!process.waitForStarted() || !process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        result.err = "did not end within 20 s";
        return result;
    }
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QByteArray expectedTarget(const char *entry)
{
    const catalog::Entry *found = catalog::Catalog::builtIn().find(QLatin1String(entry));
    return found ? found->target.toUtf8() : QByteArray("<no such entry>");
}

// The visible main windows of every launcher.
QList<quint64> mainWindows()
{
    const QByteArray out = x11::run(QStringLiteral("xdotool"),
                                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                     QLatin1Char('^') + QRegularExpression::escape(kWindowTitle) + QLatin1Char('$')});
    QList<quint64> windows;
    for (const QByteArray &line : out.split('\n')) {
        if (!line.trimmed().isEmpty())
            windows << line.trimmed().toULongLong();
    }
    return windows;
}

quint64 activeWindow()
{
    // "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x400007"; xfwm4 writes a
    // second, empty one: "# 0x400007, 0x0".
    const QByteArray out = x11::run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    return out.mid(out.indexOf('#') + 1).split(',').value(0).trimmed().toULongLong(nullptr, 16);
}

// Whether the name has an owner on the bus.
bool ownedOnBus(const QString &address)
{
    QProcess gdbus;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    gdbus.setProcessEnvironment(environment);
    gdbus.start(QStringLiteral("gdbus"), {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("--object-path"),
                                          QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("--method"),
                                          QStringLiteral("org.freedesktop.DBus.NameHasOwner"), kAppId});
    return finish(gdbus).out.contains("true");
}

}  // namespace

class TestInstance : public QObject {
    Q_OBJECT

private:
    XdgHandler m_handler;
    std::unique_ptr<SessionBus> m_bus;
    QProcess m_launcher;
    quint64 m_window = 0;

    QString socketPath() const { return m_handler.runtimePath() + QLatin1Char('/') + kAppId + QStringLiteral(".socket"); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (m_bus)
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
        return environment;
    }

    // A first start that runs on its own, up to its window: what it said
    // of why, empty when it did not say it runs alone.
    QByteArray startedAloneSaying(const QProcessEnvironment &environment)
    {
        m_launcher.setProcessEnvironment(environment);
        m_launcher.setProcessChannelMode(QProcess::SeparateChannels);
        m_launcher.setReadChannel(QProcess::StandardError);
        m_launcher.start(QStringLiteral(KESMIRA_EXECUTABLE), {});
        if (x11::findWindowByTitle(kWindowTitle, m_launcher.processId(), 15000) == 0)
            return {};
        QByteArray said = m_launcher.readAllStandardError();
        QDeadlineTimer deadline(5000);
        while (!said.contains("runs on its own") && m_launcher.waitForReadyRead(int(deadline.remainingTime())))
            said += m_launcher.readAllStandardError();
        while (!said.endsWith('\n') && m_launcher.waitForReadyRead(int(deadline.remainingTime())))
            said += m_launcher.readAllStandardError();
        return said.contains("runs on its own") ? said : QByteArray();
    }

    // The first start, up to its window.
    bool startLauncher(const QStringList &arguments = {})
    {
        m_launcher.setProcessEnvironment(environment());
        m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_launcher.start(QStringLiteral(KESMIRA_EXECUTABLE), arguments);
        if (!m_launcher.waitForStarted())
            return false;
        m_window = x11::findWindowByTitle(kWindowTitle, m_launcher.processId(), 15000);
        // Later starts reach it once its window is final, and on the bus
        // once it owns its name there.
        QDeadlineTimer deadline(10000);
        while (m_bus && !ownedOnBus(m_bus->address()) && !deadline.hasExpired())
            QThread::msleep(50);
        return m_window != 0;
    }

    // Nothing was opened before an entry the launcher was asked for now:
    // requests are carried out in order, so that one comes first.
    void nothingOpenedBefore()
    {
        const Finished later = startLater({QStringLiteral("--open"), QStringLiteral("movi104")});
        QVERIFY2(later.status == 0, later.err.constData());
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{expectedTarget("movi104")});
    }

    // A later start, run to its end; `environment` defaults to the test's.
    Finished startLater(const QStringList &arguments, std::optional<QProcessEnvironment> environment = {})
    {
        QProcess later;
        later.setProcessEnvironment(environment ? *environment : this->environment());
        later.start(QStringLiteral(KESMIRA_EXECUTABLE), arguments);
        return finish(later);
    }

    void useBus(bool bus)
    {
        m_bus.reset(bus ? new SessionBus : nullptr);
        if (bus)
            QVERIFY2(!m_bus->address().isEmpty(), "dbus-daemon gave no address");
    }

    // A later start reaches the launcher on the session bus, or without one
    // over the socket.
    static void busAndSocket()
    {
        QTest::addColumn<bool>("bus");
        QTest::newRow("session bus") << true;
        QTest::newRow("socket, no session bus") << false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_handler.isValid());
    }

    void init()
    {
        m_handler.clear();
    }

    void cleanup()
    {
        if (m_launcher.state() != QProcess::NotRunning) {
            m_launcher.kill();
            m_launcher.waitForFinished();
        }
        m_bus.reset();
        QFile::remove(socketPath());
    }

    // Each ends before any window shows, with its status and a clear word.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        const auto row = [](const char *name, const QStringList &arguments, int status, const QByteArray &out,
                            const QByteArray &err) { QTest::newRow(name) << arguments << status << out << err; };
        row("help", {"--help"}, 0, "Usage: kesmira [--open NAME|PATH | --find QUERY]", "");
        row("help, short", {"-h"}, 0, "--find QUERY", "");
        row("version", {"--version"}, 0, "kesmira " KESMIRA_VERSION "\n", "");
        row("Qt's options pass", {"-platform", "xcb", "-style=fusion", "--version"}, 0, "kesmira " KESMIRA_VERSION, "");
        row("unknown option", {"--bogus"}, 2, "", "kesmira: unknown option '--bogus'\nTry 'kesmira --help'");
        row("an argument", {"movi213a"}, 2, "", "unexpected argument 'movi213a'");
        row("--open without a value", {"--open"}, 2, "", "option '--open' needs a value");
        row("--open and --find", {"--open", "movi213a", "--find", "x"}, 2, "", "give only one");
        row("unknown entry", {"--open", "movi999z"}, 2, "", "kesmira: no entry named 'movi999z' in the menus");
        row("unknown path", {"--open", "华语影视/《功夫》/地址九"}, 2, "", "no entry named '华语影视/《功夫》/地址九'");
        row("hidden entry", {"--open", "movi107b"}, 2, "", "no entry named 'movi107b'");
        row("a menu", {"--open", "华语影视/《功夫》"}, 2, "", "'华语影视/《功夫》' is a menu");
        row("a placeholder", {"--open", "nettvtv16"}, 2, "", "'nettvtv16' opens nothing");
        row("control characters shown safely", {"--open", "a\x1b[2Jb"}, 2, "", "no entry named 'a?[2Jb'");
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        const Finished result = startLater(arguments);
        QVERIFY2(result.status == status, result.err.constData());
        QVERIFY2(result.out.contains(out), result.out.constData());
        QVERIFY2(result.err.contains(err), result.err.constData());
        QVERIFY(mainWindows().isEmpty());
        QVERIFY(m_handler.targets().isEmpty());
    }

    // Where no window can be shown and no launcher runs, a start says so in
    // a line, after checking the entry it was asked to open.
    void withoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("an unknown entry") << QStringList{"--open", "nosuch"} << 2 << QByteArray("no entry named 'nosuch'");
        QTest::newRow("an entry") << QStringList{"--open", "movi213a"} << 1 << QByteArray("kesmira: no display to show the window on");
        QTest::newRow("a start") << QStringList() << 1 << QByteArray("kesmira: no display to show the window on");
    }
    void withoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, err);
        QProcessEnvironment headless = environment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            headless.remove(QString::fromLatin1(name));
        const Finished result = startLater(arguments, headless);
        QVERIFY2(result.status == status, result.err.constData());
        QVERIFY2(result.err.contains(err) && result.err.count('\n') == 1, result.err.constData());
        QVERIFY(m_handler.targets().isEmpty());
    }

    // A second start brings the first one's window forward, from behind
    // another program's active window, and ends: one window stays.
    void secondStart_data() { busAndSocket(); }
    void secondStart()
    {
        QFETCH(bool, bus);
        useBus(bus);
        QVERIFY(startLauncher());
        if (bus) {
            // Only the bus can reach it now.
            QVERIFY(QFile::remove(socketPath()));
        }

        // Another program's window, made active as a task bar makes it
        // (GNOME and KWin keep a program from taking the focus back by
        // itself).
        QProcess other;
        other.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("+0+0"), QStringLiteral("another program")});
        auto endOther = qScopeGuard([&other] {
            other.kill();
            other.waitForFinished();
        });
        const quint64 otherWindow = x11::findWindowByTitle(QStringLiteral("xmessage"), 0, 10000);  // it names no pid
        QVERIFY(otherWindow);
        // Every time, not most times: the request to come forward is never
        // lost on its way to the window manager.
        for (int start = 1; start <= 20; ++start) {
            x11::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(otherWindow)});
            QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), otherWindow, 10000);
            const Finished second = startLater({});
            QVERIFY2(second.status == 0, second.err.constData());
            QVERIFY2(second.err.isEmpty(), second.err.constData());
            QTRY_VERIFY2_WITH_TIMEOUT(activeWindow() == m_window, qPrintable(QStringLiteral("start %1 of 20").arg(start)),
                                      10000);
        }
        QCOMPARE(mainWindows(), QList<quint64>{m_window});
        QCOMPARE(m_launcher.state(), QProcess::Running);
    }

    // --open reaches the handler through the running launcher with exactly
    // the target choosing the entry hands over; under a GBK locale the path
    // comes as GBK bytes.
    void openThroughRunningLauncher_data()
    {
        QTest::addColumn<bool>("bus");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("gbk");
        QTest::addColumn<QByteArray>("target");
        for (const bool bus : {true, false}) {
            const char *way = bus ? "bus" : "socket";
            QTest::addRow("%s, by name", way) << bus << QStringLiteral("movi213a") << false << expectedTarget("movi213a");
            QTest::addRow("%s, by path", way) << bus << QStringLiteral("华语影视/《功夫》/地址一") << false
                                               << expectedTarget("movi122a");
            QTest::addRow("%s, by path in GBK", way) << bus << QStringLiteral("华语影视/《功夫》/地址二") << true
                                                      << expectedTarget("movi122b");
        }
    }
    void openThroughRunningLauncher()
    {
        QFETCH(bool, bus);
        QFETCH(QString, entry);
        QFETCH(bool, gbk);
        QFETCH(QByteArray, target);
        useBus(bus);
        QVERIFY(startLauncher());
        QVERIFY(m_handler.targets().isEmpty());

        Finished later;
        if (gbk) {
            GbkLocale locale;
            if (!locale.error().isEmpty())
                QFAIL(qPrintable(locale.error()));
            QProcessEnvironment environment = locale.environment();
            if (m_bus)
                environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
            // Through the shell: QProcess would hand the argument over as UTF-8.
            QByteArray octal;
            for (const char byte : QStringEncoder("GBK")(entry).operator QByteArray())
                octal += '\\' + QByteArray::number(static_cast<unsigned char>(byte), 8);
            QProcess shell;
            shell.setProcessEnvironment(environment);
            shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
                                                    QString::fromLatin1("exec \"$0\" --open \"$(printf '" + octal + "')\""),
                                                    QStringLiteral(KESMIRA_EXECUTABLE)});
            later = finish(shell);
        } else {
            later = startLater({QStringLiteral("--open"), entry});
        }
        QVERIFY2(later.status == 0, later.err.constData());
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{target});
        QCOMPARE(mainWindows(), QList<quint64>{m_window});
    }

    // The launcher's own errors come back to the start that asked.
    void unknownEntryThroughRunningLauncher_data() { busAndSocket(); }
    void unknownEntryThroughRunningLauncher()
    {
        QFETCH(bool, bus);
        useBus(bus);
        QVERIFY(startLauncher());
        const Finished later = startLater({QStringLiteral("--open"), QStringLiteral("movi999z")});
        QCOMPARE(later.status, 2);
        QVERIFY2(later.err.contains("kesmira: no entry named 'movi999z'"), later.err.constData());
        nothingOpenedBefore();
    }

    // With nothing running, --open starts the launcher and opens the entry.
    void openInNewLauncher()
    {
        QVERIFY(startLauncher({QStringLiteral("--open"), QStringLiteral("movi213a")}));
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{expectedTarget("movi213a")});
    }

    // --find shows the running launcher's find list.
    void findThroughRunningLauncher_data() { busAndSocket(); }
    void findThroughRunningLauncher()
    {
        QFETCH(bool, bus);
        useBus(bus);
        QVERIFY(startLauncher());
        const Finished later = startLater({QStringLiteral("--find"), QStringLiteral("功夫")});
        QVERIFY2(later.status == 0, later.err.constData());
        const quint64 popup = x11::findWindowByTitle(QStringLiteral("查找"), m_launcher.processId(), 10000);
        QVERIFY(popup != 0);
        // It stays, with the window active behind it.
        QTest::qWait(1500);
        QCOMPARE(x11::findWindowByTitle(QStringLiteral("查找"), m_launcher.processId(), 0), popup);
        QCOMPARE(mainWindows(), QList<quint64>{m_window});
    }

    // What the find list shows: the query asked for, whatever was typed.
    void findShowsTheQuery()
    {
        support::MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const QString &query : {QStringLiteral("gf"), QStringLiteral("功夫"), QString()}) {
            QCOMPARE(window.carryOut({instance::Request::Kind::Find, query}).exitStatus, 0);
            search::SearchPopup *popup = nullptr;
            QTRY_VERIFY((popup = window.findChild<search::SearchPopup *>()) && popup->isVisible());
            QTRY_COMPARE(popup->field()->text(), query);
            // It stays open.
            QTest::qWait(1500);
            QVERIFY(popup->isVisible());
            QCOMPARE(popup->results().empty(), query.isEmpty());
        }
    }

    // The desktop's way: the session bus starts the launcher for an
    // action, as a desktop does for a DBusActivatable entry, and gdbus
    // reaches it.
    // The hints a request carries go to the window manager as they are:
    // only those a desktop could have handed are taken.
    void hintsBounded_data()
    {
        QTest::addColumn<QByteArray>("hint");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a startup id") << QByteArray("openbox/kesmira/1234-0-host_TIME56789") << true;
        QTest::newRow("a Wayland token") << QByteArray("ab12cd34-5678-90ef-gnome-shell") << true;
        QTest::newRow("at the bound") << QByteArray(instance::kMaxHintBytes, 'a') << true;
        QTest::newRow("past it") << QByteArray(instance::kMaxHintBytes + 1, 'a') << false;
        QTest::newRow("a line break") << QByteArray("id\nremove: ID=x") << false;
        QTest::newRow("a blank") << QByteArray("a b") << false;
        QTest::newRow("not ASCII") << QByteArray("\xE5\x90\x8D") << false;
    }
    void hintsBounded()
    {
        QFETCH(QByteArray, hint);
        QFETCH(bool, taken);
        const platform::ActivationHints hints = instance::boundedHints(hint, hint);
        QCOMPARE(hints.activationToken, taken ? hint : QByteArray());
        QCOMPARE(hints.startupId, taken ? hint : QByteArray());
        const std::optional<instance::Request> carried = instance::requestFrom(
            instance::serialized(instance::Request{instance::Request::Kind::Activate, {}, {hint, hint}}));
        QVERIFY(carried);
        QCOMPARE(carried->hints.startupId, taken ? hint : QByteArray());
    }

    void busActivation()
    {
        const QString services = m_handler.dataPath() + QStringLiteral("/dbus-1/services");
        QVERIFY(QDir().mkpath(services));
        QFile service(services + QLatin1Char('/') + kAppId + QStringLiteral(".service"));
        QVERIFY(service.open(QIODevice::WriteOnly));
        service.write("[D-BUS Service]\nName=" + kAppId.toUtf8() + "\nExec=" KESMIRA_EXECUTABLE "\n");
        service.close();
        useBus(true);

        const QString path = instance::ApplicationService::objectPath(kAppId);
        QCOMPARE(path, QStringLiteral("/example/kesmira/Kesmira"));
        const auto gdbus = [&](const QStringList &call) {
            QProcess process;
            process.setProcessEnvironment(environment());
            process.start(QStringLiteral("gdbus"), QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                                                               QStringLiteral("--dest"), kAppId,
                                                               QStringLiteral("--object-path"), path,
                                                               QStringLiteral("--method")}
                                                       + call);
            return finish(process);
        };
        const Finished opened = gdbus({QStringLiteral("org.freedesktop.Application.ActivateAction"),
                                       QStringLiteral("open"), QStringLiteral("[<'movi213a'>]"), QStringLiteral("{}")});
        QVERIFY2(opened.status == 0, opened.err.constData());
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{expectedTarget("movi213a")});
        QCOMPARE(mainWindows().size(), 1);

        const Finished unknown = gdbus({QStringLiteral("org.freedesktop.Application.ActivateAction"),
                                        QStringLiteral("open"), QStringLiteral("[<'movi999z'>]"), QStringLiteral("{}")});
        QVERIFY(unknown.status != 0);
        QVERIFY2(unknown.err.contains("InvalidArgs") && unknown.err.contains("movi999z"), unknown.err.constData());
        const Finished find = gdbus({QStringLiteral("org.freedesktop.Application.ActivateAction"),
                                     QStringLiteral("find"), QStringLiteral("[]"), QStringLiteral("{}")});
        QVERIFY2(find.status == 0, find.err.constData());
        QVERIFY(x11::findWindowByTitle(QStringLiteral("查找"), 0, 10000) != 0);
        const Finished activated = gdbus({QStringLiteral("org.freedesktop.Application.Activate"), QStringLiteral("{}")});
        QVERIFY2(activated.status == 0, activated.err.constData());
        // What comes from outside is bounded: a startup id no desktop hands
        // is passed over (not sent on to the window manager), an argument
        // longer than the socket carries refused.
        const QString huge(100 * 1024, QLatin1Char('x'));
        const Finished hugeHint = gdbus({QStringLiteral("org.freedesktop.Application.Activate"),
                                         QStringLiteral("{'desktop-startup-id': <'%1_TIME1'>}").arg(huge)});
        QVERIFY2(hugeHint.status == 0, hugeHint.err.constData());
        const Finished hugeQuery = gdbus({QStringLiteral("org.freedesktop.Application.ActivateAction"), QStringLiteral("find"),
                                          QStringLiteral("[<'%1'>]").arg(QString(70 * 1024, QLatin1Char('y'))), QStringLiteral("{}")});
        QVERIFY(hugeQuery.status != 0);
        QVERIFY2(hugeQuery.err.contains("InvalidArgs") && hugeQuery.err.contains("longer than"), hugeQuery.err.constData());
        QCOMPARE(gdbus({QStringLiteral("org.freedesktop.Application.Activate"), QStringLiteral("{}")}).status, 0);

        // The bus's launcher ends with the bus.
        const quint64 window = mainWindows().value(0);
        const qint64 pid = x11::property(window, QStringLiteral("_NET_WM_PID")).split(' ').last().toLongLong();
        QVERIFY(pid > 0);
        ::kill(pid_t(pid), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(mainWindows().isEmpty(), 10000);
        QFile::remove(service.fileName());
    }

    // A launcher that crashed leaves its socket; the next start takes it
    // over and later starts reach the new one through it.
    void socketLeftByACrash()
    {
        QVERIFY(startLauncher());
        const qint64 crashed = m_launcher.processId();
        ::kill(pid_t(crashed), SIGKILL);
        QVERIFY(m_launcher.waitForFinished());
        QVERIFY(QFileInfo(socketPath()).exists());
        QTRY_VERIFY_WITH_TIMEOUT(mainWindows().isEmpty(), 10000);

        QVERIFY(startLauncher());
        const Finished later = startLater({QStringLiteral("--open"), QStringLiteral("movi213a")});
        QVERIFY2(later.status == 0, later.err.constData());
        QCOMPARE(m_handler.waitForTargets(1), QList<QByteArray>{expectedTarget("movi213a")});
        QCOMPARE(mainWindows(), QList<quint64>{m_window});
    }

    // A launcher that ends while a later start waits for its socket: the
    // later start says so instead of waiting out its time.
    void launcherEndsMeanwhile()
    {
        QVERIFY(startLauncher());
        QVERIFY(QFile::remove(socketPath()));
        QProcess later;
        later.setProcessEnvironment(environment());
        later.start(QStringLiteral(KESMIRA_EXECUTABLE), {QStringLiteral("--open"), QStringLiteral("movi213a")});
        QVERIFY(later.waitForStarted());
        QTest::qWait(500);
        QCOMPARE(later.state(), QProcess::Running);
        m_launcher.kill();
        QVERIFY(m_launcher.waitForFinished());
        const Finished result = finish(later);
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.contains("it has just ended; start kesmira again"), result.err.constData());
        QVERIFY(m_handler.targets().isEmpty());
    }

    // Where a socket is someone else's, later starts send nothing there.
    void socketOfAnotherUser()
    {
        if (::geteuid() != 0)
            QSKIP("needs root, to give the socket to another user");
        QVERIFY(startLauncher());
        QCOMPARE(::lchown(QFile::encodeName(socketPath()).constData(), 65534, 65534), 0);
        const Finished later = startLater({QStringLiteral("--open"), QStringLiteral("movi213a")});
        QCOMPARE(later.status, 1);
        QVERIFY2(later.err.contains("is not a socket of this user"), later.err.constData());
        // Through the bus, or the socket given back.
        QCOMPARE(::lchown(QFile::encodeName(socketPath()).constData(), ::geteuid(), ::getegid()), 0);
        nothingOpenedBefore();
    }

    // Another user who can reach the socket is not obeyed, nor answered.
    void requestOfAnotherUser()
    {
        if (::geteuid() != 0)
            QSKIP("needs root, to ask as another user");
        QVERIFY(startLauncher());
        const QByteArray home = QFile::encodeName(QFileInfo(m_handler.runtimePath()).path());
        const QByteArray runtime = QFile::encodeName(m_handler.runtimePath());
        const QByteArray socket = QFile::encodeName(socketPath());
        QCOMPARE(::chmod(home.constData(), 0711), 0);
        QCOMPARE(::chmod(runtime.constData(), 0755), 0);
        QCOMPARE(::chmod(socket.constData(), 0777), 0);
        QProcess stranger;
        stranger.start(QStringLiteral("setpriv"),
                       {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                        QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                        QStringLiteral("import socket,sys\n"
                                       "s=socket.socket(socket.AF_UNIX)\n"
                                       "s.connect(sys.argv[1])\n"
                                       "try:\n"
                                       "    s.sendall(b'{\"request\":\"open\",\"argument\":\"movi213a\"}')\n"
                                       "    s.shutdown(socket.SHUT_WR)\n"
                                       "    print('answer:', s.recv(100))\n"
                                       "except OSError as error:\n"
                                       "    print('answer: none,', error.strerror)\n"),
                        QFile::decodeName(socket)});
        const Finished asked = finish(stranger);
        ::chmod(runtime.constData(), 0700);
        ::chmod(home.constData(), 0700);
        QVERIFY2(asked.status == 0, asked.err.constData());
        // Closed at once: nothing read, nothing answered.
        QVERIFY2(asked.out.startsWith("answer: b''") || asked.out.startsWith("answer: none"), asked.out.constData());
        QCOMPARE(m_launcher.state(), QProcess::Running);
        nothingOpenedBefore();
    }

    // A lock someone else owns is not used: the start runs on its own and
    // says why.
    // A runtime folder others may write in is not used for the lock: the
    // launcher says so and runs on its own.
    void runtimeFolderNotPrivate()
    {
        QTemporaryDir open;
        QVERIFY(QFile::setPermissions(open.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                       | QFile::ExeGroup | QFile::WriteOther | QFile::ReadOther | QFile::ExeOther));
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), open.path());
        const QByteArray said = startedAloneSaying(env);
        QVERIFY2(said.contains("is not private to this user"), said.constData());
        QVERIFY(QDir(open.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    void lockOfAnotherUser()
    {
        if (::geteuid() != 0)
            QSKIP("needs root, to give the lock to another user");
        const QString lock = m_handler.runtimePath() + QLatin1Char('/') + kAppId + QStringLiteral(".lock");
        QFile file(lock);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(::chown(QFile::encodeName(lock).constData(), 65534, 65534), 0);
        const QByteArray said = startedAloneSaying(environment());
        QVERIFY2(said.contains("the lock is not this user's file"), said.constData());
        QVERIFY(!QFileInfo::exists(socketPath()));
        QVERIFY(QFile::remove(lock));
    }
};

QTEST_MAIN(TestInstance)
#include "tst_instance.moc"

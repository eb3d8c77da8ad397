// An installation into a scratch prefix, checked the way a desktop uses it:
// the program folder, the bin/ link, icons, desktop entry and AppStream
// metadata, and the installed program started from an unrelated directory.

#include "buildsettings.h"
#include "catalog/catalog.h"
#include "tests/support/process.h"
#include "tests/support/sessionbus.h"
#include "tests/support/x11.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>

#include <signal.h>
#include <unistd.h>

namespace {

// The installed desktop entry, icons, metainfo and D-Bus service are all looked up by this id, and
// it is also the name called on the bus, so changing it means changing each of those together.
const QString kAppId = QStringLiteral("example.kesmira.Kesmira");
const QString kWindowTitle = QStringLiteral("Kesmira - Version" KESMIRA_VERSION);

// A file that cannot be opened and an empty one both come back as an empty array. Callers that
// compare two files must first check that the file exists, or two missing files would count as
// equal.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The cmake that configured the build, so the test installs with the same one.
QString cmakeOfBuild()
{
    // The cache holds a line such as CMAKE_COMMAND:INTERNAL=/usr/bin/cmake; everything after the
    // first '=' is the path. If the cache cannot be read or lacks that line, the name cmake is
    // left to be found through PATH.
    const QByteArray cache = readAll(QStringLiteral(KESMIRA_BUILD_DIR "/CMakeCache.txt"));
    for (const QByteArray &line : cache.split('\n')) {
        if (line.startsWith("CMAKE_COMMAND:INTERNAL="))
            return QString::fromLocal8Bit(line.mid(line.indexOf('=') + 1).trimmed());
    }
    return QStringLiteral("cmake");
}

// The result of one finished command. Check started before exitCode: a tool that is absent and a
// tool that reports an error need different failure messages.
struct Run {
    bool started = false;
    int exitCode = -1;
    QString output;  // standard output and error together
};

Run run(const QString &program, const QStringList &arguments)
{
    // Merged channels let a failed check print the tool's whole report, whichever stream it wrote
    // to.
    support::RunOptions options{.mergeChannels = true};
    options.environment.remove(QStringLiteral("DESTDIR"));  // the prefix alone decides where files land
    const support::ProcessRun done = support::runProcess(program, arguments, options);
    return {done.started, done.exitCode, QString::fromLocal8Bit(done.out)};
}

}  // namespace

class TestInstall : public QObject {
    Q_OBJECT

private:
    // Declared before m_program and so destroyed after it: a process still running is ended before
    // its files are removed.
    QTemporaryDir m_prefix;
    // Keys and values of the [Desktop Entry] group. A key that is absent reads as an empty string,
    // which then fails the comparison that uses it.
    QHash<QString, QString> m_desktopEntry;
    // A member and not a local, so that cleanupTestCase can still stop the program after a failed
    // check has left runsFromAnyDirectory early.
    QProcess m_program;

    QString installed(const QString &relative) const { return m_prefix.filePath(relative); }
    QString installedFolder() const { return installed(QStringLiteral("lib/kesmira")); }

    // Paths of the files a process has open.
    static QSet<QString> openFiles(qint64 pid)
    {
        // Each entry in /proc/<pid>/fd is a link named after a descriptor number, and its target
        // is the open file. QDir::System keeps links to things that are not regular files in the
        // listing. A process that has gone gives an empty set.
        QSet<QString> files;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            files.insert(QFile::symLinkTarget(fds.filePath(fd)));
        return files;
    }

    // The visible window with the main window's title that belongs to `pid`,
    // so a copy started by another test is never mistaken for this one.
    static quint64 findWindowOf(qint64 pid, int timeoutMs)
    {
        // The loop tests the deadline at its end, so at least one search is made even with a
        // timeout of 0.
        QDeadlineTimer deadline(timeoutMs);
        do {
            // xdotool normally accepts a window that meets any one condition; --all requires the
            // pid and the title together. The title is a regular expression there, so it is
            // escaped, as a dot would match any character, and anchored, so a longer title does
            // not match.
            const QByteArray out = x11::run(
                QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                 QLatin1Char('^') + QRegularExpression::escape(kWindowTitle) + QLatin1Char('$')});
            // The output has one window id per line. Splitting empty output still gives one empty
            // element, so first() is valid when nothing was found.
            const QByteArray first = out.split('\n').first().trimmed();
            if (!first.isEmpty())
                return first.toULongLong();
            QThread::msleep(50);
        } while (!deadline.hasExpired());
        // 0 means that no window appeared in time; X11 gives no window that id.
        return 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        // This needs a build tree that is already configured and built, since cmake --install only
        // copies what is there.
        const Run install = run(cmakeOfBuild(), {QStringLiteral("--install"), QStringLiteral(KESMIRA_BUILD_DIR),
                                                 QStringLiteral("--prefix"), m_prefix.path()});
        QVERIFY2(install.started, "cmake did not start");
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));

        const QByteArray desktop = readAll(installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId)));
        QVERIFY2(!desktop.isEmpty(), "no desktop entry installed under the application id");
        // Only the main group is kept. The [Desktop Action find] group has its own Name and Exec,
        // and without this flag its "kesmira --find" command would overwrite the main Exec in the
        // hash.
        bool inEntryGroup = false;
        for (const QByteArray &rawLine : desktop.split('\n')) {
            const QString line = QString::fromUtf8(rawLine).trimmed();
            if (line.startsWith(QLatin1Char('[')))
                inEntryGroup = line == QLatin1String("[Desktop Entry]");
            else if (inEntryGroup && line.contains(QLatin1Char('=')))
                m_desktopEntry.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        }
    }

    void cleanupTestCase()
    {
        // The process is ended outright and waited for, so it has gone before the prefix is
        // deleted.
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }

    // Every file laid out beside the built program, installed unchanged.
    void programFolder_data()
    {
        QTest::addColumn<QString>("relative");
        // The rows come from the source tree, so a file added there is checked without a change
        // here. They are sorted because the directory iterator promises no order.
        const QDir source(QStringLiteral(KESMIRA_SOURCE_DIR "/assets/program-folder"));
        QStringList files;
        QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << source.relativeFilePath(it.next());
        files.sort();
        for (const QString &relative : std::as_const(files))
            QTest::newRow(qPrintable(relative)) << relative;
    }

    void programFolder()
    {
        QFETCH(QString, relative);
        const QString path = QDir(installedFolder()).filePath(relative);
        // The existence check must come before the comparison, because readAll gives an empty
        // array for a missing file, which would equal an empty source file.
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path + QStringLiteral(" is missing")));
        QCOMPARE(readAll(path), readAll(QStringLiteral(KESMIRA_SOURCE_DIR "/assets/program-folder/") + relative));
    }

    // What the program opens from its folder: the animated banners and every
    // playlist the catalog points at.
    void filesTheProgramReads()
    {
        // The names start with a slash because they are appended directly to installedFolder();
        // the playlist targets from the catalog need the same form.
        QStringList needed{QStringLiteral("/new1.gif"), QStringLiteral("/films.gif")};
        QSet<QString> playlists;
        // A std::function, so the lambda can call itself by name while it walks the entries to any
        // depth. The set keeps one copy of a target that several entries share.
        std::function<void(const catalog::Entry &)> collect = [&](const catalog::Entry &entry) {
            if (entry.action == catalog::ActionKind::Playlist)
                playlists.insert(entry.target);
            for (const catalog::Entry &child : entry.children)
                collect(child);
        };
        for (const catalog::Carrier &carrier : catalog::Catalog::builtIn().carriers()) {
            for (const catalog::Entry &menu : carrier.menus)
                collect(menu);
        }
        // This counts distinct playlist files, not menu entries, and must be changed when the
        // catalog gains or loses one. It also keeps the loop below from passing on an empty or
        // partly walked catalog.
        QCOMPARE(playlists.size(), 21);
        needed += playlists.values();
        for (const QString &relative : std::as_const(needed)) {
            QVERIFY2(QFileInfo(installedFolder() + relative).isFile(),
                     qPrintable(relative + QStringLiteral(" is not in the installed program folder")));
        }
    }

    void executableAndLink()
    {
        const QFileInfo executable(installedFolder() + QStringLiteral("/kesmira"));
        QVERIFY(executable.isFile());
        QVERIFY(executable.isExecutable());

        // Only a symbolic link makes the program look in lib/kesmira for its
        // files; a relative one also survives staging under DESTDIR.
        const QFileInfo link(installed(QStringLiteral("bin/kesmira")));
        QVERIFY2(link.isSymLink(), "bin/kesmira is not a symbolic link");
        // readlink gives the link's text as stored, whereas Qt's own call would return it as an
        // absolute path and hide the difference tested here. It writes no terminating zero, so the
        // buffer is zeroed and its last byte is held back.
        char target[4096] = {};
        QVERIFY(::readlink(QFile::encodeName(link.filePath()).constData(), target, sizeof target - 1) > 0);
        QVERIFY2(QFileInfo(QFile::decodeName(target)).isRelative(), target);
        // A dangling link has an empty canonical path, so it fails here too.
        QCOMPARE(link.canonicalFilePath(), executable.canonicalFilePath());

        // The desktop entry's command is the name of that link.
        QCOMPARE(m_desktopEntry.value(QStringLiteral("Exec")), link.fileName());
    }

    void icons_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 32, 48, 64, 128, 256})
            QTest::addRow("%dx%d", size, size) << size;
    }

    // The theme icon the desktop entry names, at each size.
    void icons()
    {
        QFETCH(int, size);
        const QString name = m_desktopEntry.value(QStringLiteral("Icon"));
        QCOMPARE(name, kAppId);
        // Both uses of %1 take the size, so 48 gives
        // share/icons/hicolor/48x48/apps/example.kesmira.Kesmira.png.
        const QString path = installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(name));
        // The image is null both when the file is missing and when it cannot be decoded. Its real
        // size is compared as well, since a picture of another size could lie in the folder.
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path + QStringLiteral(" is missing or unreadable")));
        QCOMPARE(image.size(), QSize(size, size));
    }

    // The --no-net rows keep appstreamcli from checking web addresses, so the result does not
    // depend on a connection.
    void validators_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("desktop entry")
            << QStringLiteral("desktop-file-validate")
            << QStringList{installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId))};
        QTest::newRow("metainfo")
            << QStringLiteral("appstreamcli")
            << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"),
                           installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId))};
        // The tree check also finds the desktop entry the metadata launches.
        QTest::newRow("installed tree")
            << QStringLiteral("appstreamcli")
            << QStringList{QStringLiteral("validate-tree"), QStringLiteral("--no-net"), m_prefix.path()};
    }

    void validators()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        const Run check = run(program, arguments);
        QVERIFY2(check.started, qPrintable(program + QStringLiteral(" is not installed (tools/install-deps.sh --tests)")));
        // The report is printed on success too, so that remarks which leave the exit code at 0
        // still show in the log.
        qInfo().noquote() << check.output.trimmed();
        QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    }

    // The catalog tool: linked from bin/, reading the installed program
    // folder, with its manual page and a bash completion for its name.
    void catalogTool()
    {
        const QFileInfo link(installed(QStringLiteral("bin/kesmira-catalog")));
        QVERIFY2(link.isSymLink(), "bin/kesmira-catalog is not a symbolic link");
        QCOMPARE(link.canonicalFilePath(), QFileInfo(installedFolder() + QStringLiteral("/kesmira-catalog")).canonicalFilePath());

        // A QProcess is used directly because run() sets no working directory. Starting in "/"
        // means that a path relative to the current directory cannot lead to the playlists by
        // chance.
        QProcess tool;
        tool.setWorkingDirectory(QStringLiteral("/"));
        tool.start(link.filePath(), {QStringLiteral("list")});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 0);
        // The temporary path may itself contain a symbolic link, so the expected folder is
        // resolved before it is looked for in the output.
        const QString folder = QFileInfo(installedFolder()).canonicalFilePath();
        QVERIFY2(QString::fromUtf8(tool.readAllStandardOutput()).contains(folder + QStringLiteral("/re_/c1.asx")),
                 "playlists are not taken from the installed program folder");

        // With -l, man reads the given file and does not search its manual path, so a page
        // installed elsewhere on the system cannot stand in for this one.
        const Run page = run(QStringLiteral("man"), {QStringLiteral("-l"), installed(QStringLiteral("share/man/man1/kesmira-catalog.1"))});
        QVERIFY2(page.started, "man is not installed");
        QVERIFY2(page.exitCode == 0 && page.output.contains(QStringLiteral("EXIT STATUS")), qPrintable(page.output));

        const QString completion = installed(QStringLiteral("share/bash-completion/completions/kesmira-catalog"));
        // The script imitates pressing Tab after "kesmira-catalog export --format ". Counted from
        // 0, word 3 is the empty one being completed, and the function leaves its suggestions in
        // COMPREPLY, joined here with a space. If bash does not start, the output is empty and the
        // comparison fails.
        const Run bash = run(QStringLiteral("bash"), {QStringLiteral("-c"),
            QStringLiteral("source '%1' && COMP_WORDS=(kesmira-catalog export --format '') COMP_CWORD=3 "
                           "&& _kesmira_catalog && echo \"${COMPREPLY[*]}\"").arg(completion)});
        QCOMPARE(bash.output.trimmed(), QStringLiteral("m3u xspf"));
    }

    void manualPages_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("launcher") << QStringLiteral("kesmira");
        QTest::newRow("catalog tool") << QStringLiteral("kesmira-catalog");
    }

    // Each command on bin/ has its manual page, which man reads.
    void manualPages()
    {
        QFETCH(QString, command);
        QVERIFY(QFileInfo(installed(QStringLiteral("bin/") + command)).isSymLink());
        const Run page = run(QStringLiteral("man"), {QStringLiteral("-l"), installed(QStringLiteral("share/man/man1/%1.1").arg(command))});
        QVERIFY2(page.started, "man is not installed");
        QVERIFY2(page.exitCode == 0 && page.output.contains(QStringLiteral("NAME")) && page.output.contains(command),
                 qPrintable(page.output));
    }

    // Desktops start it on the session bus (DBusActivatable) and offer its
    // find action: the bus finds the installed service and starts the
    // installed program, which a later start then reaches.
    void desktopActivation()
    {
        QCOMPARE(m_desktopEntry.value(QStringLiteral("DBusActivatable")), QStringLiteral("true"));
        QCOMPARE(m_desktopEntry.value(QStringLiteral("Actions")), QStringLiteral("find;"));
        const QByteArray desktop = readAll(installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId)));
        // The whole group is compared as one block, so the order of its keys matters as well as
        // their values.
        QVERIFY(desktop.contains("\n[Desktop Action find]\nName=Find\nName[zh_CN]=查找\nExec=kesmira --find \"\"\n"));
        const QByteArray service = readAll(installed(QStringLiteral("share/dbus-1/services/%1.service").arg(kAppId)));
        // The expected Exec is the full path inside the scratch prefix, so the service file has to
        // be written for the prefix given at installation.
        QCOMPARE(service, "[D-BUS Service]\nName=" + kAppId.toUtf8() + "\nExec=" + installed(QStringLiteral("bin/kesmira")).toUtf8() + "\n");

        // A bus that knows only this install's services, and a runtime
        // folder of this test's own.
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("runtime"))));
        // The XDG rules require the runtime folder to be accessible to its owner alone.
        QVERIFY(QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // These go into the test's own environment, before the bus is created and before the copy
        // for the child processes is taken, so both see them. XDG_DATA_DIRS names the installed
        // share folder alone, which leaves out the system's services.
        const QList<QPair<const char *, QString>> settings = {
            {"XDG_DATA_DIRS", installed(QStringLiteral("share"))},
            {"XDG_DATA_HOME", home.filePath(QStringLiteral("data"))},
            {"XDG_CONFIG_HOME", home.filePath(QStringLiteral("config"))},
            {"XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime"))}};
        QList<QPair<const char *, QByteArray>> saved;
        for (const auto &[name, value] : settings) {
            // qgetenv gives a null array for an unset variable and an empty one for a variable set
            // to nothing. The restore step relies on this to unset the first and put back the
            // second.
            saved.append({name, qgetenv(name)});
            qputenv(name, value.toUtf8());
        }
        // A guard, because a failed QVERIFY returns at once. Locals are destroyed in reverse
        // order, so the launcher is killed first, then the bus goes, then the variables are
        // restored, and the temporary folder is removed last.
        const auto restore = qScopeGuard([&saved] {
            for (const auto &[name, value] : saved) {
                if (value.isNull())
                    qunsetenv(name);
                else
                    qputenv(name, value);
            }
        });
        SessionBus bus;
        QVERIFY(!bus.address().isEmpty());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());

        QProcess gdbus;
        gdbus.setProcessEnvironment(environment);
        // Nothing owns the name on this bus yet, so the call makes the bus start the service. The
        // object path is the id with slashes for dots, /example/kesmira/Kesmira, built on a copy
        // because replace() changes the string in place. The last argument is the empty set of
        // platform data that Activate takes.
        gdbus.start(QStringLiteral("gdbus"),
                    {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), kAppId,
                     QStringLiteral("--object-path"), QStringLiteral("/") + QString(kAppId).replace(QLatin1Char('.'), QLatin1Char('/')),
                     QStringLiteral("--method"), QStringLiteral("org.freedesktop.Application.Activate"), QStringLiteral("{}")});
        QVERIFY(gdbus.waitForFinished(30000));
        QVERIFY2(gdbus.exitCode() == 0, gdbus.readAllStandardError().constData());
        // The bus started the process, so its pid is not known beforehand; it is read from the
        // window once that appears.
        const quint64 window = x11::findWindowByTitle(kWindowTitle, 0, 15000);
        QVERIFY2(window != 0, "the bus started no launcher");
        // The number is the last word of the property text: one ending in "= 4321" gives 4321.
        // Text that is not a number gives 0.
        const qint64 pid = x11::property(window, QStringLiteral("_NET_WM_PID")).split(' ').last().toLongLong();
        const auto stop = qScopeGuard([pid] {
            // The launcher is not a child of this test, so no QProcess can end it. The check
            // matters because kill with pid 0 would signal the test's own process group.
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        });

        QProcess later;
        later.setProcessEnvironment(environment);
        // The empty QString is passed as a real, empty argument, the same command as the desktop
        // action's.
        later.start(installed(QStringLiteral("bin/kesmira")), {QStringLiteral("--find"), QString()});
        // The second start must end by itself with 0, while the find window is looked for under
        // the first process's pid. Together they show that the request was handed over and not
        // served by a second copy.
        QVERIFY(later.waitForFinished(20000));
        QVERIFY2(later.exitCode() == 0, later.readAllStandardError().constData());
        QVERIFY(x11::findWindowByTitle(QStringLiteral("查找"), pid, 10000) != 0);
    }

    // Started through bin/ from "/", the program still finds its folder and
    // its window carries the class the desktop entry announces.
    void runsFromAnyDirectory()
    {
        m_program.setWorkingDirectory(QStringLiteral("/"));
        // The program's messages go straight to the test's output, so nothing has to read them
        // here.
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start(installed(QStringLiteral("bin/kesmira")), {});
        QVERIFY(m_program.waitForStarted());
        const qint64 pid = m_program.processId();

        const quint64 window = findWindowOf(pid, 15000);
        QVERIFY2(window != 0, "the installed program showed no main window");
        // After the window appears, the program gets a second to open its banners, and one that
        // dies just after showing it is caught by the state check.
        QTest::qWait(1000);
        QCOMPARE(m_program.state(), QProcess::Running);

        // The banners stay open while they play; a program looking in the
        // wrong folder would have nothing open there.
        const QSet<QString> open = openFiles(pid);
        // The kernel reports open files by their resolved paths, so the folder is resolved too, or
        // a symbolic link in the temporary path would make the comparison fail.
        const QDir folder(QFileInfo(installedFolder()).canonicalFilePath());
        for (const char *banner : {"new1.gif", "films.gif"}) {
            const QString path = folder.filePath(QLatin1String(banner));
            QVERIFY2(open.contains(path), qPrintable(path + QStringLiteral(" is not open")));
        }

        // Desktops match StartupWMClass against either half of WM_CLASS
        // (instance, class); without a match the running window gets no icon.
        const QString property = QString::fromUtf8(x11::property(window, QStringLiteral("WM_CLASS")));
        QStringList halves;
        // Each quoted part is captured without its quotes: a property ending in "one", "Two" gives
        // the halves one and Two.
        for (const QRegularExpressionMatch &match : QRegularExpression(QStringLiteral("\"([^\"]*)\"")).globalMatch(property))
            halves << match.captured(1);
        QVERIFY2(halves.contains(m_desktopEntry.value(QStringLiteral("StartupWMClass"))), qPrintable(property));

        // Waiting after the kill leaves the state at NotRunning, so cleanupTestCase has nothing
        // left to do.
        m_program.kill();
        QVERIFY(m_program.waitForFinished());
    }

    // On Wayland a desktop knows the window by its app id alone: it is the
    // installed entry's name, so task switchers show its name and icon.
    void waylandAppIdNamesTheEntry()
    {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer build under WAYLAND_DEBUG was seen to stall in a
        // fresh root midway through its protocol dump; the plain build
        // checks the same app id.
        QSKIP("the app id is checked by the plain build");
#endif
        QVERIFY(QFile::exists(installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId))));
        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        program.setProcessEnvironment(environment);
        // The launcher says its process id first, so that it, and not only
        // the wrapper, is ended: an orphan would hold the bus name and the
        // lock of every later test.
        program.start(QStringLiteral(KESMIRA_SOURCE_DIR "/tests/support/under-weston.sh"),
                      {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo \"launcher $$\"; exec \"$0\""),
                       installed(QStringLiteral("bin/kesmira"))});
        QVERIFY(program.waitForStarted());
        QByteArray said;
        const auto endLauncher = qScopeGuard([&program, &said] {
            program.waitForReadyRead(1000);
            said += program.readAll();
            const QRegularExpressionMatch pid = QRegularExpression(QStringLiteral("launcher (\\d+)")).match(QString::fromUtf8(said));
            if (pid.hasMatch())
                ::kill(pid_t(pid.captured(1).toInt()), SIGTERM);
            if (!program.waitForFinished(10000))
                program.kill();
        });
        const QRegularExpression appId(QStringLiteral("xdg_toplevel@\\d+\\.set_app_id\\(\"([^\"]*)\"\\)"));
        QRegularExpressionMatch found;
        // A sanitizer build on a busy machine takes its time to show.
        const bool shown = QTest::qWaitFor(
            [&] { return said += program.readAll(), (found = appId.match(QString::fromUtf8(said))).hasMatch(); }, 60000);
        QVERIFY2(shown, qPrintable(QStringLiteral("no app id within 60 s; the program and weston said:\n")
                                   + QString::fromUtf8(said.right(3000))));
        QCOMPARE(found.captured(1), kAppId);
    }
};

// The test opens no window itself, and QImage works without a GUI application, so a core
// application is enough.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"

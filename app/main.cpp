#include "app/frmmain.h"
#include "buildsettings.h"
#include "catalog/directory.h"
#include "favourites/habits.h"
#include "instance/commandline.h"
#include "instance/entrylookup.h"
#include "instance/singleinstance.h"
#include "platform/console.h"
#include "platform/windowmanager.h"
#include "userlists/userlists.h"
#include "widgets/controlevents.h"
#include "widgets/fonts.h"
#include "widgets/messagebox.h"
#include "widgets/picture.h"

#include <QApplication>
#include <QScreen>

#include <clocale>

int main(int argc, char *argv[])
{
    // The arguments are read in the user's character set.
    std::setlocale(LC_ALL, "");
    instance::Invocation invocation = instance::parseCommandLine(argc, argv);
    platform::Console console(QStringLiteral("kesmira"));
    switch (invocation.action) {
    case instance::Invocation::Action::Help:
        console.out(instance::usageText());
        return console.finish() ? 0 : 1;
    case instance::Invocation::Action::Version:
        console.out(instance::versionText());
        return console.finish() ? 0 : 1;
    case instance::Invocation::Action::UsageError:
        console.err(QStringLiteral("kesmira: %1\nTry 'kesmira --help' for more information.\n").arg(invocation.error));
        return 2;
    case instance::Invocation::Action::Start:
        break;
    }

    // Before anything else: a later start only hands its request over.
    instance::SingleInstance single(QStringLiteral(KESMIRA_APP_ID));
    const instance::SingleInstance::Start start = single.claim();
    if (start == instance::SingleInstance::Start::Later) {
        QCoreApplication application(argc, argv);
        invocation.request.hints = instance::hintsFromEnvironment();
        const instance::Reply reply = single.forward(invocation.request);
        if (!reply.message.isEmpty())
            console.err(QStringLiteral("kesmira: %1\n").arg(reply.message));
        return reply.exitStatus;
    }
    // An entry asked for on the command line is known before a window shows:
    // an unknown one is the caller's mistake, whatever else is missing.
    const auto unknownEntry = [&](userlists::UserLists &lists) {
        if (invocation.request.kind != instance::Request::Kind::Open)
            return false;
        const instance::ChoosableEntry entry = instance::findChoosableEntry(lists, invocation.request.argument);
        if (!entry.error.isEmpty())
            console.err(QStringLiteral("kesmira: %1\n").arg(entry.error));
        return !entry.error.isEmpty();
    };
    // Qt aborts where no window can be shown; this says why, in a line.
    if (!platform::displayAvailable(argc, argv)) {
        QCoreApplication application(argc, argv);
        catalog::Directory directory;
        userlists::UserLists lists(directory);
        if (unknownEntry(lists))
            return 2;
        console.err(QStringLiteral("kesmira: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set), "
                                   "and no launcher running to ask\n"));
        return 1;
    }
    if (start == instance::SingleInstance::Start::Alone)
        console.err(QStringLiteral("kesmira: runs on its own, later starts cannot reach it: %1\n").arg(single.error()));

    QApplication application(argc, argv);
    // Decoded on a second thread while the window below is built.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const widgets::PicturePrefetch pictures(screen ? screen->devicePixelRatio() : 1.0);
    // No application display name: Qt would append it to every window title.
    // The desktop file name lets Wayland desktops match the window to its entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(KESMIRA_APP_ID));
    widgets::installFontSubstitutes();
    widgets::installQtTranslations();

    // Everything a user can open, their lists and their habits: the window
    // shows them, and they outlive it.
    catalog::Directory directory;
    userlists::UserLists lists(directory);
    favourites::Habits habits(directory);

    if (unknownEntry(lists))
        return 2;

    FrmMain frmMain(directory, lists, habits);
    frmMain.show();
    // Once the window is final: the bus, later starts, and what this start
    // was asked for.
    widgets::afterFirstPaint(&frmMain, [&] {
        const auto carryOut = [&frmMain](const instance::Request &request) { return frmMain.carryOut(request); };
        single.serve(carryOut, [&frmMain](std::function<void(bool)> told) { frmMain.tellWhenForward(std::move(told)); });
        if (invocation.request.kind != instance::Request::Kind::Activate)
            carryOut(invocation.request);
    });
    return application.exec();
}

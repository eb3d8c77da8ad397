// Opens one target in a process of its own, so a test can run it under
// another locale, from another folder, without an opener on the PATH or
// under a process limit.
//
//   open_probe address HEX    a complete target, hex-encoded UTF-8 (so no
//                             locale can touch it on the way in)
//   open_probe playlist HEX   a playlist path relative to the program folder
//   open_probe stream HEX     a stream's address, opened as a channel is
//   open_probe address-with HEX APP
//                             a complete target, opened with one program by
//                             its desktop entry
//
// Standard output gets, for a playlist, "folder found" or "folder missing"
// (whether the program folder as Qt's file classes see it holds the file),
// then one line "box<TAB>title<TAB>text" for each message box the open
// showed, in UTF-8; each box is closed as soon as it is seen.

#include "catalog/opentarget.h"
#include "platform/programfolder.h"
#include "platform/shellopen.h"
#include "widgets/messagebox.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include <cstdio>

namespace {

void recordAndClose(QDialog *box)
{
    QStringList texts;
    for (const QLabel *label : box->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    std::printf("box\t%s\t%s\n", box->windowTitle().toUtf8().constData(), texts.join(QLatin1Char('|')).toUtf8().constData());
    std::fflush(stdout);
    box->reject();
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc != 3 && argc != 4)
        return 2;
    widgets::showOpenReports();
    const QByteArray mode = argv[1];
    const QString target = QString::fromUtf8(QByteArray::fromHex(argv[2]));
    if (mode == "playlist") {
        const bool found = QFileInfo::exists(platform::programFolder() + target);
        std::printf("folder %s\n", found ? "found" : "missing");
        catalog::openProgramFolderPlaylist(target);
    } else if (mode == "address") {
        catalog::openTarget(target);
    } else if (mode == "stream") {
        platform::shellOpenStream(target);
    } else if (mode == "address-with" && argc == 4) {
        platform::shellOpen(target, {.application = QString::fromUtf8(argv[3])});
    } else {
        return 2;
    }
    if (!platform::waitForOpens(30000))
        return 3;

    // A report is queued for the event loop by now: let it show, then end
    // once no box is up.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            recordAndClose(box);
    });
    closer.start();
    QTimer quit;
    quit.setInterval(300);
    QObject::connect(&quit, &QTimer::timeout, [] {
        if (!QApplication::activeModalWidget())
            QCoreApplication::quit();
    });
    quit.start();
    return application.exec();
}

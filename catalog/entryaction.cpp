/*
 * Turns a menu entry into what choosing it does. A stream's target goes to the shell opener as
 * text and a file as encoded bytes, both by way of open(); a help entry goes by name to a runner.
 * The runner and the opened-entry handler are program-wide slots that may be empty, so they are
 * tested before each call.
 */
#include "catalog/entryaction.h"

#include "catalog/opentarget.h"
#include "platform/openreports.h"
#include "platform/shellopen.h"
#include "settings/usersettings.h"

#include <QFile>
#include <QFileInfo>

namespace catalog {
namespace {
HelpCommandRunner &helpCommandRunner()
{
    static HelpCommandRunner runner;
    return runner;
}

EntryOpenedHandler &entryOpenedHandler()
{
    static EntryOpenedHandler handler;
    return handler;
}

void open(const Entry &entry, const QString &application)
{
    // The name is copied into the callback, which therefore does not need the entry to outlive
    // this call. The handler is looked up when the callback runs, so one set in the meantime is
    // the one called.
    platform::OpenOptions options{.application = application, .whenHandedOver = [name = entry.name] {
                                      if (entryOpenedHandler())
                                          entryOpenedHandler()(name);
                                  }};
    // Help and None entries yield no file name and pass through without opening anything.
    if (entry.action == ActionKind::Stream)
        platform::shellOpen(entry.target, std::move(options));
    else if (const QByteArray file = handedOverFile(entry); !file.isEmpty())
        platform::shellOpenFile(file, std::move(options));
}

}  // namespace

void setHelpCommandRunner(HelpCommandRunner runner)
{
    helpCommandRunner() = std::move(runner);
}

void setEntryOpenedHandler(EntryOpenedHandler handler)
{
    entryOpenedHandler() = std::move(handler);
}

bool opensTarget(const Entry &entry)
{
    return entry.action == ActionKind::Stream || entry.action == ActionKind::Playlist
           || entry.action == ActionKind::LocalFile;
}

QString targetKind(const Entry &entry)
{
    if (entry.action == ActionKind::Stream)
        return platform::schemeOf(entry.target.toUtf8());
    // Only the last suffix counts, in lower case: "/re_/x.ASX" and "/re_/x.asx" are both of kind
    // "asx".
    if (entry.action == ActionKind::Playlist || entry.action == ActionKind::LocalFile)
        return QFileInfo(entry.target).suffix().toLower();
    return {};
}

QString handedOverTarget(const Entry &entry)
{
    // Bytes that are not valid UTF-8 are replaced in this text, so opening the file uses
    // handedOverFile() instead.
    if (entry.action == ActionKind::Playlist)
        return QString::fromUtf8(programFolderPlaylistPath(entry.target));
    return entry.action == ActionKind::Stream || entry.action == ActionKind::LocalFile ? entry.target : QString();
}

QByteArray handedOverFile(const Entry &entry)
{
    if (entry.action == ActionKind::Playlist)
        return programFolderPlaylistPath(entry.target);
    return entry.action == ActionKind::LocalFile ? QFile::encodeName(entry.target) : QByteArray();
}

void runEntryAction(const Entry &entry)
{
    switch (entry.action) {
    case ActionKind::Stream:
    case ActionKind::Playlist:
    case ActionKind::LocalFile:
        open(entry, settings::preferredApplication(targetKind(entry)));
        break;
    case ActionKind::Help:
        if (helpCommandRunner())
            helpCommandRunner()(entry.name);
        break;
    case ActionKind::None:
        break;
    }
}

void openEntryWith(const Entry &entry, const QString &application)
{
    open(entry, application);
}

}  // namespace catalog

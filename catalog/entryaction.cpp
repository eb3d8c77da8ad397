#include "catalog/entryaction.h"

#include "catalog/opentarget.h"
#include "platform/openreports.h"
#include "platform/shellopen.h"
#include "settings/usersettings.h"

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
    platform::OpenOptions options{.application = application, .whenHandedOver = [name = entry.name] {
                                      if (entryOpenedHandler())
                                          entryOpenedHandler()(name);
                                  }};
    if (entry.action == ActionKind::Stream)
        platform::shellOpen(entry.target, std::move(options));
    else if (entry.action == ActionKind::Playlist)
        platform::shellOpenFile(programFolderPlaylistPath(entry.target), std::move(options));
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
    return entry.action == ActionKind::Stream || entry.action == ActionKind::Playlist;
}

QString targetKind(const Entry &entry)
{
    if (entry.action == ActionKind::Stream)
        return platform::schemeOf(entry.target.toUtf8());
    if (entry.action == ActionKind::Playlist)
        return QFileInfo(entry.target).suffix().toLower();
    return {};
}

QString handedOverTarget(const Entry &entry)
{
    if (entry.action == ActionKind::Playlist)
        return QString::fromUtf8(programFolderPlaylistPath(entry.target));
    return entry.action == ActionKind::Stream ? entry.target : QString();
}

void runEntryAction(const Entry &entry)
{
    switch (entry.action) {
    case ActionKind::Stream:
    case ActionKind::Playlist:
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

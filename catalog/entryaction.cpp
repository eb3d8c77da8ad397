#include "catalog/entryaction.h"

#include "catalog/opentarget.h"

namespace catalog {
namespace {
HelpCommandRunner &helpCommandRunner()
{
    static HelpCommandRunner runner;
    return runner;
}
}  // namespace

void setHelpCommandRunner(HelpCommandRunner runner)
{
    helpCommandRunner() = std::move(runner);
}

void runEntryAction(const Entry &entry)
{
    switch (entry.action) {
    case ActionKind::Stream:
        openTarget(entry.target);
        break;
    case ActionKind::Playlist:
        openProgramFolderPlaylist(entry.target);
        break;
    case ActionKind::Help:
        if (helpCommandRunner())
            helpCommandRunner()(entry.name);
        break;
    case ActionKind::None:
        break;
    }
}

}  // namespace catalog

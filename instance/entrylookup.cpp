#include "instance/entrylookup.h"

#include "platform/console.h"
#include "userlists/userlists.h"

namespace instance {

ChoosableEntry findChoosableEntry(userlists::UserLists &lists, const QString &nameOrPath)
{
    std::shared_ptr<const userlists::Lists> kept;
    const std::vector<catalog::ReachableEntry> entries = lists.reachableEntries(&kept);
    const QString shown = QLatin1Char('\'') + platform::printable(nameOrPath) + QLatin1Char('\'');
    // Names first: they are unique, captions repeat.
    const catalog::ReachableEntry *found = nullptr;
    for (const catalog::ReachableEntry &entry : entries) {
        if (entry.entry->name == nameOrPath) {
            found = &entry;
            break;
        }
    }
    // The first of a path in menu order, as a user walking the menus meets it.
    for (auto it = entries.begin(); !found && it != entries.end(); ++it) {
        if (it->path.join(QLatin1Char('/')) == nameOrPath)
            found = &*it;
    }
    if (!found)
        return {{}, QStringLiteral("no entry named %1 in the menus (kesmira-catalog list shows them)").arg(shown)};
    // A channel opens as in its menu; another submenu opens nothing.
    if (!found->entry->children.empty() && found->entry->action != catalog::ActionKind::Sources)
        return {{}, QStringLiteral("%1 is a menu, not something to open").arg(shown)};
    if (found->action() == catalog::ActionKind::None)
        return {{}, QStringLiteral("%1 opens nothing").arg(shown)};
    return {found->entry->name, {}};
}

}  // namespace instance

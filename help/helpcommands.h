#pragma once

#include <QString>

#include <vector>

// The commands of the help menu: each either opens one fixed target or shows
// one message box, and keeps no state.
namespace help {

struct Command {
    const char *entry;     // catalog entry name
    QString target;        // opened when set
    QString boxText;       // shown when set, lines joined with CR LF
    QString boxTitle;      // empty: the application title
};

// Every help entry that has an action, in menu order.
const std::vector<Command> &commands();

// Runs the command of the named help entry; unknown names do nothing.
void runHelpCommand(const QString &entryName);

}  // namespace help

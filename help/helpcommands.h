#pragma once

#include <QString>

#include <vector>

// The commands of the help menu, as data: each either opens one fixed target
// or shows one message box (the window runs them), and keeps no state.
namespace help {

struct Command {
    const char *entry;     // catalog entry name
    QString target;        // opened when set
    QString boxText;       // shown when set, lines joined with CR LF
    QString boxTitle;      // empty: the application title
};

// Every help entry that has an action, in menu order.
const std::vector<Command> &commands();

// The command of the named help entry; nullptr for names without one.
const Command *commandOf(const QString &entryName);

}  // namespace help

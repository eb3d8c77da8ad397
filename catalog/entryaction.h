#pragma once

#include "catalog/catalog.h"

#include <functional>

namespace catalog {

// Runs what choosing the entry does: open its stream address, open its
// playlist beside the program, or run its help command. Entries without an
// action do nothing.
void runEntryAction(const Entry &entry);

// Help commands live with the help menu; the program connects them here.
// Until then a help entry does nothing.
using HelpCommandRunner = std::function<void(const QString &entryName)>;
void setHelpCommandRunner(HelpCommandRunner runner);

}  // namespace catalog

#pragma once

#include <QStringList>

namespace catalogtool {

// Exit statuses: every target reachable (or a command that is not a check
// done), a dead target found, and bad usage.
enum ExitStatus { ExitOk = 0, ExitDeadTarget = 1, ExitUsage = 2 };

// Runs "kesmira-catalog COMMAND [OPTIONS]" (arguments include the program
// name) against the built-in catalog, writing to standard output and error.
// A QCoreApplication must exist.
int run(const QStringList &arguments);

}  // namespace catalogtool

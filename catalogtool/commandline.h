#pragma once

#include <QByteArray>
#include <QList>

namespace catalogtool {

// Exit statuses: every target reachable (or a command that is not a check
// done), a dead target found, and bad usage or an error (a file that cannot
// be read or written, standard output lost).
enum ExitStatus { ExitOk = 0, ExitDeadTarget = 1, ExitUsage = 2 };

// Runs "kesmira-catalog COMMAND [OPTIONS]" against the built-in catalog,
// writing to standard output and error. The arguments are the bytes the
// program received, its name first: file names stay exactly as typed.
// A QCoreApplication must exist.
int run(const QList<QByteArray> &arguments);

}  // namespace catalogtool

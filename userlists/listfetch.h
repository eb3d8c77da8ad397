#pragma once

#include "userlists/listproblem.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace userlists {

struct Fetched {
    std::optional<ListProblem> error;  // why nothing usable came; none on success
    QByteArray body;
    QByteArray contentType;
};

// Fetches a list from an http or https address with the update check's
// limits: one deadline for the whole transfer, a few redirects and never
// from https to http, at most the size a list may have, an error status
// refused. `done` runs once on the calling thread, unless `context` is
// deleted first, which ends the transfer.
void fetchList(const QString &address, QObject *context, std::function<void(Fetched)> done);

// Whether the text is an address a list can be fetched from.
bool isListAddress(const QString &text);

}  // namespace userlists

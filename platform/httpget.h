#pragma once

#include "platform/internettransfer.h"

#include <QString>

namespace platform {

// One HTTP GET at a time, as the transfer control runs it. Implemented over
// QtNetwork in a module of its own (modules/kesmira-http.so beside the
// program), which the control loads with the first transfer.
class HttpGet {
public:
    virtual ~HttpGet() = default;
    // Starts fetching, ending any transfer still running; `finished` is
    // called once, when the transfer has ended, unless it is cancelled.
    virtual void get(const QString &url, int deadlineMs, InternetTransfer::Finished finished) = 0;
    virtual bool running() const = 0;
    // Ends the current request without a call of its `finished`, and closes
    // every connection still open.
    virtual void cancel() = 0;
};

}  // namespace platform

// The module's one entry point, kesmira_new_http_get: a new HttpGet, owned
// by the caller.
using NewHttpGetFunction = platform::HttpGet *(*)();

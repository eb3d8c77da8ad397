#pragma once

#include "net/internettransfer.h"

#include <QString>
#include <QtPlugin>

namespace net {

// One HTTP GET at a time, as the transfer control runs it. Implemented over
// QtNetwork in a module of its own (modules/kesmira-http.so beside the
// program), which the control loads with the first transfer.
class HttpGet {
public:
    virtual ~HttpGet() = default;
    // Starts fetching, ending any transfer still running; `finished` is
    // called once, when the transfer has ended, unless it is cancelled.
    // A body of more than `maxBodyBytes` ends the transfer as TooLarge.
    virtual void get(const QString &url, int deadlineMs, qint64 maxBodyBytes, InternetTransfer::Finished finished) = 0;
    // Ends the current request without a call of its `finished`, and closes
    // every connection still open.
    virtual void cancel() = 0;
};

// What the module's one object offers: new transfers, owned by the caller.
// The module is a Qt plugin, so Qt refuses one built for another Qt version
// or against another version of this interface before any of it runs.
class HttpGetFactory {
public:
    virtual ~HttpGetFactory() = default;
    virtual HttpGet *newHttpGet() = 0;
};

}  // namespace net

#define KESMIRA_HTTP_GET_FACTORY_IID "example.kesmira.HttpGetFactory/3"
Q_DECLARE_INTERFACE(net::HttpGetFactory, KESMIRA_HTTP_GET_FACTORY_IID)

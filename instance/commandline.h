#pragma once

#include "instance/request.h"

#include <QString>

// The launcher's command line: what a start asks for.
namespace instance {

struct Invocation {
    enum class Action {
        Start,       // run, or hand `request` to the launcher running
        Help,        // print usageText()
        Version,     // print versionText()
        UsageError,  // print `error`; exit status 2
    };
    Action action = Action::Start;
    Request request = {};
    QString error = {};
};

// Reads the arguments as the program received them: values are bytes in
// the locale's character set (a menu path typed under a GBK locale). Qt's
// own options (-platform xcb, -style=fusion…) are left to Qt.
Invocation parseCommandLine(int argc, const char *const *argv);

QString usageText();
QString versionText();

}  // namespace instance

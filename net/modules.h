#pragma once

#include <QObject>
#include <QString>

// The program's own modules (modules/<name>.so beside the executable):
// parts that need libraries the window does without at start, QtNetwork
// above all, loaded the first time they are used.
namespace net {

// The module's path in the executable's own folder; modules are loaded by
// this path alone, never from a search path.
QString modulePath(const QString &name);

// Why a module could not be used, for the one who words it.
struct ModuleProblem {
    enum class Fault {
        Missing,    // no such file
        NotLoaded,  // Qt refused it: `loaderError` holds Qt's own words
        Foreign,    // a plugin, but not this program's module of its kind
    };
    QString path;
    Fault fault = Fault::Missing;
    QString loaderError = {};
};

struct LoadedModule {
    QObject *root = nullptr;  // the module's one object; nullptr when unusable
    ModuleProblem problem;    // why there is none
};

// Loads the module once per path and keeps it to the end of the program:
// objects made by it live on. Qt refuses a module built for another Qt
// version before any of it runs; one whose object does not offer the
// interface `iid` is refused too. `what` names the module in messages
// ("HTTP": "Cannot load the HTTP module …").
LoadedModule loadModule(const QString &path, const char *iid, const QString &what);

}  // namespace net

/*
 * Finds, loads and remembers modules by path. Failures are remembered like successes, so a file
 * put in place after a failed load is not noticed until the program starts again.
 */
#include "net/modules.h"

#include "platform/programfolder.h"

#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>

namespace net {

QString modulePath(const QString &name)
{
    return platform::executableFolder() + QStringLiteral("/modules/") + name + QStringLiteral(KESMIRA_MODULE_SUFFIX);
}

LoadedModule loadModule(const QString &path, const char *iid, const QString &what)
{
    static QHash<QString, LoadedModule> loaded;
    if (const auto found = loaded.constFind(path); found != loaded.cend())
        return found.value();
    using Fault = ModuleProblem::Fault;
    // The fault starts as Missing, its default, which is why the branch for an absent file sets
    // only the log text.
    LoadedModule module{nullptr, {path}};
    QString why;  // for the log
    if (!QFileInfo(path).isFile()) {
        why = QStringLiteral("no such file");
    } else {
        // The loader going out of scope does not unload the plugin; only unload() would, so root
        // stays valid.
        QPluginLoader loader(path);
        module.root = loader.instance();
        if (!module.root) {
            module.problem.fault = Fault::NotLoaded;
            module.problem.loaderError = why = loader.errorString();
        } else if (!module.root->qt_metacast(iid)) {
            // qt_metacast returns null when the object does not list iid among its interfaces.
            module.root = nullptr;
            module.problem.fault = Fault::Foreign;
            why = QStringLiteral("not the %1 module of this program").arg(what);
        }
    }
    if (!module.root)
        qWarning("Cannot load the %s module %s: %s", qUtf8Printable(what), qUtf8Printable(path), qUtf8Printable(why));
    loaded.insert(path, module);
    return module;
}

}  // namespace net

// GIO, resolved from its library when the first target is opened.

#include "platform/gio_unix.h"

#include <QLibrary>
#include <QMimeDatabase>

#include <optional>
#include <system_error>
#include <thread>

// GLib names a struct member "signals", which Qt defines as a keyword; no
// Qt object is declared below.
#undef signals
#include <gio/gio.h>

namespace platform::gio {
namespace {

// The few GIO functions the opener calls, resolved from the library when the
// first target is opened.
struct Gio {
    decltype(&g_content_type_guess) contentTypeGuess = nullptr;
    decltype(&g_free) free = nullptr;
    decltype(&g_clear_error) clearError = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_file_new_for_path) fileNewForPath = nullptr;
    decltype(&g_app_info_get_default_for_uri_scheme) defaultForUriScheme = nullptr;
    decltype(&g_app_info_get_default_for_type) defaultForType = nullptr;
    decltype(&g_app_info_launch_default_for_uri) launchDefaultForUri = nullptr;
    decltype(&g_app_info_launch) launch = nullptr;
};

template <typename Function>
bool resolve(QLibrary &library, Function &function, const char *name)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

// GIO as loaded once for the whole program; nullptr where it cannot be
// loaded, and xdg-open does all the opening. The library stays loaded: GLib
// keeps threads and types of its own once used.
const Gio *gio()
{
    static const std::optional<Gio> loaded = []() -> std::optional<Gio> {
        QLibrary library(QStringLiteral("gio-2.0"), 0);
        Gio g;
        // GLib's own functions come through GIO, which depends on them.
        const bool complete = resolve(library, g.contentTypeGuess, "g_content_type_guess")
                              && resolve(library, g.free, "g_free")
                              && resolve(library, g.clearError, "g_clear_error")
                              && resolve(library, g.objectUnref, "g_object_unref")
                              && resolve(library, g.fileNewForPath, "g_file_new_for_path")
                              && resolve(library, g.defaultForUriScheme, "g_app_info_get_default_for_uri_scheme")
                              && resolve(library, g.defaultForType, "g_app_info_get_default_for_type")
                              && resolve(library, g.launchDefaultForUri, "g_app_info_launch_default_for_uri")
                              && resolve(library, g.launch, "g_app_info_launch");
        return complete ? std::optional<Gio>(g) : std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}

}  // namespace

QString contentTypeOf(const QByteArray &path)
{
    const Gio *g = gio();
    if (!g)
        return QMimeDatabase().mimeTypeForFile(QString::fromLocal8Bit(path), QMimeDatabase::MatchExtension).name();
    gboolean uncertain = false;
    gchar *type = g->contentTypeGuess(path.constData(), nullptr, 0, &uncertain);
    const QString result = QString::fromUtf8(type);
    g->free(type);
    return result;
}

namespace {

// GLib ends the program when it cannot start a thread it needs, and GIO's
// first look at the registry starts one (as its first launch with a session
// bus does). Under a process limit that would end the launcher, so GIO is
// used only while one more thread can be had.
bool threadAvailable()
{
    try {
        std::thread([] {}).join();
    } catch (const std::system_error &) {
        return false;
    }
    return true;
}

// Takes a registered application, if any, and lets it go again.
bool registered(GAppInfo *application)
{
    if (!application)
        return false;
    gio()->objectUnref(application);
    return true;
}

// GIO loaded, and safe to call now.
bool usable()
{
    return gio() && threadAvailable();
}

}  // namespace

bool loaded()
{
    return gio() != nullptr;
}

// Unable to look, the launcher goes by xdg-open's word.
bool anythingRegisteredForScheme(const QString &scheme)
{
    return usable() && registered(gio()->defaultForUriScheme(scheme.toLatin1().constData()));
}

bool anythingRegisteredForFile(const QByteArray &path)
{
    return usable() && registered(gio()->defaultForType(contentTypeOf(path).toUtf8().constData(), false));
}

bool openAddress(const QByteArray &address)
{
    if (!usable())
        return false;
    const Gio &g = *gio();
    GError *error = nullptr;
    const bool opened = g.launchDefaultForUri(address.constData(), nullptr, &error);
    // The message may hold the target; only the fact is reported.
    g.clearError(&error);
    return opened;
}

bool openFile(const QByteArray &path)
{
    if (!usable())
        return false;
    const Gio &g = *gio();
    GAppInfo *application = g.defaultForType(contentTypeOf(path).toUtf8().constData(), false);
    if (!application)
        return false;
    GError *error = nullptr;
    GFile *file = g.fileNewForPath(path.constData());
    GList files = {file, nullptr, nullptr};
    const bool opened = g.launch(application, &files, nullptr, &error);
    g.objectUnref(file);
    g.objectUnref(application);
    g.clearError(&error);
    return opened;
}

}  // namespace platform::gio

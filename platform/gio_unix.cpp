// GIO, resolved from its library when the first target is opened.

#include "platform/gio_unix.h"

#include <QLibrary>
#include <QMimeDatabase>

#include <algorithm>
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
    decltype(&g_app_info_launch_uris) launchUris = nullptr;
    decltype(&g_app_info_get_all_for_type) allForType = nullptr;
    decltype(&g_app_info_get_all) all = nullptr;
    decltype(&g_app_info_get_supported_types) supportedTypes = nullptr;
    decltype(&g_app_info_get_id) id = nullptr;
    decltype(&g_app_info_get_name) name = nullptr;
    decltype(&g_app_info_get_icon) icon = nullptr;
    decltype(&g_app_info_should_show) shouldShow = nullptr;
    decltype(&g_icon_to_string) iconToString = nullptr;
    decltype(&g_list_free_full) listFreeFull = nullptr;
    // GDesktopAppInfo's header is GIO's Unix part; the one function needed
    // from it is declared here instead.
    GAppInfo *(*desktopAppInfoNew)(const char *desktopId) = nullptr;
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
                              && resolve(library, g.launch, "g_app_info_launch")
                              && resolve(library, g.launchUris, "g_app_info_launch_uris")
                              && resolve(library, g.allForType, "g_app_info_get_all_for_type")
                              && resolve(library, g.all, "g_app_info_get_all")
                              && resolve(library, g.supportedTypes, "g_app_info_get_supported_types")
                              && resolve(library, g.id, "g_app_info_get_id")
                              && resolve(library, g.name, "g_app_info_get_name")
                              && resolve(library, g.icon, "g_app_info_get_icon")
                              && resolve(library, g.shouldShow, "g_app_info_should_show")
                              && resolve(library, g.iconToString, "g_icon_to_string")
                              && resolve(library, g.listFreeFull, "g_list_free_full")
                              && resolve(library, g.desktopAppInfoNew, "g_desktop_app_info_new");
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

namespace {

// Hands the file to the program, then lets the program go; false for none.
bool launchFile(GAppInfo *application, const QByteArray &path)
{
    if (!application)
        return false;
    const Gio &g = *gio();
    GError *error = nullptr;
    GFile *file = g.fileNewForPath(path.constData());
    GList files = {file, nullptr, nullptr};
    const bool opened = g.launch(application, &files, nullptr, &error);
    g.objectUnref(file);
    g.objectUnref(application);
    g.clearError(&error);
    return opened;
}

GAppInfo *applicationById(const QString &application)
{
    return gio()->desktopAppInfoNew(application.toUtf8().constData());
}

}  // namespace

bool openFile(const QByteArray &path)
{
    return usable() && launchFile(gio()->defaultForType(contentTypeOf(path).toUtf8().constData(), false), path);
}

namespace {

QString iconNameOf(GAppInfo *info)
{
    GIcon *icon = gio()->icon(info);
    if (!icon)
        return {};
    gchar *text = gio()->iconToString(icon);
    QString name = QString::fromUtf8(text);
    gio()->free(text);
    // A themed icon with fallbacks serialises as ". GThemedIcon name fallback…".
    if (name.startsWith(QLatin1String(". GThemedIcon ")))
        name = name.section(QLatin1Char(' '), 2, 2);
    return name;
}

}  // namespace

std::vector<Application> applicationsForType(const QString &contentType)
{
    std::vector<Application> applications;
    if (!usable())
        return applications;
    const Gio &g = *gio();
    const QByteArray type = contentType.toUtf8();
    QString defaultId;
    if (GAppInfo *preferred = g.defaultForType(type.constData(), false)) {
        defaultId = QString::fromUtf8(g.id(preferred));
        g.objectUnref(preferred);
    }
    const auto add = [&](GAppInfo *info) {
        const QString id = QString::fromUtf8(g.id(info));
        const bool listed = std::any_of(applications.begin(), applications.end(),
                                        [&id](const Application &a) { return a.id == id; });
        if (id.isEmpty() || listed || (!g.shouldShow(info) && id != defaultId))
            return;
        Application application{id, QString::fromUtf8(g.name(info)), iconNameOf(info), id == defaultId};
        if (application.isDefault)
            applications.insert(applications.begin(), std::move(application));
        else
            applications.push_back(std::move(application));
    };
    GList *registered = g.allForType(type.constData());
    for (GList *item = registered; item; item = item->next)
        add(static_cast<GAppInfo *>(item->data));
    g.listFreeFull(registered, g.objectUnref);
    // GIO finds a program by its type only where its folder has a cache of
    // types (update-desktop-database); one installed by hand into the
    // user's folder has none, yet its entry names the type.
    GList *all = g.all();
    for (GList *item = all; item; item = item->next) {
        auto *info = static_cast<GAppInfo *>(item->data);
        const char **types = g.supportedTypes(info);
        for (int i = 0; types && types[i]; ++i) {
            if (type == types[i]) {
                add(info);
                break;
            }
        }
    }
    g.listFreeFull(all, g.objectUnref);
    return applications;
}

namespace {

// Hands the address to the program, then lets the program go; false for none.
bool launchAddress(GAppInfo *application, const QByteArray &address)
{
    if (!application)
        return false;
    GError *error = nullptr;
    // The address's bytes as they are: the program receives them as its argument.
    GList uris = {const_cast<char *>(address.constData()), nullptr, nullptr};
    const bool opened = gio()->launchUris(application, &uris, nullptr, &error);
    gio()->clearError(&error);
    gio()->objectUnref(application);
    return opened;
}

}  // namespace

bool openAddressAsType(const QString &contentType, const QByteArray &address)
{
    return usable() && launchAddress(gio()->defaultForType(contentType.toUtf8().constData(), false), address);
}

bool applicationExists(const QString &application)
{
    return usable() && registered(applicationById(application));
}

bool openAddressWith(const QString &application, const QByteArray &address)
{
    return usable() && launchAddress(applicationById(application), address);
}

bool openFileWith(const QString &application, const QByteArray &path)
{
    return usable() && launchFile(applicationById(application), path);
}

std::vector<Application> applicationsForScheme(const QString &scheme)
{
    return applicationsForType(QStringLiteral("x-scheme-handler/") + scheme);
}

std::vector<Application> applicationsForFile(const QByteArray &path)
{
    return applicationsForType(contentTypeOf(path));
}

}  // namespace platform::gio

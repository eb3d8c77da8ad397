/*
 * Turns the program's arguments into one Invocation and holds the texts for help and version.
 * parseCommandLine() walks the arguments once from left to right: the launcher's own options fill
 * in the request, Qt's options are recognised only to be passed over, and anything else is a usage
 * error. The first help, version or error met ends the walk, so "--open x --help" gives Help but
 * "--bad --help" gives UsageError.
 */
#include "instance/commandline.h"

#include "buildsettings.h"
#include "platform/console.h"
#include "platform/localecharset.h"

#include <QByteArrayList>

namespace instance {
namespace {

// Options QApplication takes itself, by whether a value follows them.
const QByteArrayList kQtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "style", "stylesheet", "display", "geometry", "title", "name",
    "visual", "font", "fn", "bg", "background", "fg", "foreground", "btn", "button", "qmljsdebugger"};
// Both lists hold names without dashes, because the parser strips one or two before looking them
// up.
const QByteArrayList kQtOptionsAlone = {"reverse", "widgetcount", "nograb", "dograb", "sync", "cmap"};

QString shown(const QByteArray &argument)
{
    return QLatin1Char('\'') + platform::printable(platform::fromLocaleCharset(argument)) + QLatin1Char('\'');
}

}  // namespace

Invocation parseCommandLine(int argc, const char *const *argv)
{
    // Without arguments this is returned as it stands: Start, with a request to activate.
    Invocation invocation;
    bool requested = false;
    const auto usageError = [](const QString &error) { return Invocation{Invocation::Action::UsageError, {}, error}; };
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-h" || argument == "--help")
            return {Invocation::Action::Help};
        if (argument == "--version")
            return {Invocation::Action::Version};

        // --open NAME, --open=NAME, and the same for --find.
        const qsizetype equals = argument.indexOf('=');
        // Only the first '=' separates, so "--open=a=b" has the value "a=b". In the other form the
        // next argument is taken whatever it looks like: "--open --help" asks for an entry named
        // "--help".
        const QByteArray option = equals < 0 ? argument : argument.left(equals);
        if (option == "--open" || option == "--find") {
            QByteArray value;
            if (equals >= 0)
                value = argument.mid(equals + 1);
            else if (i + 1 < argc)
                value = argv[++i];
            else
                return usageError(QStringLiteral("option '%1' needs a value").arg(QLatin1String(option)));
            // Refuses the same option given twice as well, since a Request holds a single kind and
            // argument.
            if (requested)
                return usageError(QStringLiteral("--open and --find ask for one thing each; give only one"));
            requested = true;
            const bool open = option == "--open";
            invocation.request.kind = open ? Request::Kind::Open : Request::Kind::Find;
            invocation.request.argument = platform::fromLocaleCharset(value);
            // Tested after decoding and for --open only: "--find=" is valid and asks for an empty
            // query.
            if (open && invocation.request.argument.isEmpty())
                return usageError(QStringLiteral("--open needs the name or menu path of an entry"));
            continue;
        }

        // "-style" and "--style" are treated alike. A lone "-" leaves an empty name, which ends as
        // an unknown option.
        QByteArray bare = argument;
        if (bare.startsWith("--"))
            bare = bare.mid(2);
        else if (bare.startsWith('-'))
            bare = bare.mid(1);
        else
            return usageError(QStringLiteral("unexpected argument %1").arg(shown(argument)));
        const QByteArray qtOption = bare.contains('=') ? bare.left(bare.indexOf('=')) : bare;
        // Compared with its "=value" part still on, so "-sync=1" is not accepted as "sync" and
        // falls through to the unknown option.
        if (kQtOptionsAlone.contains(bare))
            continue;
        if (kQtOptionsWithValue.contains(qtOption) && bare.contains('='))
            continue;
        if (kQtOptionsWithValue.contains(bare)) {
            if (i + 1 >= argc)
                return usageError(QStringLiteral("option %1 needs a value").arg(shown(argument)));
            // Steps over the value: in "-platform xcb" the "xcb" would otherwise be read next and
            // refused as an unexpected argument.
            ++i;
            continue;
        }
        return usageError(QStringLiteral("unknown option %1").arg(shown(argument)));
    }
    return invocation;
}

QString usageText()
{
    // The exit statuses named here are those of Reply::exitStatus and Action::UsageError, so they
    // have to change together.
    return QStringLiteral(
        "Usage: kesmira [--open NAME|PATH | --find QUERY]\n"
        "Launcher of free online films, TV series and live TV channels.\n"
        "One launcher runs per user: a later start brings its window forward,\n"
        "or hands it what the options ask for.\n"
        "\n"
        "  --open NAME|PATH  open an entry as choosing it in its menu does: by its\n"
        "                    name (movi213a) or its menu path, captions joined by\n"
        "                    '/' (华语影视/《功夫》/地址一); see kesmira-catalog list\n"
        "  --find QUERY      bring the window forward with the find list showing\n"
        "                    QUERY; an empty QUERY shows favourites and recent opens\n"
        "  -h, --help        show this help and exit\n"
        "  --version         show the version and exit\n"
        "\n"
        "Qt's own options (such as -platform) are accepted.\n"
        "Exit status: 0 done, 1 the running launcher could not be reached,\n"
        "2 an unknown option or entry.\n");
}

QString versionText()
{
    // The literals are joined at compile time, so KESMIRA_VERSION has to be a string literal.
    return QStringLiteral("kesmira " KESMIRA_VERSION "\n");
}

}  // namespace instance

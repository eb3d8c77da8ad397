/*
 * Renders reachable catalog entries in three forms: an indented tree, one menu path a line, or
 * JSON. All of them take a stream's or file's target from openedTarget(), so password masking is
 * decided in one place. The two text forms share namedAndOpened() for the end of a line and pass
 * their fields through printable(), while the JSON form stores them as they are and leaves the
 * escaping to QJsonDocument.
 */
#include "catalogtool/listing.h"

#include "catalog/entryaction.h"
#include "catalog/streamaddress.h"
#include "help/helpcommands.h"
#include "platform/console.h"
#include "platform/localecharset.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace catalogtool {
namespace {

using platform::printable;

// These words are the "action" values in the JSON output, so changing one changes what its readers
// have to match.
QString actionName(catalog::ActionKind action)
{
    switch (action) {
    case catalog::ActionKind::Stream:
        return QStringLiteral("stream");
    case catalog::ActionKind::Playlist:
        return QStringLiteral("playlist");
    case catalog::ActionKind::LocalFile:
        return QStringLiteral("file");
    case catalog::ActionKind::Help:
        return QStringLiteral("help");
    case catalog::ActionKind::Sources:
        return QStringLiteral("sources");
    case catalog::ActionKind::None:
        break;
    }
    return QStringLiteral("none");
}

// What a help entry does: the page or address it opens, or its box.
QString helpOpens(const QString &entryName)
{
    for (const help::Command &command : help::commands()) {
        if (entryName != QLatin1String(command.entry))
            continue;
        // A target wins over a box title; the first command registered for the entry decides.
        if (!command.target.isEmpty())
            return command.target;
        // A command without a title of its own reads as (shows the box "Kesmira").
        return QStringLiteral("(shows the box \"%1\")").arg(command.boxTitle.isEmpty() ? QStringLiteral("Kesmira") : command.boxTitle);
    }
    return QStringLiteral("(does nothing)");
}

}  // namespace

QString OpenedTarget::shown() const
{
    // Decoding is for display only; `file` keeps the bytes that name the file on disk.
    return isFile() ? platform::fromLocaleCharset(file) : address;
}

OpenedTarget openedTarget(const catalog::ReachableEntry &entry, bool showPasswords)
{
    switch (entry.action()) {
    case catalog::ActionKind::Stream:
        // The file part stays empty, which is how isFile() tells a stream from a file.
        return {showPasswords ? entry.entry->target : catalog::maskedPassword(entry.entry->target), {}};
    case catalog::ActionKind::Playlist:
    case catalog::ActionKind::LocalFile:
        return {{}, catalog::handedOverFile(*entry.entry)};
    case catalog::ActionKind::Help:
    case catalog::ActionKind::Sources:
    case catalog::ActionKind::None:
        break;
    }
    return {};
}

namespace {

// What follows an entry's caption or path on its line: "  [name]", what
// choosing it opens, and the line's end.
QString namedAndOpened(const catalog::ReachableEntry &entry, bool showPasswords)
{
    QString text = QLatin1String("  [") + printable(entry.entry->name) + QLatin1Char(']');
    if (entry.action() == catalog::ActionKind::Help)
        text += QLatin1String("  ") + printable(helpOpens(entry.entry->name));
    else if (entry.opensTarget())
        text += QLatin1String("  ") + printable(openedTarget(entry, showPasswords).shown());
    return text + QLatin1Char('\n');
}

}  // namespace

QString listAsText(const std::vector<catalog::ReachableEntry> &entries, bool showPasswords)
{
    QString text;
    QString category;
    for (const catalog::ReachableEntry &entry : entries) {
        // The heading is printed when the category changes, so entries must arrive grouped: the
        // order A, B, A would print A twice. front() needs a path with at least one part.
        if (entry.path.front() != category) {
            category = entry.path.front();
            text += printable(category) + QLatin1Char('\n');
        }
        // Depth 0 is indented by 2 blanks and depth 2 by 6, which keeps every entry to the right
        // of its heading.
        text += QString(2 * (entry.depth() + 1), QLatin1Char(' ')) + printable(entry.entry->caption)
              + namedAndOpened(entry, showPasswords);
    }
    return text;
}

QString listAsPaths(const std::vector<catalog::ReachableEntry> &entries, bool showPasswords)
{
    QString text;
    for (const catalog::ReachableEntry &entry : entries) {
        text += printable(catalog::joinedMenuPath(entry.path)) + namedAndOpened(entry, showPasswords);
    }
    return text;
}

QByteArray listAsJson(const std::vector<catalog::ReachableEntry> &entries, bool showPasswords)
{
    QJsonArray array;
    for (const catalog::ReachableEntry &entry : entries) {
        QJsonObject object{
            {QStringLiteral("name"), entry.entry->name},
            {QStringLiteral("caption"), entry.entry->caption},
            {QStringLiteral("path"), QJsonArray::fromStringList(entry.path)},
            {QStringLiteral("depth"), entry.depth()},
            {QStringLiteral("action"), actionName(entry.action())},
        };
        // The key is left out, not set to an empty string, when there is no target, so a reader
        // has to test for it.
        if (entry.opensTarget())
            object.insert(QStringLiteral("target"), openedTarget(entry, showPasswords).shown());
        array.append(object);
    }
    // No entries give an empty array, which is still a valid document.
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

}  // namespace catalogtool

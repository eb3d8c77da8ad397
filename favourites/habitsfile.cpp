/*
 * Turns the habits file into HabitsData and back, and decides what happens to a file that cannot
 * be used. readHabits() fetches the bytes, parseHabits() checks the JSON and its format number,
 * and parse() checks the two lists. A file that fails is renamed by setAsideProblem(), which frees
 * the name for the next save; if the name cannot be freed, leaveAlone tells the caller not to
 * write. Saving takes two steps, habitsToJson() and then writeHabits(), so that the second needs
 * only bytes and can run on another thread.
 */
#include "favourites/habitsfile.h"

#include "platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace favourites {
namespace {

// Catalog names are short identifiers ("movi213a"); a list never needs more.
constexpr int kMaxNames = 1000;
// Counted in UTF-16 units: 64 pass, 65 make the whole file damaged.
constexpr qsizetype kMaxNameLength = 64;

bool isName(const QJsonValue &value)
{
    const QString name = value.toString();
    return value.isString() && !name.isEmpty() && name.size() <= kMaxNameLength;
}

// One value of the wrong kind refuses the whole file, while repeated names and names past the
// limit are dropped quietly.
std::optional<HabitsData> parse(const QJsonObject &root)
{
    HabitsData data;
    const QJsonValue favourites = root.value(QLatin1String("favourites"));
    const QJsonValue recent = root.value(QLatin1String("recent"));
    // A missing list is allowed and reads as empty; one present with another type is not.
    if ((!favourites.isUndefined() && !favourites.isArray()) || (!recent.isUndefined() && !recent.isArray()))
        return std::nullopt;
    for (const QJsonValue &value : favourites.toArray()) {
        if (!isName(value))
            return std::nullopt;
        // The first place of a repeated name counts: a, b, a becomes a, b.
        if (!data.favourites.contains(value.toString()) && data.favourites.size() < kMaxNames)
            data.favourites.append(value.toString());
    }
    for (const QJsonValue &value : recent.toArray()) {
        const QJsonObject open = value.toObject();
        // A missing or non-string time becomes an empty string, which gives an invalid date and so
        // refuses the file.
        const QDateTime when = QDateTime::fromString(open.value(QLatin1String("opened")).toString(), Qt::ISODate);
        if (!isName(open.value(QLatin1String("name"))) || !when.isValid())
            return std::nullopt;
        const QString name = open.value(QLatin1String("name")).toString();
        // The list is stored newest first, so the occurrence kept is the latest open.
        const bool seen = std::any_of(data.recent.begin(), data.recent.end(),
                                      [&name](const RecentOpen &earlier) { return earlier.name == name; });
        if (!seen && int(data.recent.size()) < kMaxNames)
            data.recent.push_back({name, when.toUTC()});
    }
    return data;
}

HabitsRead setAsideProblem(const QString &path, const char *suffix, catalog::Problem::Cause cause)
{
    // An empty result means the rename failed and the file still has its name. The problem then
    // carries the old path and leaveAlone is set; otherwise it carries the new path and saving may
    // go on.
    const QString aside = platform::setFileAside(path, QLatin1String(suffix));
    if (aside.isEmpty())
        return {{}, catalog::Problem{catalog::Problem::Kind::HabitsLeftAlone, path, cause}, true};
    return {{}, catalog::Problem{catalog::Problem::Kind::HabitsSetAside, aside, cause}, false};
}

}  // namespace

HabitsRead readHabits(const QString &path)
{
    const platform::FileContent file = platform::readRegularFile(QFile::encodeName(path), kMaxHabitsFileSize);
    // No problem and leaveAlone false, so the first save may create the file.
    if (file.missing)
        return {};
    if (!file.ok()) {
        if (QFileInfo(path).isFile())  // too large, or unreadable
            return setAsideProblem(path, "damaged", catalog::Problem::Cause::Unreadable);
        return {{}, catalog::Problem{catalog::Problem::Kind::HabitsLeftAlone, path, catalog::Problem::Cause::NotAFile},
                true};
    }
    const ParsedHabits parsed = parseHabits(file.bytes);
    if (!parsed.data) {
        // A newer file gets its own suffix, which keeps it apart from damaged ones.
        const bool newer = parsed.cause == catalog::Problem::Cause::Newer;
        return setAsideProblem(path, newer ? "newer" : "damaged", parsed.cause);
    }
    return {*parsed.data, std::nullopt, false};
}

ParsedHabits parseHabits(const QByteArray &bytes)
{
    using Cause = catalog::Problem::Cause;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject root = document.object();
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !root.value(QLatin1String("format")).isDouble())
        return {std::nullopt, Cause::Damaged};
    // Tested before the lists are parsed, so a format 2 file with differently shaped lists is
    // reported as newer, not damaged.
    if (root.value(QLatin1String("format")).toInt() > kHabitsFormat)
        return {std::nullopt, Cause::Newer};
    std::optional<HabitsData> data = parse(root);
    // Moving from an optional leaves it engaged, so the test after the move still tells whether
    // parse() succeeded.
    return {std::move(data), data ? Cause::None : Cause::Damaged};
}

QByteArray habitsToJson(const HabitsData &data)
{
    QJsonArray recent;
    // ISODate keeps whole seconds, so an open read back from the file has lost its milliseconds.
    for (const RecentOpen &open : data.recent)
        recent.append(QJsonObject{{QStringLiteral("name"), open.name},
                                  {QStringLiteral("opened"), open.when.toUTC().toString(Qt::ISODate)}});
    const QJsonObject root{{QStringLiteral("format"), kHabitsFormat},
                           {QStringLiteral("favourites"), QJsonArray::fromStringList(data.favourites)},
                           {QStringLiteral("recent"), recent}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<catalog::Problem> writeHabits(const QString &path, const QByteArray &json)
{
    using catalog::Problem;
    const QFileInfo info(path);
    // A name not in use passes; a folder, for instance, is refused before anything is created or
    // written.
    if (info.exists() && !info.isFile())
        return Problem{Problem::Kind::HabitsNotKept, path, Problem::Cause::NotAFile};
    if (!platform::makePrivateFolder(info.absolutePath()))
        return Problem{Problem::Kind::HabitsNotKept, path, Problem::Cause::NoFolder};
    // An empty string means success; other text travels in the problem as its detail.
    if (const QString error = platform::writeUserFile(path, json); !error.isEmpty())
        return Problem{Problem::Kind::HabitsNotKept, path, Problem::Cause::WriteFailed, error};
    return std::nullopt;
}

}  // namespace favourites

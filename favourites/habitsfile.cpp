/*
 * Turns the favourites and recent opens into a JSON file and back. Reading checks in turn that the
 * path holds a readable regular file within the size limit, that it is a JSON object with a
 * numeric format, that the format is not newer than this program's, and that the lists have the
 * right shape. A file that fails is renamed where possible and empty lists are returned, along
 * with a flag telling the caller whether the path must not be written.
 */
#include "favourites/habitsfile.h"

#include "platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <optional>

namespace favourites {
namespace {

// Catalog names are short identifiers ("movi213a"); a list never needs more.
constexpr int kMaxNames = 1000;
constexpr qsizetype kMaxNameLength = 64;

bool isName(const QJsonValue &value)
{
    const QString name = value.toString();
    return value.isString() && !name.isEmpty() && name.size() <= kMaxNameLength;
}

std::optional<HabitsData> parse(const QJsonObject &root)
{
    HabitsData data;
    const QJsonValue favourites = root.value(QLatin1String("favourites"));
    const QJsonValue recent = root.value(QLatin1String("recent"));
    // A list that is absent reads as empty; one of another type rejects the whole file.
    if ((!favourites.isUndefined() && !favourites.isArray()) || (!recent.isUndefined() && !recent.isArray()))
        return std::nullopt;
    for (const QJsonValue &value : favourites.toArray()) {
        // One bad name rejects the whole file, while duplicates and names beyond kMaxNames are
        // skipped: a, b, a gives a, b.
        if (!isName(value))
            return std::nullopt;
        if (!data.favourites.contains(value.toString()) && data.favourites.size() < kMaxNames)
            data.favourites.append(value.toString());
    }
    for (const QJsonValue &value : recent.toArray()) {
        const QJsonObject open = value.toObject();
        const QDateTime when = QDateTime::fromString(open.value(QLatin1String("opened")).toString(), Qt::ISODate);
        if (!isName(open.value(QLatin1String("name"))) || !when.isValid())
            return std::nullopt;
        const QString name = open.value(QLatin1String("name")).toString();
        // The first occurrence wins, which in a newest-first list is the latest open of that name.
        const bool seen = std::any_of(data.recent.begin(), data.recent.end(),
                                      [&name](const RecentOpen &earlier) { return earlier.name == name; });
        if (!seen && int(data.recent.size()) < kMaxNames)
            data.recent.push_back({name, when.toUTC()});
    }
    return data;
}

HabitsRead setAsideProblem(const QString &path, const char *why, const QString &what)
{
    const QString aside = platform::setFileAside(path, QLatin1String(why));
    // An empty result counts as a failed rename: the file is taken to be still at path, so
    // leaveAlone is returned as true and Habits does not write over it.
    if (aside.isEmpty())
        return {{},
                QStringLiteral("%1，也无法改名保存（%2）：本次的收藏和最近打开不会保存。")
                    .arg(what, QDir::toNativeSeparators(path)),
                true};
    return {{},
            QStringLiteral("%1，已改名保存为 %2。收藏和最近打开从空的列表开始。")
                .arg(what, QDir::toNativeSeparators(aside)),
            false};
}

}  // namespace

HabitsRead readHabits(const QString &path)
{
    const platform::FileContent file = platform::readRegularFile(QFile::encodeName(path), kMaxHabitsFileSize);
    if (file.missing)
        return {};
    if (!file.ok()) {
        // A path holding something else, such as a folder, is not renamed but left alone.
        if (QFileInfo(path).isFile())  // too large, or unreadable
            return setAsideProblem(path, "damaged", QStringLiteral("收藏和最近打开的记录文件无法读取"));
        return {{},
                QStringLiteral("收藏和最近打开的记录位置 %1 不是普通文件：本次的收藏和最近打开不会保存。")
                    .arg(QDir::toNativeSeparators(path)),
                true};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.bytes, &error);
    const QJsonObject root = document.object();
    // An absent format is undefined, not a double, and so counts as damage too.
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !root.value(QLatin1String("format")).isDouble())
        return setAsideProblem(path, "damaged", QStringLiteral("收藏和最近打开的记录文件已损坏"));
    // Checked before parse(), as a newer format may shape its lists differently and would then be
    // reported as damaged.
    if (root.value(QLatin1String("format")).toInt() > kHabitsFormat)
        return setAsideProblem(path, "newer", QStringLiteral("收藏和最近打开的记录文件来自更新版本的 Kesmira"));
    const std::optional<HabitsData> data = parse(root);
    if (!data)
        return setAsideProblem(path, "damaged", QStringLiteral("收藏和最近打开的记录文件已损坏"));
    return {*data, {}, false};
}

QByteArray habitsToJson(const HabitsData &data)
{
    QJsonArray recent;
    // The UTC text ends in Z, so parse() gets the same moment back in any time zone; ISODate keeps
    // whole seconds only.
    for (const RecentOpen &open : data.recent)
        recent.append(QJsonObject{{QStringLiteral("name"), open.name},
                                  {QStringLiteral("opened"), open.when.toUTC().toString(Qt::ISODate)}});
    const QJsonObject root{{QStringLiteral("format"), kHabitsFormat},
                           {QStringLiteral("favourites"), QJsonArray::fromStringList(data.favourites)},
                           {QStringLiteral("recent"), recent}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString writeHabits(const QString &path, const QByteArray &json)
{
    const QFileInfo info(path);
    // A path with nothing at it passes, so the first write can create the file.
    if (info.exists() && !info.isFile())
        return QStringLiteral("不是普通文件");
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(info.absolutePath()));
    QSaveFile file(path);
    // Only commit() replaces the file at path. If opening or writing fails, it is not reached, and
    // QSaveFile discards its temporary file, leaving the earlier contents in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit())
        return file.errorString();
    return {};
}

}  // namespace favourites

/*
 * Turns the catalog's JSON into a tree of carriers, menus and nested entries, and answers lookups
 * over it. Parsing recurses through each entry's children and gives up at the first unusable one,
 * so a broken document yields no partial tree. The lookups return pointers into the catalog's own
 * vectors, so they hold only while that catalog lives unchanged. Finding by name compares strings,
 * while finding the next episode goes by an entry's address.
 */
#include "catalog/catalog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>


namespace catalog {
namespace {

// Fills the entry and, by recursion, its whole subtree. On false, *error is set and the entry may
// be half filled, so callers drop it.
bool parseEntry(const QJsonObject &object, Entry *entry, QString *error)
{
    entry->name = object.value(QLatin1String("name")).toString();
    entry->caption = object.value(QLatin1String("caption")).toString();
    entry->hidden = object.value(QLatin1String("hidden")).toBool(false);
    entry->pinyin = object.value(QLatin1String("pinyin")).toString();
    entry->alias = object.value(QLatin1String("alias")).toString();
    if (entry->name.isEmpty()) {
        *error = QStringLiteral("an entry has no name");
        return false;
    }

    // Counts the actions given, since an entry may have one at most. A stream together with
    // "help": true counts 2 and is refused; "help": false counts nothing. With none, the action
    // stays None, as for a group. Stream and playlist also need a non-empty target, which help
    // does without.
    int actions = 0;
    if (object.contains(QLatin1String("stream"))) {
        entry->action = ActionKind::Stream;
        entry->target = object.value(QLatin1String("stream")).toString();
        ++actions;
    }
    if (object.contains(QLatin1String("playlist"))) {
        entry->action = ActionKind::Playlist;
        entry->target = object.value(QLatin1String("playlist")).toString();
        ++actions;
    }
    if (object.value(QLatin1String("help")).toBool(false)) {
        entry->action = ActionKind::Help;
        ++actions;
    }
    if (actions > 1 || (actions == 1 && entry->action != ActionKind::Help && entry->target.isEmpty())) {
        *error = QStringLiteral("entry %1 has an unusable action").arg(entry->name);
        return false;
    }

    const QJsonArray children = object.value(QLatin1String("children")).toArray();
    entry->children.reserve(size_t(children.size()));
    for (const QJsonValue &child : children) {
        Entry parsed;
        if (!parseEntry(child.toObject(), &parsed, error))
            return false;
        entry->children.push_back(std::move(parsed));
    }
    return true;
}

// Checks an entry before its children, so the first match in menu order wins if a name occurs
// twice.
const Entry *findIn(const std::vector<Entry> &entries, const QString &name)
{
    for (const Entry &entry : entries) {
        if (entry.name == name)
            return &entry;
        if (const Entry *found = findIn(entry.children, name))
            return found;
    }
    return nullptr;
}

}  // namespace

const Catalog &Catalog::builtIn()
{
    static const Catalog catalog = [] {
        QFile file(QStringLiteral(":/catalog/catalog.json"));
        file.open(QIODevice::ReadOnly);
        QString error;
        Catalog parsed = fromJson(file.readAll(), &error);
        // The catalog is part of the program; a broken one is a build fault.
        Q_ASSERT_X(error.isEmpty(), "Catalog::builtIn", qPrintable(error));
        return parsed;
    }();
    return catalog;
}

Catalog Catalog::fromJson(const QByteArray &json, QString *error)
{
    QString localError;
    // Lets the code below report a fault whether or not the caller passed a string.
    QString &fault = error ? *error : localError;
    // A message left from an earlier call would otherwise read as a failure, since builtIn()
    // judges by whether the string is empty.
    fault.clear();

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        fault = parseError.errorString();
        return {};
    }

    Catalog catalog;
    for (const QJsonValue &carrierValue : document.object().value(QLatin1String("carriers")).toArray()) {
        const QJsonObject object = carrierValue.toObject();
        Carrier carrier;
        carrier.name = object.value(QLatin1String("name")).toString();
        for (const QJsonValue &menu : object.value(QLatin1String("menus")).toArray()) {
            Entry entry;
            if (!parseEntry(menu.toObject(), &entry, &fault))
                return {};
            carrier.menus.push_back(std::move(entry));
        }
        catalog.m_carriers.push_back(std::move(carrier));
    }
    return catalog;
}

const Carrier *Catalog::carrier(const QString &name) const
{
    for (const Carrier &carrier : m_carriers) {
        if (carrier.name == name)
            return &carrier;
    }
    return nullptr;
}

const Entry *Catalog::find(const QString &name) const
{
    for (const Carrier &carrier : m_carriers) {
        if (const Entry *found = findIn(carrier.menus, name))
            return found;
    }
    return nullptr;
}

}  // namespace catalog

namespace catalog {
namespace {

// Where an entry sits: the list holding it.
const std::vector<Entry> *siblingsOf(const std::vector<Entry> &entries, const Entry &entry)
{
    for (const Entry &candidate : entries) {
        // Compares addresses, not names: a copy of an entry is not found, and nextEpisode() can
        // rely on the entry lying inside the returned vector.
        if (&candidate == &entry)
            return &entries;
        if (const std::vector<Entry> *found = siblingsOf(candidate.children, entry))
            return found;
    }
    return nullptr;
}

bool isEpisode(const Entry &entry)
{
    // The whole caption must match: "第20集" does, "第20集 HD" does not.
    static const QRegularExpression episode(QStringLiteral("^第\\d+集$"));
    return episode.match(entry.caption).hasMatch();
}

}  // namespace

const Entry *Catalog::nextEpisode(const Entry &entry) const
{
    if (!isEpisode(entry))
        return nullptr;
    for (const Carrier &carrier : m_carriers) {
        const std::vector<Entry> *siblings = siblingsOf(carrier.menus, entry);
        if (!siblings)
            continue;
        // The entry's offset in its vector gives its position: at index 19 of 30, next is index
        // 20. For the last entry next is end(), so that is tested before anything is read through
        // it. Episode numbers are not compared, so "第22集" may follow "第20集".
        const auto next = std::next(siblings->begin() + (&entry - siblings->data()));
        if (next != siblings->end() && isEpisode(*next) && !next->hidden && next->action != ActionKind::None)
            return &*next;
        // An entry sits in one list only, so no other carrier needs searching.
        return nullptr;
    }
    return nullptr;
}

}  // namespace catalog

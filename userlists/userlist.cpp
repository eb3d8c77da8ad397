#include "userlists/userlist.h"

#include <QCryptographicHash>
#include <QHash>

namespace userlists {
namespace {

// FNV-1a over the UTF-16 text: stable across runs and builds, unlike qHash.
quint64 stableHash(const QString &caption, const QString &target)
{
    quint64 hash = 14695981039346656037ULL;
    const auto mix = [&hash](QStringView text) {
        for (const QChar c : text) {
            hash ^= c.unicode();
            hash *= 1099511628211ULL;
        }
    };
    mix(caption);
    mix(u"\x1f");
    mix(target);
    return hash;
}

}  // namespace

QString UserList::idOf(const QString &listName)
{
    const QByteArray digest = QCryptographicHash::hash(listName.toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.left(4).toHex());
}

qsizetype UserList::entryCount() const
{
    qsizetype count = 0;
    for (const catalog::Entry &child : root.children)
        count += child.children.empty() ? 1 : qsizetype(child.children.size());
    return count;
}

bool isListEntryName(const QString &name)
{
    return name.startsWith(kEntryNamePrefix);
}

QString entryNamePrefixOf(const QString &listName)
{
    return kEntryNamePrefix + UserList::idOf(listName) + QLatin1Char(':');
}

void nameEntries(UserList *list)
{
    const QString prefix = entryNamePrefixOf(list->name);
    list->root.name = prefix.chopped(1);
    list->root.caption = list->name;
    QHash<quint64, int> seen;
    const auto name = [&](catalog::Entry &entry) {
        const quint64 hash = stableHash(entry.caption, entry.target);
        const int twin = ++seen[hash];
        entry.name = prefix + QString::number(hash, 16).rightJustified(16, QLatin1Char('0'));
        if (twin > 1)
            entry.name += QLatin1Char(':') + QString::number(twin);
    };
    int group = 0;
    for (catalog::Entry &child : list->root.children) {
        if (child.children.empty()) {
            name(child);
            continue;
        }
        child.name = prefix + QLatin1String("group") + QString::number(++group);
        for (catalog::Entry &entry : child.children)
            name(entry);
    }
}

}  // namespace userlists

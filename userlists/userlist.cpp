/*
 * Derives the names of a list's root, groups and entries, and packs their pinyin into one string.
 * An entry's name joins an id digested from the list's name with a hash of the entry's caption and
 * target, so it changes when one of these does. Both functions that take a list alter it in place,
 * so they must run before it is shared as const.
 */
#include "userlists/userlist.h"

#include <QCryptographicHash>
#include <QHash>
#include <QtEndian>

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
    // Marks the border between the two texts: without it "ab" with "c" and "a" with "bc" would
    // hash alike.
    mix(u"\x1f");
    mix(target);
    return hash;
}

// Six characters of base64url for the top 36 bits: names stay short, as a
// list holds tens of thousands of them, and twins stay rare (one in tens of
// billions for two entries).
QString shortKey(quint64 hash)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    QString key(6, Qt::Uninitialized);
    // The shifts run from 58 down to 28, so the first character holds bits 63 to 58 and the last
    // bits 33 to 28.
    for (int i = 0; i < 6; ++i)
        key[i] = QLatin1Char(digits[(hash >> (58 - 6 * i)) & 63]);
    return key;
}

}  // namespace

QString UserList::idOf(const QString &listName)
{
    const QByteArray digest = QCryptographicHash::hash(listName.toUtf8(), QCryptographicHash::Sha1);
    return shortKey(qFromBigEndian<quint64>(digest.constData()));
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

void compactPinyin(UserList *list)
{
    const auto forEachEntry = [list](auto &&visit) {
        for (catalog::Entry &child : list->root.children) {
            visit(child);
            for (catalog::Entry &entry : child.children)
                visit(entry);
        }
    };
    qsizetype length = 0;
    forEachEntry([&length](const catalog::Entry &entry) { length += entry.pinyin.size(); });
    // No entry's pinyin may point into pinyinText at this point, as clearing it would release the
    // text about to be copied.
    list->pinyinText.clear();
    list->pinyinText.reserve(length);
    forEachEntry([list](const catalog::Entry &entry) { list->pinyinText.append(entry.pinyin); });
    qsizetype at = 0;
    // Runs after the last append, since growth could move the text. "yi", "" and "er tai" make
    // "yier tai", with views at 0 and 2 and a null string between; the sizes alone tell them
    // apart.
    forEachEntry([list, &at](catalog::Entry &entry) {
        const qsizetype size = entry.pinyin.size();
        entry.pinyin = size == 0 ? QString() : QString::fromRawData(list->pinyinText.constData() + at, size);
        at += size;
    });
}

void nameEntries(UserList *list)
{
    const QString prefix = entryNamePrefixOf(list->name);
    list->root.name = prefix.chopped(1);
    list->root.caption = list->name;
    // Spans groups and loose entries alike, so twins are numbered in list order wherever they
    // stand.
    QHash<quint64, int> seen;
    const auto name = [&](catalog::Entry &entry) {
        const quint64 hash = stableHash(entry.caption, entry.target);
        const int twin = ++seen[hash];
        entry.name = prefix + shortKey(hash);
        if (twin > 1)
            entry.name += QLatin1Char(':') + QString::number(twin);
        entry.name.squeeze();
    };
    int group = 0;
    for (catalog::Entry &child : list->root.children) {
        if (child.children.empty()) {
            name(child);
            continue;
        }
        // Groups are numbered by position, so unlike an entry's name a group's shifts when another
        // is added before it.
        child.name = prefix + QLatin1String("group") + QString::number(++group);
        for (catalog::Entry &entry : child.children)
            name(entry);
    }
}

}  // namespace userlists

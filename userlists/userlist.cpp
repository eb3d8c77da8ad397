#include "userlists/userlist.h"

#include <QCryptographicHash>
#include <QHash>
#include <QtEndian>

#include <algorithm>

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
        count += isGroup(child) ? qsizetype(child.children.size()) : 1;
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
    // Groups and channels have pinyin; a channel's sources ("源一") none.
    const auto forEachEntry = [list](auto &&visit) {
        for (catalog::Entry &child : list->root.children) {
            visit(child);
            if (isGroup(child)) {
                for (catalog::Entry &entry : child.children)
                    visit(entry);
            }
        }
    };
    qsizetype length = 0;
    forEachEntry([&length](const catalog::Entry &entry) { length += entry.pinyin.size(); });
    list->pinyinText.clear();
    list->pinyinText.reserve(length);
    forEachEntry([list](const catalog::Entry &entry) { list->pinyinText.append(entry.pinyin); });
    qsizetype at = 0;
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
    QHash<quint64, int> seen;
    // An entry's name comes from its caption and target; a channel's from
    // those of its first source, so that a favourite of a channel of one
    // source still finds it when a second comes.
    const auto nameOf = [&seen](const QString &prefix, const QString &caption, const QString &target) {
        const quint64 hash = stableHash(caption, target);
        const int twin = ++seen[hash];
        QString name = prefix + shortKey(hash);
        if (twin > 1)
            name += QLatin1Char(':') + QString::number(twin);
        name.squeeze();
        return name;
    };
    const auto name = [&](catalog::Entry &entry) {
        if (entry.action != catalog::ActionKind::Sources) {
            entry.name = nameOf(prefix, entry.caption, entry.target);
            return;
        }
        entry.name = nameOf(prefix, entry.caption, entry.children.empty() ? QString() : entry.children.front().target);
        // A source's name is its channel's and its own: the channel is
        // what the favourites keep of it.
        const QString sourcePrefix = entry.name + QLatin1Char('/');
        for (catalog::Entry &source : entry.children)
            source.name = nameOf(sourcePrefix, QString(), source.target);
    };
    int group = 0;
    for (catalog::Entry &child : list->root.children) {
        if (!isGroup(child)) {
            name(child);
            continue;
        }
        child.name = prefix + QLatin1String("group") + QString::number(++group);
        for (catalog::Entry &entry : child.children)
            name(entry);
    }
}

QString sourceCaption(int number)
{
    static const char16_t digits[] = u"零一二三四五六七八九";
    QString caption = QStringLiteral("源");
    if (number >= 100 || number < 1)
        return caption + QString::number(number);
    const int tens = number / 10;
    const int ones = number % 10;
    if (tens > 1)
        caption += QChar(digits[tens]);
    if (tens > 0)
        caption += u'十';
    if (ones > 0)
        caption += QChar(digits[ones]);
    return caption;
}

QString shownCaption(const QString &caption)
{
    const auto moves = [](QChar c) {
        const char16_t u = c.unicode();
        return c.category() == QChar::Other_Control || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)
               || u == 0x200E || u == 0x200F || u == 0x061C;
    };
    if (std::none_of(caption.cbegin(), caption.cend(), moves))
        return caption.trimmed();
    QString shown;
    shown.reserve(caption.size());
    for (const QChar c : caption) {
        // A tab or line break between words stays a blank between them.
        if (c == u'\t' || c == u'\n' || c == u'\r')
            shown += u' ';
        else if (!moves(c))
            shown += c;
    }
    return shown.trimmed();
}

QString channelNameOf(const QString &entryName)
{
    const qsizetype slash = entryName.indexOf(QLatin1Char('/'));
    return slash < 0 ? entryName : entryName.left(slash);
}

}  // namespace userlists

#include "userlists/liststore.h"

#include "platform/regularfile.h"
#include "userlists/listimport.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>

namespace userlists::store {
namespace {

constexpr quint32 kMagic = 0x4B534D4C;  // "KSML"
// 2: each entry with the User-Agent and Referer its stream wants.
// 3: text as UTF-8, each stream with all its details, channels of several
//    sources, the list's guide addresses.
constexpr quint32 kFormat = 3;
// Large enough for a list of a few hundred thousand entries.
constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;
constexpr int kDigestBytes = 20;  // SHA-1 over everything before it
const QLatin1StringView kSuffix(".list");

enum class Node : quint8 { Entry = 1, Group = 2, Channel = 3 };

bool opensSomething(catalog::ActionKind action)
{
    return action == catalog::ActionKind::Stream || action == catalog::ActionKind::LocalFile;
}

// -- Format 3 -----------------------------------------------------------------

// Big-endian numbers, text as a byte count and UTF-8.
class Writer {
public:
    void u8(quint8 value) { m_bytes.append(char(value)); }
    void u32(quint32 value)
    {
        const quint32 big = qToBigEndian(value);
        m_bytes.append(reinterpret_cast<const char *>(&big), sizeof big);
    }
    void i64(qint64 value)
    {
        const qint64 big = qToBigEndian(value);
        m_bytes.append(reinterpret_cast<const char *>(&big), sizeof big);
    }
    void text(QStringView text)
    {
        const QByteArray utf8 = text.toUtf8();
        u32(quint32(utf8.size()));
        m_bytes.append(utf8);
    }
    QByteArray &bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads what a Writer wrote; any read past the end, or a count no bytes
// could hold, makes it fail, and every later read gives nothing.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : m_rest(bytes) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_rest.isEmpty(); }
    quint8 u8() { return take(1) ? quint8(m_taken[0]) : 0; }
    quint32 u32() { return take(4) ? qFromBigEndian<quint32>(m_taken.data()) : 0; }
    qint64 i64() { return take(8) ? qFromBigEndian<qint64>(m_taken.data()) : 0; }
    QString text()
    {
        const quint32 size = u32();
        return take(size) ? QString::fromUtf8(m_taken) : QString();
    }
    // A count of things that take at least `least` bytes each: no more of
    // them than the bytes left could hold, so that a crafted count makes
    // nobody set room aside for it.
    quint32 count(qsizetype least)
    {
        const quint32 value = u32();
        if (qint64(value) * least > m_rest.size())
            m_ok = false;
        return m_ok ? value : 0;
    }
    void fail() { m_ok = false; }

private:
    bool take(qint64 size)
    {
        if (!m_ok || size > m_rest.size()) {
            m_ok = false;
            m_taken = {};
            return false;
        }
        m_taken = m_rest.first(size);
        m_rest = m_rest.sliced(size);
        return true;
    }

    QByteArrayView m_rest;
    QByteArrayView m_taken;
    bool m_ok = true;
};

// The fewest bytes a node takes, and a source.
constexpr qsizetype kLeastNode = 1 + 4 + 1 + 4 + 4 + 4;
constexpr qsizetype kLeastSource = 1 + 4 + 4;

void writeEntry(Writer &out, const catalog::Entry &entry)
{
    if (entry.action == catalog::ActionKind::Sources) {
        out.u8(quint8(Node::Channel));
        out.text(entry.caption);
        out.text(entry.pinyin);
        out.u32(quint32(entry.children.size()));
        for (const catalog::Entry &source : entry.children) {
            out.u8(quint8(source.action));
            out.text(source.target);
            out.text(source.details.packed());
        }
        return;
    }
    out.u8(quint8(Node::Entry));
    out.text(entry.caption);
    out.u8(quint8(entry.action));
    out.text(entry.target);
    out.text(entry.pinyin);
    out.text(entry.details.packed());
}

// An entry or a channel, its node kind read already.
bool readEntry(Reader &in, Node node, catalog::Entry *entry)
{
    if (node == Node::Channel) {
        entry->action = catalog::ActionKind::Sources;
        entry->caption = in.text();
        entry->pinyin = in.text();
        const quint32 sources = in.count(kLeastSource);
        if (sources < 2)
            return false;
        entry->children.resize(sources);
        for (quint32 i = 0; i < sources; ++i) {
            catalog::Entry &source = entry->children[i];
            source.action = catalog::ActionKind(in.u8());
            source.target = in.text();
            source.details = catalog::StreamDetails::fromPacked(in.text());
            source.caption = sourceCaption(int(i) + 1);
            if (!opensSomething(source.action))
                return false;
        }
        return in.ok();
    }
    if (node != Node::Entry)
        return false;
    entry->caption = in.text();
    entry->action = catalog::ActionKind(in.u8());
    entry->target = in.text();
    entry->pinyin = in.text();
    entry->details = catalog::StreamDetails::fromPacked(in.text());
    return in.ok() && opensSomething(entry->action);
}

bool readBody(QByteArrayView body, UserList *list)
{
    Reader in(body);
    in.u32();  // the magic and the format, known already
    in.u32();
    list->name = in.text();
    list->source = in.text();
    list->fromAddress = in.u8() != 0;
    list->updated = QDateTime::fromMSecsSinceEpoch(in.i64(), Qt::UTC);
    list->root.pinyin = in.text();
    const quint32 guides = in.count(4);
    for (quint32 i = 0; i < guides; ++i)
        list->guideAddresses.append(in.text());
    const quint32 children = in.count(kLeastNode);
    if (!in.ok() || nameProblem(list->name))
        return false;
    list->root.children.resize(children);
    for (catalog::Entry &child : list->root.children) {
        const Node node = Node(in.u8());
        if (node != Node::Group) {
            if (!readEntry(in, node, &child))
                return false;
            continue;
        }
        child.caption = in.text();
        child.pinyin = in.text();
        const quint32 entries = in.count(kLeastNode);
        if (entries == 0)
            return false;
        child.children.resize(entries);
        for (catalog::Entry &entry : child.children) {
            if (!readEntry(in, Node(in.u8()), &entry))
                return false;
        }
    }
    return in.ok() && in.atEnd();
}

// -- Formats 1 and 2, as earlier versions kept lists ----------------------------

// Their captions show as those imported now. They had no channels.
void cleanCaptions(UserList *list)
{
    for (catalog::Entry &child : list->root.children) {
        child.caption = shownCaption(child.caption);
        for (catalog::Entry &entry : child.children)
            entry.caption = shownCaption(entry.caption);
    }
}

bool readOldEntry(QDataStream &in, quint32 format, catalog::Entry *entry)
{
    quint8 action = 0;
    in >> entry->caption >> action >> entry->target >> entry->pinyin;
    if (format >= 2) {
        QString userAgent, referrer;
        in >> userAgent >> referrer;
        entry->details.set(catalog::Detail::UserAgent, userAgent);
        entry->details.set(catalog::Detail::Referrer, referrer);
    }
    // Read strings keep room to grow; a list holds tens of thousands.
    entry->caption.squeeze();
    entry->target.squeeze();
    entry->action = catalog::ActionKind(action);
    return opensSomething(entry->action);
}

bool readOldBody(QByteArrayView body, quint32 format, UserList *list)
{
    QDataStream in(body.toByteArray());
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, ignored = 0;
    in >> magic >> ignored;
    qint64 updated = 0;
    quint32 children = 0;
    in >> list->name >> list->source >> list->fromAddress >> updated >> list->root.pinyin >> children;
    list->updated = QDateTime::fromMSecsSinceEpoch(updated, Qt::UTC);
    // Every node takes bytes: a count beyond them is a damaged file.
    const auto plausible = [&body](quint32 count) { return qint64(count) * kLeastNode <= body.size(); };
    // UTF-16 as it was kept: a lone surrogate is no name.
    if (in.status() != QDataStream::Ok || !plausible(children) || nameProblem(list->name) || !list->name.isValidUtf16())
        return false;
    list->root.children.reserve(children);
    for (quint32 i = 0; i < children && in.status() == QDataStream::Ok; ++i) {
        quint8 node = 0;
        in >> node;
        catalog::Entry child;
        if (Node(node) == Node::Entry) {
            if (!readOldEntry(in, format, &child))
                return false;
        } else if (Node(node) == Node::Group) {
            quint32 entries = 0;
            in >> child.caption >> child.pinyin >> entries;
            if (!plausible(entries) || entries == 0)
                return false;
            child.children.resize(entries);
            for (catalog::Entry &entry : child.children) {
                quint8 entryNode = 0;
                in >> entryNode;
                if (Node(entryNode) != Node::Entry || !readOldEntry(in, format, &entry))
                    return false;
            }
        } else {
            return false;
        }
        list->root.children.push_back(std::move(child));
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return false;
    cleanCaptions(list);
    return true;
}

}  // namespace

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/kesmira/lists");
}

// Forty bits of the digest become ten hexadecimal digits, so a name with slashes still gives a
// plain file name. The same name leads to the same path, which is how save replaces a list and
// remove finds it.
QString pathOf(const QString &listName)
{
    // Hexadecimal: one name a list on file systems that ignore case too.
    const QByteArray digest = QCryptographicHash::hash(listName.toUtf8(), QCryptographicHash::Sha1);
    return folder() + QLatin1Char('/') + QString::fromLatin1(digest.left(5).toHex()) + kSuffix;
}

QByteArray serialized(const UserList &list)
{
    Writer out;
    out.u32(kMagic);
    out.u32(kFormat);
    out.text(list.name);
    out.text(list.source);
    out.u8(list.fromAddress ? 1 : 0);
    out.i64(list.updated.toMSecsSinceEpoch());
    out.text(list.root.pinyin);
    out.u32(quint32(list.guideAddresses.size()));
    for (const QString &address : list.guideAddresses)
        out.text(address);
    out.u32(quint32(list.root.children.size()));
    for (const catalog::Entry &child : list.root.children) {
        if (!isGroup(child)) {
            writeEntry(out, child);
            continue;
        }
        out.u8(quint8(Node::Group));
        out.text(child.caption);
        out.text(child.pinyin);
        out.u32(quint32(child.children.size()));
        for (const catalog::Entry &entry : child.children)
            writeEntry(out, entry);
    }
    QByteArray &bytes = out.bytes();
    return bytes + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

bool deserialized(const QByteArray &bytes, UserList *list, QString *problem)
{
    const auto fail = [problem](const QString &why) {
        *problem = why;
        return false;
    };
    if (bytes.size() < kDigestBytes + 8)
        return fail(QStringLiteral("damaged"));
    const QByteArrayView body = QByteArrayView(bytes).chopped(kDigestBytes);
    const quint32 magic = qFromBigEndian<quint32>(body.data());
    const quint32 format = qFromBigEndian<quint32>(body.data() + 4);
    if (magic != kMagic)
        return fail(QStringLiteral("damaged"));
    if (format > kFormat)
        return fail(QStringLiteral("newer"));
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha1) != QByteArrayView(bytes).last(kDigestBytes))
        return fail(QStringLiteral("damaged"));
    if (!(format >= 3 ? readBody(body, list) : readOldBody(body, format, list)))
        return fail(QStringLiteral("damaged"));
    nameEntries(list);
    compactPinyin(list);
    return true;
}

Loaded loadAll()
{
    Loaded loaded;
    const QDir dir(folder());
    const QFileInfo folderInfo(dir.path());
    if (folderInfo.exists() && (!folderInfo.isDir() || !folderInfo.isReadable() || !folderInfo.isExecutable())) {
        loaded.folderUnreadable = true;
        return loaded;
    }
    for (const QFileInfo &file : dir.entryInfoList({QLatin1String("*") + kSuffix}, QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString path = file.absoluteFilePath();
        const platform::FileContent content = platform::readRegularFile(QFile::encodeName(path), kMaxFileBytes);
        if (!content.ok() && content.missing)
            continue;
        UserList list;
        QString problem = content.ok() ? QString() : QStringLiteral("damaged");
        // A FIFO or device is neither read nor moved.
        if (content.ok() || file.isFile()) {
            if (problem.isEmpty() && deserialized(content.bytes, &list, &problem)) {
                // Two files with one name (one copied by hand): the first wins.
                const bool twin = std::any_of(loaded.lists.begin(), loaded.lists.end(),
                                              [&list](const UserList &other) { return other.name == list.name; });
                if (twin)
                    continue;
                // A file under another name (copied by hand, from another
                // version) takes its own, so that it is replaced and removed
                // as the list is.
                if (const QString own = pathOf(list.name); own != path && !QFileInfo::exists(own))
                    QFile::rename(path, own);
                loaded.lists.push_back(std::move(list));
                continue;
            }
            const QString aside = platform::setFileAside(path, problem);
            loaded.setAside.append(aside.isEmpty() ? path : aside);
        }
    }
    std::sort(loaded.lists.begin(), loaded.lists.end(),
              [](const UserList &a, const UserList &b) { return a.name.localeAwareCompare(b.name) < 0; });
    return loaded;
}

QString save(const UserList &list)
{
    return platform::writeUserFile(pathOf(list.name), serialized(list));
}

// A file already gone counts as removed, so UserLists::remove can still drop the list from memory.
QString remove(const QString &listName)
{
    QFile file(pathOf(listName));
    if (!file.exists() || file.remove())
        return {};
    return file.errorString();
}

}  // namespace userlists::store

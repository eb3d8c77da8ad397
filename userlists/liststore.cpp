#include "userlists/liststore.h"

#include "platform/regularfile.h"
#include "userlists/listimport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace userlists::store {
namespace {

constexpr quint32 kMagic = 0x4B534D4C;  // "KSML"
// 2: each entry with the User-Agent and Referer its stream wants.
constexpr quint32 kFormat = 2;
// Large enough for a list of a few hundred thousand entries.
constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;
constexpr int kDigestBytes = 20;  // SHA-1 over everything before it
const QLatin1StringView kSuffix(".list");

enum class Node : quint8 { Entry = 1, Group = 2 };

void writeEntry(QDataStream &out, const catalog::Entry &entry)
{
    out << quint8(Node::Entry) << entry.caption << quint8(entry.action) << entry.target << entry.pinyin
        << entry.userAgent << entry.referrer;
}

bool readEntry(QDataStream &in, quint32 format, catalog::Entry *entry)
{
    quint8 action = 0;
    in >> entry->caption >> action >> entry->target >> entry->pinyin;
    if (format >= 2)
        in >> entry->userAgent >> entry->referrer;
    // Read strings keep room to grow; a list holds tens of thousands.
    entry->caption.squeeze();
    entry->target.squeeze();
    entry->action = catalog::ActionKind(action);
    return entry->action == catalog::ActionKind::Stream || entry->action == catalog::ActionKind::LocalFile;
}

}  // namespace

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/kesmira/lists");
}

QString pathOf(const QString &listName)
{
    // Hexadecimal: one name a list on file systems that ignore case too.
    const QByteArray digest = QCryptographicHash::hash(listName.toUtf8(), QCryptographicHash::Sha1);
    return folder() + QLatin1Char('/') + QString::fromLatin1(digest.left(5).toHex()) + kSuffix;
}

QByteArray serialized(const UserList &list)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << kMagic << kFormat << list.name << list.source << list.fromAddress
            << qint64(list.updated.toMSecsSinceEpoch()) << list.root.pinyin << quint32(list.root.children.size());
        for (const catalog::Entry &child : list.root.children) {
            if (child.children.empty()) {
                writeEntry(out, child);
                continue;
            }
            out << quint8(Node::Group) << child.caption << child.pinyin << quint32(child.children.size());
            for (const catalog::Entry &entry : child.children)
                writeEntry(out, entry);
        }
    }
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
    QDataStream in(body.toByteArray());
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, format = 0;
    in >> magic >> format;
    if (magic != kMagic)
        return fail(QStringLiteral("damaged"));
    if (format > kFormat)
        return fail(QStringLiteral("newer"));
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha1) != QByteArrayView(bytes).last(kDigestBytes))
        return fail(QStringLiteral("damaged"));

    qint64 updated = 0;
    quint32 children = 0;
    in >> list->name >> list->source >> list->fromAddress >> updated >> list->root.pinyin >> children;
    list->updated = QDateTime::fromMSecsSinceEpoch(updated, Qt::UTC);
    // Every node takes bytes: a count beyond them is a damaged file.
    const auto plausible = [&body](quint32 count) { return qint64(count) <= body.size(); };
    if (in.status() != QDataStream::Ok || !plausible(children) || nameProblem(list->name))
        return fail(QStringLiteral("damaged"));
    list->root.children.reserve(children);
    for (quint32 i = 0; i < children && in.status() == QDataStream::Ok; ++i) {
        quint8 node = 0;
        in >> node;
        catalog::Entry child;
        if (Node(node) == Node::Entry) {
            if (!readEntry(in, format, &child))
                return fail(QStringLiteral("damaged"));
        } else if (Node(node) == Node::Group) {
            quint32 entries = 0;
            in >> child.caption >> child.pinyin >> entries;
            if (!plausible(entries) || entries == 0)
                return fail(QStringLiteral("damaged"));
            child.children.resize(entries);
            for (catalog::Entry &entry : child.children) {
                quint8 entryNode = 0;
                in >> entryNode;
                if (Node(entryNode) != Node::Entry || !readEntry(in, format, &entry))
                    return fail(QStringLiteral("damaged"));
            }
        } else {
            return fail(QStringLiteral("damaged"));
        }
        list->root.children.push_back(std::move(child));
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return fail(QStringLiteral("damaged"));
    nameEntries(list);
    compactPinyin(list);
    return true;
}

Loaded loadAll()
{
    Loaded loaded;
    const QDir dir(folder());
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

QString remove(const QString &listName)
{
    QFile file(pathOf(listName));
    if (!file.exists() || file.remove())
        return {};
    return file.errorString();
}

}  // namespace userlists::store

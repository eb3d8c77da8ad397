#include "linkcheck/checktargets.h"

#include "catalog/entryaction.h"
#include "platform/localecharset.h"

#include <QHash>

namespace linkcheck {
namespace {

// Collects targets in order of their first mention, each once.
class TargetList {
public:
    void add(const QString &address, const QByteArray &file, const QString &entry, const catalog::Entry *options = nullptr)
    {
        const QByteArray key = file.isEmpty() ? "stream:" + address.toUtf8() : "file:" + file;
        // A new target gets the next place, asked as its first entry wants.
        const size_t place = m_index.value(key, m_targets.size());
        if (place == m_targets.size()) {
            m_index.insert(key, place);
            m_targets.push_back({address, file, {},
                                 options ? options->details[catalog::Detail::UserAgent].toString() : QString(),
                                 options ? options->details[catalog::Detail::Referrer].toString() : QString()});
        }
        if (!entry.isEmpty())
            m_targets[place].entries << entry;
    }

    std::vector<CheckTarget> take() { return std::move(m_targets); }

private:
    std::vector<CheckTarget> m_targets;
    QHash<QByteArray, size_t> m_index;
};

}  // namespace

std::vector<CheckTarget> catalogTargets(const std::vector<catalog::ReachableEntry> &entries)
{
    TargetList targets;
    for (const catalog::ReachableEntry &entry : entries) {
        // Files on this computer (in a user's list) are no links to check.
        // The probe itself leaves the user part out of what it sends.
        if (entry.action() == catalog::ActionKind::Stream) {
            targets.add(entry.entry->target, {}, entry.entry->name, entry.entry);
        } else if (entry.action() == catalog::ActionKind::Playlist) {
            const QByteArray file = catalog::handedOverFile(*entry.entry);
            targets.add(platform::fromLocaleCharset(file), file, entry.entry->name);
        }
    }
    return targets.take();
}

std::vector<CheckTarget> targetsFromList(const QByteArray &list)
{
    TargetList targets;
    for (const QByteArray &rawLine : list.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.contains("://"))
            targets.add(QString::fromUtf8(line), {}, {});
        else
            targets.add(platform::fromLocaleCharset(line), line, {});
    }
    return targets.take();
}

}  // namespace linkcheck

#include "linkcheck/linkmarks.h"

#include "catalog/catalog.h"
#include "catalog/entryaction.h"
#include "platform/background.h"
#include "platform/followedpath.h"

#include <QFileInfo>
#include <QTimer>

#include <chrono>

#include <optional>

namespace linkcheck {
namespace {

using catalog::LinkMark;

LinkMark markOf(std::optional<LinkState> state)
{
    if (state == LinkState::Dead)
        return LinkMark::Dead;
    if (state == LinkState::Unconfirmed)
        return LinkMark::Unconfirmed;
    return LinkMark::None;
}

// Walks the catalog's menus as the check found them: an entry's state is its
// target's, a title's what its sources share (dead when all are dead,
// unconfirmed when none works and not all are dead), unknown when any source
// was not checked.
class CatalogWalk {
public:
    CatalogWalk(const QHash<QString, LinkState> &byTarget, QHash<QString, LinkMark> *marks)
        : m_byTarget(byTarget), m_marks(marks)
    {
    }

    std::optional<LinkState> walk(const catalog::Entry &entry)
    {
        std::optional<LinkState> state;
        if (!entry.children.empty()) {
            state = titleState(entry.children);
        } else if (entry.action == catalog::ActionKind::Stream) {
            state = lookUp(targetKey(entry.target, {}));
        } else if (entry.action == catalog::ActionKind::Playlist) {
            state = lookUp(targetKey({}, catalog::handedOverFile(entry)));
        }
        if (const LinkMark mark = markOf(state); mark != LinkMark::None)
            m_marks->insert(entry.name, mark);
        return state;
    }

private:
    std::optional<LinkState> lookUp(const QString &key) const
    {
        const auto found = m_byTarget.constFind(key);
        return found == m_byTarget.cend() ? std::nullopt : std::optional<LinkState>(found.value());
    }

    std::optional<LinkState> titleState(const std::vector<catalog::Entry> &children)
    {
        bool any = false;
        bool allDead = true;
        bool anyUnknown = false;
        bool anyWorking = false;
        for (const catalog::Entry &child : children) {
            if (child.hidden)
                continue;
            // Every shown child is walked, so that each gets its own mark;
            // only those that open something count for the title.
            const std::optional<LinkState> state = walk(child);
            if (child.children.empty() && !catalog::opensTarget(child))
                continue;
            any = true;
            anyUnknown = anyUnknown || !state || state == LinkState::NotChecked;
            anyWorking = anyWorking || state == LinkState::Working;
            allDead = allDead && state == LinkState::Dead;
        }
        if (anyWorking)
            return LinkState::Working;
        if (!any || anyUnknown)
            return std::nullopt;
        return allDead ? LinkState::Dead : LinkState::Unconfirmed;
    }

    const QHash<QString, LinkState> &m_byTarget;
    QHash<QString, LinkMark> *m_marks;
};

}  // namespace

bool marksShown(const QDateTime &checked, const QDateTime &now)
{
    // A check from the future is a clock set wrong: not shown either.
    return checked.isValid() && checked <= now.addDays(1) && checked.addDays(kMarksShownDays) > now;
}

QHash<QString, LinkMark> marksOf(const CheckedLinks &links, const catalog::Catalog &catalog)
{
    QHash<QString, LinkState> byTarget;
    QHash<QString, LinkMark> marks;
    const QLatin1String listEntry("list:");
    for (const CheckedLinks::Target &target : links.targets) {
        byTarget.insert(target.key, target.state);
        // A list entry's name holds its target: a name is the same target.
        if (const LinkMark mark = markOf(target.state); mark != LinkMark::None) {
            for (const QString &entry : target.entries) {
                if (entry.startsWith(listEntry))
                    marks.insert(entry, mark);
            }
        }
    }
    CatalogWalk walk(byTarget, &marks);
    for (const catalog::Carrier &carrier : catalog.carriers()) {
        for (const catalog::Entry &menu : carrier.menus)
            walk.walk(menu);
    }
    return marks;
}

KeptMarks::KeptMarks(catalog::Directory &directory, QObject *parent)
    : QObject(parent),
      m_directory(directory),
      m_file(new platform::FollowedPath(checkedLinksFile(), this)),
      m_expiry(new QTimer(this))
{
    m_expiry->setSingleShot(true);
    connect(m_expiry, &QTimer::timeout, this, [this] { read(); });
    connect(m_file, &platform::FollowedPath::mayHaveChanged, this, [this] {
        // The folder holds other files than this one.
        if (stamp() != m_readStamp)
            read();
    });
    connect(&m_directory, &catalog::Directory::linkMarksChanged, this, &KeptMarks::tookMarks);
}

void KeptMarks::tookMarks()
{
    // Handed over by this, or by the window's own check, which kept them in
    // the file first: the file as it is now needs no reading again.
    m_readStamp = stamp();
    m_expiry->stop();
    const QDateTime checked = m_directory.lastCheck();
    if (!checked.isValid())
        return;
    // A check from the future (a clock set wrong) is looked at again a day
    // past a week at the latest.
    const qint64 left = QDateTime::currentDateTimeUtc().msecsTo(checked.addDays(kMarksShownDays));
    if (left > 0)
        m_expiry->start(std::chrono::milliseconds(std::min<qint64>(left, (kMarksShownDays + 1) * 86400 * 1000)));
}

KeptMarks::Stamp KeptMarks::stamp()
{
    const QFileInfo file(checkedLinksFile());
    if (!file.exists())
        return {};
    return {file.lastModified(), file.size(), file.metadataChangeTime()};
}

void KeptMarks::read(const QDateTime &now)
{
    m_file->follow();
    // As the file was before it was read: a change while it was read is read too.
    const Stamp before = stamp();
    const quint64 read = ++m_reads;
    struct Read {
        QHash<QString, LinkMark> marks;
        QDateTime checked;
    };
    // Off the window's thread: the check of a list of tens of thousands
    // takes a moment to read and mark.
    const catalog::Catalog &catalog = m_directory.catalog();
    platform::inBackground<Read>(
        this,
        [now, &catalog] {
            const std::optional<CheckedLinks> links = loadCheckedLinks();
            const QDateTime checked = links ? links->checked : QDateTime();
            const bool shown = links && marksShown(checked, now);
            return Read{shown ? marksOf(*links, catalog) : QHash<QString, LinkMark>(), checked};
        },
        [this, before, read](Read marks) {
            // Only the latest reading counts.
            if (read != m_reads)
                return;
            m_directory.setLinkMarks(std::move(marks.marks), marks.checked);
            m_readStamp = before;
        });
}

QString lastCheckText(const QDateTime &checked, const QDateTime &now)
{
    const qint64 seconds = checked.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("上次检查：刚刚");
    if (seconds < 3600)
        return QStringLiteral("上次检查：%1 分钟前").arg(seconds / 60);
    if (seconds < 86400)
        return QStringLiteral("上次检查：%1 小时前").arg(seconds / 3600);
    return QStringLiteral("上次检查：%1 天前").arg(seconds / 86400);
}

}  // namespace linkcheck

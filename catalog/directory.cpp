/*
 * Finds entries by name, opens them, keeps the link marks and passes requests and news on as
 * signals. Opening runs from open() or openWith() into hand(), which settles on a channel's
 * source, hands its address or file to the platform layer and emits entryOpened from a callback.
 * The link marks steer that choice of source, and their generation tells menus when to redraw
 * captions.
 */
#include "catalog/directory.h"

#include "catalog/entryaction.h"
#include "platform/shellopen.h"
#include "settings/usersettings.h"

#include <QPointer>

namespace catalog {

Directory::Directory(QObject *parent) : QObject(parent), m_catalog(nullptr) {}

Directory::Directory(const Catalog &catalog, QObject *parent) : QObject(parent), m_catalog(&catalog) {}

void Directory::addProgramEntry(Entry entry)
{
    // Assigning in place keeps the element's address, so a pointer find() returned earlier stays
    // valid and reads the new entry.
    for (Entry &existing : m_programEntries) {
        if (existing.name == entry.name) {
            existing = std::move(entry);
            return;
        }
    }
    m_programEntries.push_back(std::move(entry));
}

const Entry *Directory::find(const QString &name) const
{
    // The order settles a shared name: a catalog entry hides a program entry, which hides a list
    // entry.
    if (const Entry *entry = catalog().find(name))
        return entry;
    for (const Entry &entry : m_programEntries) {
        if (entry.name == name)
            return &entry;
    }
    return m_lists ? m_lists->find(name) : nullptr;
}

QString Directory::keptNameOf(const QString &entryName) const
{
    return m_lists ? m_lists->keptName(entryName) : entryName;
}

const Entry &Directory::chosenSource(const Entry &entry) const
{
    if (entry.action != ActionKind::Sources || entry.children.empty())
        return entry;
    // Only Dead is passed over: with sources marked Dead, Unconfirmed and None, the second is
    // taken.
    for (const Entry &source : entry.children) {
        if (linkMarkOf(source.name) != LinkMark::Dead)
            return source;
    }
    return entry.children.front();
}

bool Directory::isChoosable(const Entry &entry)
{
    return opensTarget(entry) || (entry.action == ActionKind::Sources && !entry.children.empty());
}

void Directory::hand(const Entry &chosen, const QString &application)
{
    const Entry &entry = chosenSource(chosen);
    // The kept name comes from the chosen entry, not its source, and is copied so the callback
    // needs no Entry. The QPointer turns a callback that outlives the directory into a no-op.
    platform::OpenOptions options{.application = application,
                                  .whenHandedOver = [self = QPointer<Directory>(this), name = keptNameOf(chosen.name)] {
                                      if (self)
                                          emit self->entryOpened(name);
                                  }};
    // A channel without sources comes back from chosenSource() as itself, yields no file bytes and
    // opens nothing.
    if (entry.action == ActionKind::Stream)
        platform::shellOpenStream(entry.target, std::move(options));
    else if (const QByteArray file = handedOverFile(entry); !file.isEmpty())
        platform::shellOpenFile(file, std::move(options));
}

void Directory::open(const Entry &entry)
{
    switch (entry.action) {
    case ActionKind::Stream:
    case ActionKind::Playlist:
    case ActionKind::LocalFile:
    case ActionKind::Sources:
        // A channel has no target kind of its own, so the preference is looked up by its chosen
        // source.
        hand(entry, settings::preferredApplication(targetKind(chosenSource(entry))));
        break;
    case ActionKind::Help:
        emit helpRequested(entry.name);
        break;
    case ActionKind::None:
        break;
    }
}

void Directory::openWith(const Entry &entry, const QString &application)
{
    if (isChoosable(entry))
        hand(entry, application);
}

void Directory::setLinkMarks(QHash<QString, LinkMark> marks, const QDateTime &checked)
{
    // Marks and generation change before the signal: an open CatalogMenu reads both in its slot,
    // and returns early if the generation is the one it already shows.
    m_marks = std::move(marks);
    m_lastCheck = checked;
    ++m_marksGeneration;
    emit linkMarksChanged();
}

void Directory::requestEntryMenu(const Entry &entry, QPoint globalPosition, QWidget *over, bool fromKeyboard)
{
    if (isChoosable(entry))
        emit entryMenuRequested(entry, globalPosition, over, fromKeyboard);
}

void Directory::tellListsChanged()
{
    emit listsChanged();
}

void Directory::forgetEntries(const QString &namePrefix)
{
    emit entriesForgotten(namePrefix);
}

void Directory::tell(const Problem &problem)
{
    // The parameter hides the signal of the same name, hence this->.
    emit this->problem(problem);
}

}  // namespace catalog

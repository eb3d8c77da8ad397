#include "catalog/menucarrier.h"

#include "accessibility/menus.h"
#include "catalog/catalogmenu.h"
#include "catalog/directory.h"

#include <QMenu>
#include <QPointer>

#include <utility>

namespace catalog {
namespace {

QHash<QString, QPointer<MenuCarrier>> &instances()
{
    static QHash<QString, QPointer<MenuCarrier>> carriers;
    return carriers;
}

void addEntries(Directory &directory, QMenu *menu, const std::vector<Entry> &entries)
{
    for (const Entry &entry : entries) {
        QAction *action = nullptr;
        if (entry.children.empty()) {
            action = new QAction(displayedCaption(entry.caption), menu);
            // Leaves run their action; entries with a submenu only open it.
            QObject::connect(action, &QAction::triggered, action, [&directory, &entry] { directory.open(entry); });
        } else {
            auto *submenu = new CatalogMenu(directory, displayedCaption(entry.caption), menu);
            submenu->setObjectName(entry.name);
            // What a screen reader calls the menu when it opens.
            submenu->setAccessibleName(entry.caption);
            addEntries(directory, submenu, entry.children);
            action = submenu->menuAction();
        }
        action->setObjectName(entry.name);
        // A hidden entry keeps its place among the menu's objects, with its
        // target, but neither it nor anything below it is ever displayed,
        // nor listed to a reader: it is no entry of the menu.
        action->setVisible(!entry.hidden);
        if (!entry.hidden)
            menu->addAction(action);
    }
}

}  // namespace

MenuCarrier::MenuCarrier(Directory &directory, const Carrier &carrier) : m_directory(&directory)
{
    setObjectName(carrier.name);
    connect(&directory, &QObject::destroyed, this, [this] { delete this; });
    for (const Entry &topLevel : carrier.menus) {
        // The title is never displayed in a pop-up; kept for completeness.
        auto *menu = new CatalogMenu(directory, displayedCaption(topLevel.caption), this);
        menu->setObjectName(topLevel.name);
        addEntries(directory, menu, topLevel.children);
        m_menus.insert(topLevel.name, menu);
    }
}

MenuCarrier *MenuCarrier::instance(Directory &directory, const QString &carrierName)
{
    QPointer<MenuCarrier> &slot = instances()[carrierName];
    if (slot && slot->m_directory != &directory)
        delete slot.data();
    if (!slot) {
        const Carrier *carrier = directory.catalog().carrier(carrierName);
        if (!carrier)
            return nullptr;
        slot = new MenuCarrier(directory, *carrier);
    }
    return slot;
}

MenuCarrier *MenuCarrier::existing(const QString &carrierName)
{
    return instances().value(carrierName);
}

void MenuCarrier::discardAll()
{
    const QHash<QString, QPointer<MenuCarrier>> carriers = std::exchange(instances(), {});
    for (const QPointer<MenuCarrier> &carrier : carriers)
        delete carrier.data();
}

QMenu *MenuCarrier::menu(const QString &topLevelName) const
{
    return m_menus.value(topLevelName);
}

void MenuCarrier::popUp(const QString &topLevelName, QWidget *window, QPoint position, const QString &announcedAs,
                        bool fromKeyboard) const
{
    QMenu *topLevel = menu(topLevelName);
    if (!topLevel)
        return;
    topLevel->setAccessibleName(announcedAs);
    if (fromKeyboard)
        accessibility::startAtFirstEntry(topLevel);
    topLevel->exec(window->mapToGlobal(position));
}

}  // namespace catalog

#include "catalog/menucarrier.h"

#include "catalog/catalog.h"
#include "catalog/entryaction.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>

namespace catalog {
namespace {

QHash<QString, QPointer<MenuCarrier>> &instances()
{
    static QHash<QString, QPointer<MenuCarrier>> carriers;
    return carriers;
}

// Captions show as written: '&' is no access-key marker here.
QString displayedCaption(const QString &caption)
{
    return QString(caption).replace(QLatin1Char('&'), QLatin1String("&&"));
}

void addEntries(QMenu *menu, const std::vector<Entry> &entries)
{
    for (const Entry &entry : entries) {
        QAction *action = nullptr;
        if (entry.children.empty()) {
            action = menu->addAction(displayedCaption(entry.caption));
            // Leaves run their action; entries with a submenu only open it.
            QObject::connect(action, &QAction::triggered, action, [&entry] { runEntryAction(entry); });
        } else {
            QMenu *submenu = menu->addMenu(displayedCaption(entry.caption));
            submenu->setObjectName(entry.name);
            addEntries(submenu, entry.children);
            action = submenu->menuAction();
        }
        action->setObjectName(entry.name);
        // A hidden entry keeps its place in the tree, but neither it nor
        // anything below it is ever displayed.
        action->setVisible(!entry.hidden);
    }
}

}  // namespace

MenuCarrier::MenuCarrier(const Carrier &carrier)
{
    setObjectName(carrier.name);
    for (const Entry &topLevel : carrier.menus) {
        auto *menu = new QMenu(this);
        menu->setObjectName(topLevel.name);
        // Never displayed in a pop-up; kept for completeness.
        menu->setTitle(displayedCaption(topLevel.caption));
        addEntries(menu, topLevel.children);
        m_menus.insert(topLevel.name, menu);
    }
}

MenuCarrier *MenuCarrier::instance(const QString &carrierName)
{
    QPointer<MenuCarrier> &slot = instances()[carrierName];
    if (!slot) {
        const Carrier *carrier = Catalog::builtIn().carrier(carrierName);
        if (!carrier)
            return nullptr;
        slot = new MenuCarrier(*carrier);
        // Ending the program discards the carriers with everything else.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, slot, &QObject::deleteLater);
    }
    return slot;
}

MenuCarrier *MenuCarrier::existing(const QString &carrierName)
{
    return instances().value(carrierName);
}

QMenu *MenuCarrier::menu(const QString &topLevelName) const
{
    return m_menus.value(topLevelName);
}

void MenuCarrier::popUp(const QString &topLevelName, QWidget *window, QPoint position) const
{
    if (QMenu *topLevel = menu(topLevelName))
        topLevel->exec(window->mapToGlobal(position));
}

}  // namespace catalog

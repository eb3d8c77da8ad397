#include "catalog/menucarrier.h"

#include "catalog/catalog.h"
#include "catalog/entryaction.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

#include <utility>

namespace catalog {
namespace {

QHash<QString, QPointer<MenuCarrier>> &instances()
{
    static QHash<QString, QPointer<MenuCarrier>> carriers;
    return carriers;
}

EntryMenuHandler &entryMenuHandler()
{
    static EntryMenuHandler handler;
    return handler;
}

// Closes the menu and every menu it was opened from.
void closeMenuChain(QMenu *menu)
{
    for (QWidget *widget = menu; auto *open = qobject_cast<QMenu *>(widget); widget = widget->parentWidget())
        open->hide();
}

// Entries are chosen with the left button and the keyboard only. The right
// button, Shift+F10 or the Menu key over an entry that opens something
// shows the entry's own menu; any other button over the menu does nothing,
// and outside it still closes it.
class EntryButtons : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // One filter outlives the menus: a menu being destroyed is a menu
        // no more by the time its last events arrive.
        auto *menu = qobject_cast<QMenu *>(watched);
        if (!menu)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint at = mouse->position().toPoint();
            if (mouse->button() == Qt::LeftButton || !menu->rect().contains(at))
                return false;
            if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::RightButton)
                showEntryMenu(menu, menu->actionAt(at), mouse->globalPosition().toPoint());
            return true;
        }
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool menuKey = key->key() == Qt::Key_Menu
                                 || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
            if (!menuKey || !menu->activeAction())
                return false;
            const QRect place = menu->actionGeometry(menu->activeAction());
            showEntryMenu(menu, menu->activeAction(), menu->mapToGlobal(place.center()));
            return true;
        }
        default:
            return false;
        }
    }

private:
    static void showEntryMenu(QMenu *menu, QAction *action, QPoint globalPosition)
    {
        if (!action || action->menu() || !entryMenuHandler())
            return;
        const Entry *entry = findEntry(action->objectName());
        if (!entry || !opensTarget(*entry))
            return;
        if (entryMenuHandler()(*entry, globalPosition, menu))
            closeMenuChain(menu);
    }
};

void addEntries(QMenu *menu, const std::vector<Entry> &entries)
{
    installEntryButtons(menu);
    for (const Entry &entry : entries) {
        QAction *action = nullptr;
        if (entry.children.empty()) {
            action = menu->addAction(displayedCaption(entry.caption));
            // Leaves run their action; entries with a submenu only open it.
            QObject::connect(action, &QAction::triggered, action, [&entry] { runEntryAction(entry); });
        } else {
            QMenu *submenu = menu->addMenu(displayedCaption(entry.caption));
            submenu->setObjectName(entry.name);
            // What a screen reader calls the menu when it opens.
            submenu->setAccessibleName(entry.caption);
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

QString displayedCaption(const QString &caption)
{
    return QString(caption).replace(QLatin1Char('&'), QLatin1String("&&"));
}

void installEntryButtons(QMenu *menu)
{
    // One filter serves every menu; it lives as long as the program.
    static EntryButtons *const filter = new EntryButtons(qApp);
    menu->installEventFilter(filter);
}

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
    }
    return slot;
}

void MenuCarrier::setEntryMenuHandler(EntryMenuHandler handler)
{
    entryMenuHandler() = std::move(handler);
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

void MenuCarrier::popUp(const QString &topLevelName, QWidget *window, QPoint position, const QString &announcedAs) const
{
    QMenu *topLevel = menu(topLevelName);
    if (!topLevel)
        return;
    topLevel->setAccessibleName(announcedAs);
    topLevel->exec(window->mapToGlobal(position));
}

}  // namespace catalog

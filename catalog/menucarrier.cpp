#include "catalog/menucarrier.h"

#include "catalog/catalog.h"
#include "catalog/entryaction.h"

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

// Captions show as written: '&' is no access-key marker here.
QString displayedCaption(const QString &caption)
{
    return QString(caption).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// Entries are chosen with the left button and the keyboard only; another
// button over an entry does nothing. Outside the menu it still closes it.
class LeftButtonOnly : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
            && type != QEvent::MouseButtonDblClick)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const auto *menu = static_cast<QMenu *>(watched);
        return mouse->button() != Qt::LeftButton && menu->rect().contains(mouse->position().toPoint());
    }
};

void addEntries(QMenu *menu, const std::vector<Entry> &entries, QObject *buttonFilter)
{
    menu->installEventFilter(buttonFilter);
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
            addEntries(submenu, entry.children, buttonFilter);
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
    auto *buttonFilter = new LeftButtonOnly(this);
    for (const Entry &topLevel : carrier.menus) {
        auto *menu = new QMenu(this);
        menu->setObjectName(topLevel.name);
        // Never displayed in a pop-up; kept for completeness.
        menu->setTitle(displayedCaption(topLevel.caption));
        addEntries(menu, topLevel.children, buttonFilter);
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

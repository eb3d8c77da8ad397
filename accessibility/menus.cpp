/*
 * Gives the entries of marked menus accessibility interfaces that read the QAction directly.
 * describeMenu() sets a property on the menu, and the factory makes an EntryInterface for an
 * action that ownerOf() finds in such a menu. The interface stores just a guarded pointer to the
 * action and looks up the menu again when it needs it, so its answers follow later changes. A
 * CheckWatcher on the menu turns its action events into announcements of changed check marks.
 * startAtFirstEntry() is independent of all this and works by sending the menu a key press.
 */
#include "accessibility/menus.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace accessibility {
namespace {

// Marks the menus described here: other menus keep Qt's own entries.
constexpr char kDescribed[] = "kesmiraDescribedMenu";
// The check state a reader was last told of.
constexpr char kToldChecked[] = "kesmiraToldChecked";

// An action can sit in several menus; the first marked one that still lists it is taken. A
// submenu's own action belongs to the menu above it, so that menu's mark decides.
QMenu *ownerOf(const QAction *action)
{
    for (QObject *object : action->associatedObjects()) {
        auto *menu = qobject_cast<QMenu *>(object);
        if (menu && menu->property(kDescribed).toBool() && menu->actions().contains(const_cast<QAction *>(action)))
            return menu;
    }
    return nullptr;
}

// What a menu shows, without its access-key markers.
QString withoutMarkers(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the marker and keeps what follows: "&Open" gives "Open" and "A && B" gives "A &
        // B". A lone marker at the very end is kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain.append(text[i]);
    }
    return plain;
}

class EntryInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit EntryInterface(QAction *action) : m_action(action) {}

    // Qt may hold the interface after the action is deleted or taken out of its menu, so both are
    // tested afresh.
    bool isValid() const override { return m_action && ownerOf(m_action); }
    QObject *object() const override { return m_action; }
    QWindow *window() const override
    {
        const QMenu *menu = owner();
        return menu ? menu->windowHandle() : nullptr;
    }

    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(owner()); }
    // A submenu is the entry's one child, at index 0.
    int childCount() const override { return m_action && m_action->menu() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && childCount() == 1 ? QAccessible::queryAccessibleInterface(m_action->menu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && childCount() == 1 && child->object() == m_action->menu() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *submenu = child(0);
        return submenu && submenu->rect().contains(x, y) ? submenu : nullptr;
    }

    QAccessible::Role role() const override
    {
        if (!m_action || m_action->isSeparator())
            return QAccessible::Separator;
        // A check entry reads as the check box it is.
        return m_action->isCheckable() ? QAccessible::CheckBox : QAccessible::MenuItem;
    }

    QString text(QAccessible::Text t) const override
    {
        if (!m_action)
            return {};
        switch (t) {
        case QAccessible::Name:
            return withoutMarkers(m_action->text());
        case QAccessible::Description:
            return m_action->statusTip();
        case QAccessible::Accelerator:
            return m_action->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        const QMenu *menu = owner();
        if (!menu)
            return {};
        const QRect local = menu->actionGeometry(m_action);
        // The menu gives the geometry in its own coordinates, while readers work in screen
        // coordinates.
        return QRect(menu->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QMenu *menu = owner();
        // owner() is also null when the action is gone, so past this return both pointers can be
        // used.
        if (!menu) {
            state.invalid = true;
            return state;
        }
        state.invisible = !menu->isVisible() || !m_action->isVisible();
        state.focused = menu->activeAction() == m_action;
        state.disabled = m_action->isSeparator() || !m_action->isEnabled();
        state.checkable = m_action->isCheckable();
        state.checked = m_action->isChecked();
        state.hasPopup = m_action->menu() != nullptr;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The action interface is a second base at another address within the object, so the cast
        // must come before the conversion to void *.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        // doAction() accepts just the names listed here, so a disabled entry or a separator offers
        // nothing and runs nothing.
        if (!m_action || m_action->isSeparator() || !m_action->isEnabled())
            return {};
        return {m_action->menu() ? showMenuAction() : pressAction()};
    }

    void doAction(const QString &name) override
    {
        if (!actionNames().contains(name))
            return;
        // The reader's call returns before a box or dialog the entry opens
        // runs its own loop.
        QMetaObject::invokeMethod(
            m_action.data(),
            [action = m_action, showMenu = name == showMenuAction()] {
                // Looked up again because the action may have been deleted, disabled or removed
                // from its menu since the request.
                QMenu *menu = action ? ownerOf(action) : nullptr;
                if (!menu || !action->isEnabled())
                    return;
                if (showMenu) {
                    // Showing the menu works as a toggle: an open submenu is closed, and otherwise
                    // making the entry active opens it.
                    if (action->menu()->isVisible())
                        action->menu()->hide();
                    else
                        menu->setActiveAction(action);
                    return;
                }
                // A reader can act on an entry of a menu that is not open. No menu needs closing
                // then, so the action is triggered directly.
                if (!menu->isVisible()) {
                    action->trigger();
                    return;
                }
                // As Return: the menus close as after any choice.
                menu->setActiveAction(action);
                // Return acts on the active entry, which is why it was set first. sendEvent()
                // delivers before it returns, so the event can live on the stack.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(menu, &press);
            },
            Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QMenu *owner() const { return m_action ? ownerOf(m_action) : nullptr; }

    QPointer<QAction> m_action;
};

// Null leaves actions of unmarked menus to Qt. The mark must be there before the first query,
// since an interface already cached for an action is not replaced here.
QAccessibleInterface *entryInterface(const QString &, QObject *object)
{
    auto *action = qobject_cast<QAction *>(object);
    return action && ownerOf(action) ? new EntryInterface(action) : nullptr;
}

// Tells a reader of each toggle of a check entry, whoever made it.
class CheckWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // ActionChanged also comes for a new text or enabled state, so the event alone does not
        // prove a toggle.
        if (event->type() == QEvent::ActionChanged || event->type() == QEvent::ActionAdded) {
            QAction *action = static_cast<QActionEvent *>(event)->action();
            // Most entries have no check mark: a list's thousand channels
            // cost nothing here.
            if (!action->isCheckable())
                return QObject::eventFilter(watched, event);
            const bool checked = action->isChecked();
            const QVariant told = action->property(kToldChecked);
            // Stored even when no reader is active, so that one started later is not told of an
            // old toggle. An entry added unchecked stores false; ticking it finds false against
            // true and is announced; a later change of text finds true against true and stays
            // silent. With no earlier value, the first event just records the state.
            action->setProperty(kToldChecked, checked);
            if (event->type() == QEvent::ActionChanged && told.isValid()
                && told.toBool() != checked && QAccessible::isActive()) {
                if (QAccessibleInterface *entry = QAccessible::queryAccessibleInterface(action)) {
                    QAccessible::State changed;
                    // In this event the bit says which state changed, not its new value, so it is
                    // set for unticking as well. The reader gets the value from state().
                    changed.checked = true;
                    QAccessibleStateChangeEvent toggled(entry, changed);
                    QAccessible::updateAccessibility(&toggled);
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void describeMenu(QMenu *menu)
{
    static const bool installed = [] {
        QAccessible::installFactory(entryInterface);
        return true;
    }();
    Q_UNUSED(installed);
    menu->setProperty(kDescribed, true);
    // The menu owns its watcher, which goes with it.
    menu->installEventFilter(new CheckWatcher(menu));
}

void startAtFirstEntry(QMenu *menu)
{
    const auto highlight = [menu = QPointer<QMenu>(menu)] {
        // With an entry already active, Down would move on to the next one instead of starting at
        // the first.
        if (!menu || !menu->isVisible() || menu->activeAction())
            return;
        // Down from nowhere: the first enabled entry, as the keys reach it.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &down);
    };
    // An open menu has already sent aboutToShow, so waiting for it would act on the next opening
    // instead. For a closed one, that signal comes before the menu is visible, hence the zero
    // timer, and the connection serves one opening so that a later one by mouse starts without a
    // highlight.
    if (menu->isVisible()) {
        highlight();
        return;
    }
    // Once shown: exec() shows the menu inside its own loop.
    QObject::connect(
        menu, &QMenu::aboutToShow, menu, [menu, highlight] { QTimer::singleShot(0, menu, highlight); },
        Qt::SingleShotConnection);
}

}  // namespace accessibility

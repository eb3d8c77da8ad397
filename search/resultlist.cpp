/*
 * Presents a ResultList to screen readers as a list whose children are its rows, with headings
 * told apart from results. The first ResultList made installs a factory with Qt, which from then
 * on gives a ListInterface for such lists. That object makes a RowInterface for each row on
 * demand, and a row keeps no content, just the list and its number. Pressing a row through the
 * reader ends in the list's chosenByReader signal, emitted from the event loop.
 */
#include "search/resultlist.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QPointer>

#include <vector>

namespace search {
namespace {

// One row, read afresh from the list on every question: the list is
// refilled as the user types, and row N is whatever row N shows now.
class RowInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowInterface(ResultList *list, int row) : m_list(list), m_row(row) {}

    // The list may have shrunk since this row was handed out: row 5 of a list now 3 long is not
    // valid, and becomes valid again when the list grows.
    bool isValid() const override { return m_list && m_row < m_list->count(); }
    // A row is a list item and no QObject, so Qt knows it by the Id it is registered under.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_list.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override
    {
        const QListWidgetItem *row = item();
        return row && row->data(ResultList::HeadingRole).toBool() ? QAccessible::Heading : QAccessible::ListItem;
    }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text t) const override
    {
        const QListWidgetItem *row = item();
        if (!row)
            return {};
        if (t == QAccessible::Name)
            return row->text();
        if (t == QAccessible::Description)
            return row->data(ResultList::PlaceRole).toString();
        return {};
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QListWidgetItem *row = item();
        if (!row) {
            state.invalid = true;
            return state;
        }
        // Headings and messages are read, never chosen.
        const bool choosable = row->flags() & Qt::ItemIsEnabled;
        state.selectable = choosable;
        // A heading is not enabled either, yet it is not reported as disabled; other rows that
        // cannot be chosen are.
        state.disabled = !choosable && !row->data(ResultList::HeadingRole).toBool();
        // The current row stands for the selection. Without one currentRow() is -1, which no row's
        // number equals.
        state.selected = state.active = choosable && m_list->currentRow() == m_row;
        // A row scrolled out of the list is not showing.
        state.invisible = !m_list->isVisible() || !m_list->viewport()->rect().intersects(m_list->visualItemRect(row));
        return state;
    }

    QRect rect() const override
    {
        const QListWidgetItem *row = item();
        if (!row)
            return {};
        // visualItemRect() answers in the viewport's coordinates, while the caller expects those
        // of the screen.
        const QRect local = m_list->visualItemRect(row);
        return QRect(m_list->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the caller gets a bare void pointer, and the action interface is a
        // second base, which lies at another address than the first.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        const QListWidgetItem *row = item();
        return row && (row->flags() & Qt::ItemIsEnabled) ? QStringList{pressAction()} : QStringList();
    }

    void doAction(const QString &actionName) override
    {
        // actionNames() is empty for a list or row that is gone and for a row that is not enabled,
        // so m_list is not null past this point.
        if (actionName != pressAction() || actionNames().isEmpty())
            return;
        // The reader's call returns before the result opens.
        QMetaObject::invokeMethod(m_list.data(), [list = m_list, row = m_row] {
            // The queued call holds a guarded pointer and the number, not this interface, which
            // may be deleted before the call runs, as may the list.
            if (list)
                emit list->chosenByReader(row);
        }, Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Null once the list is gone or too short for this row, so callers check before they use it.
    QListWidgetItem *item() const { return m_list && m_row < m_list->count() ? m_list->item(m_row) : nullptr; }

    QPointer<ResultList> m_list;
    int m_row;
};

// Rows are made when first asked for and kept as long as this object, so a reader holds the same
// interface for row N while its content changes.
class ListInterface : public QAccessibleWidget {
public:
    explicit ListInterface(ResultList *list) : QAccessibleWidget(list, QAccessible::List) {}

    ~ListInterface() override
    {
        // The rows have no QObject whose end would take them out of Qt's registry, so they are
        // deleted here by Id.
        for (QAccessible::Id id : m_rows)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return list()->count(); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= list()->count())
            return nullptr;
        // Fills the gap up to index, so that a place in m_rows is the row's number: with rows 0
        // and 1 made, asking for row 4 makes 2, 3 and 4.
        while (int(m_rows.size()) <= index) {
            auto *row = new RowInterface(list(), int(m_rows.size()));
            m_rows.push_back(QAccessible::registerAccessibleInterface(row));
        }
        return QAccessible::accessibleInterface(m_rows[size_t(index)]);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (size_t i = 0; i < m_rows.size(); ++i) {
            // A row made while the list was longer stays in m_rows, and its index is -1 until the
            // list reaches it again.
            if (QAccessible::accessibleInterface(m_rows[i]) == child)
                return int(i) < list()->count() ? int(i) : -1;
        }
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint local = list()->viewport()->mapFromGlobal(QPoint(x, y));
        // Blank space below the last row gives an invalid index, and so no child.
        const QModelIndex index = list()->indexAt(local);
        return index.isValid() ? child(index.row()) : nullptr;
    }

private:
    // The cast holds because the constructor takes nothing but a ResultList.
    ResultList *list() const { return static_cast<ResultList *>(widget()); }

    // Mutable because child() is const and yet adds to it.
    mutable std::vector<QAccessible::Id> m_rows;
};

QAccessibleInterface *resultListInterface(const QString &, QObject *object)
{
    // Null for objects of other classes lets Qt go on to its other factories.
    if (auto *list = qobject_cast<ResultList *>(object))
        return new ListInterface(list);
    return nullptr;
}

}  // namespace

ResultList::ResultList(QWidget *parent) : QListWidget(parent)
{
    // A static's initialiser runs once, so further lists do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(resultListInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace search

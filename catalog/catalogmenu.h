#pragma once

#include <QMenu>

#include <functional>

namespace catalog {

struct Entry;

// Shows the menu on an entry (right button, Shift+F10, the Menu key) at a
// place on the screen, over the menu it came from; true when the entry was
// opened from it, and the menus close as a choice closes them.
using EntryMenuHandler = std::function<bool(const Entry &entry, QPoint globalPosition, QWidget *over)>;

// A caption as a menu shows it: as written, '&' being no access-key marker.
QString displayedCaption(const QString &caption);

// Draws a menu entry greyed as a disabled one is, though it stays enabled:
// how an entry with a link mark looks, highlighted or not.
void greyAsMarked(QStyleOptionMenuItem *option);

// A menu of entries, in the category menus and the user's lists alike.
// Entries are found by their actions' object names (catalog::findEntry).
// They are chosen with the left button and the keyboard only, their own menu
// on the right button, Shift+F10 or the Menu key. Each time the menu opens,
// an entry the last link check found dead or unconfirmed gets its mark after
// the caption and is drawn greyed, still to be chosen: a server may be down
// for a moment.
class CatalogMenu : public QMenu {
    Q_OBJECT

public:
    explicit CatalogMenu(const QString &title, QWidget *parent);

    // Who shows the menu on an entry; until set, only the left button and
    // the keyboard act on entries.
    static void setEntryMenuHandler(EntryMenuHandler handler);

    // Makes the entries the first time the menu opens, before they are
    // marked: a list of tens of thousands costs nothing until looked at.
    void fillWhenFirstShown(std::function<void()> fill);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void actionEvent(QActionEvent *event) override;
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;

private:
    // Whether the event is the left button's or outside the menu: those act
    // as in any menu.
    bool actsAsUsual(const QMouseEvent *event) const;
    void showEntryMenu(QAction *action, QPoint globalPosition);
    void aboutToShowEntries();
    void showLinkMarks();

    std::function<void()> m_fill;
    // The marks' generation the entries show; 0 when an entry came since.
    quint64 m_marksShown = 0;
};

}  // namespace catalog

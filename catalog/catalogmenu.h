#pragma once

#include <QMenu>

#include <functional>

namespace catalog {

class Directory;
struct Entry;

// A caption as a menu shows it: as written, '&' being no access-key marker.
QString displayedCaption(const QString &caption);

// Closes the menu and every menu it was opened from, as a choice closes
// them; anything else is left as it is.
void closeMenuChain(QWidget *menu);

// Draws a menu entry greyed as a disabled one is, though it stays enabled:
// how an entry with a link mark looks, highlighted or not.
void greyAsMarked(QStyleOptionMenuItem *option);

// A menu of entries, in the category menus and the user's lists alike.
// Entries are found in the directory by their actions' object names. They
// are chosen with the left button and the keyboard only (a channel of a
// user's list too, by a click or Return, its sources being its submenu); their own menu is
// asked of the directory on the right button, Shift+F10 or the Menu key.
// Each time the menu opens,
// an entry the last link check found dead or unconfirmed gets its mark after
// the caption and is drawn greyed, still to be chosen: a server may be down
// for a moment.
class CatalogMenu : public QMenu {
    Q_OBJECT

public:
    CatalogMenu(Directory &directory, const QString &title, QWidget *parent);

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
    void showEntryMenu(QAction *action, QPoint globalPosition, bool fromKeyboard);
    // The channel whose sources the action's submenu holds, or nullptr.
    const Entry *channelOf(const QAction *action) const;
    // Opens the action's channel, closing the menus; false for another action.
    bool openChannel(const QAction *action);
    void aboutToShowEntries();
    void showLinkMarks();

    Directory &m_directory;
    std::function<void()> m_fill;
    QMetaObject::Connection m_followingMarks;
    // The marks' generation the entries show; 0 when an entry came since.
    quint64 m_marksShown = 0;
};

}  // namespace catalog

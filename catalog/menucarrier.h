#pragma once

#include <QHash>
#include <QWidget>

#include <functional>

class QMenu;

namespace catalog {

struct Carrier;
struct Entry;

// Shows the menu on an entry (right button, Shift+F10, the Menu key) at a
// place on the screen, over the menu it came from; true when the entry was
// opened from it, and the menus close as a choice closes them.
using EntryMenuHandler = std::function<bool(const Entry &entry, QPoint globalPosition, QWidget *over)>;

// A caption as a menu shows it: as written, '&' being no access-key marker.
QString displayedCaption(const QString &caption);

// Makes the menu's entries answer as the category menus' do: chosen with
// the left button and the keyboard only, their own menu on the right
// button, Shift+F10 or the Menu key. Entries are found by their actions'
// object names (catalog::findEntry).
void installEntryButtons(QMenu *menu);

// A hidden window that holds a carrier's menus: one program-wide instance per
// carrier ("Form1", "Form3"), created on first use with all of its menus and
// never shown. Choosing an entry runs that entry's action.
class MenuCarrier : public QWidget {
    Q_OBJECT

public:
    // The carrier's program-wide instance, created on the first call.
    static MenuCarrier *instance(const QString &carrierName);
    // The instance if it has been created, otherwise nullptr. For tests and
    // benchmarks, which look without creating.
    static MenuCarrier *existing(const QString &carrierName);
    // Who shows the menu on an entry; until set, only the left button and
    // the keyboard act on entries.
    static void setEntryMenuHandler(EntryMenuHandler handler);

    // Deletes every instance, none of whose menus may be open; the main
    // window that pops them up does so as it goes.
    static void discardAll();

    // A top-level menu by entry name ("oumeimovie"), or nullptr.
    QMenu *menu(const QString &topLevelName) const;

    // Pops the top-level menu up with its top-left corner at `position` of
    // `window`'s client area and returns once the menu has closed and any
    // chosen entry has run. A screen reader names the menu `announcedAs`
    // (the caption of the button that drops it down).
    void popUp(const QString &topLevelName, QWidget *window, QPoint position, const QString &announcedAs = {}) const;

private:
    explicit MenuCarrier(const Carrier &carrier);

    QHash<QString, QMenu *> m_menus;
};

}  // namespace catalog

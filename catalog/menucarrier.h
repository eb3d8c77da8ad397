#pragma once

#include <QHash>
#include <QWidget>

class QMenu;

namespace catalog {

struct Carrier;
class Directory;

// A hidden window that holds a carrier's menus: one program-wide instance per
// carrier ("Form1", "Form3"), created on first use with all of its menus and
// never shown. Choosing an entry opens it through the directory, which the
// carrier does not outlive.
class MenuCarrier : public QWidget {
    Q_OBJECT

public:
    // The carrier's program-wide instance of the directory's catalog,
    // created on the first call.
    static MenuCarrier *instance(Directory &directory, const QString &carrierName);
    // The instance if it has been created, otherwise nullptr. For tests and
    // benchmarks, which look without creating.
    static MenuCarrier *existing(const QString &carrierName);
    // Deletes every instance, none of whose menus may be open; the main
    // window that pops them up does so as it goes.
    static void discardAll();

    // A top-level menu by entry name ("oumeimovie"), or nullptr.
    QMenu *menu(const QString &topLevelName) const;

    // Pops the top-level menu up with its top-left corner at `position` of
    // `window`'s client area and returns once the menu has closed and any
    // chosen entry has run. A screen reader names the menu `announcedAs`
    // (the caption of the button that drops it down). Dropped down from
    // the keyboard, it starts on its first entry.
    void popUp(const QString &topLevelName, QWidget *window, QPoint position, const QString &announcedAs = {},
               bool fromKeyboard = false) const;

private:
    MenuCarrier(Directory &directory, const Carrier &carrier);

    const Directory *m_directory;
    QHash<QString, QMenu *> m_menus;
};

}  // namespace catalog

#pragma once

class QMenu;

// Menus as a reader and the keyboard should meet them.
namespace accessibility {

// Every entry of the menu read for what it is: an entry with a check mark
// is a check box with its state, and each toggle is told as it happens; an
// entry that opens a submenu says so; an entry's status tip is read as its
// description, so that what a greyed line beside it shows is heard with
// it. A reader's Press on an entry does what Return on it does. Call as the
// menu is made, before its entries are first asked for.
void describeMenu(QMenu *menu);

// Highlights the menu's first enabled entry once it shows, as a menu
// opened from the keyboard should start; a submenu there stays closed.
// Call before showing the menu.
void startAtFirstEntry(QMenu *menu);

}  // namespace accessibility

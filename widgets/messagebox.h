#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace widgets {

// The title a message box shows when it is given none.
inline constexpr char16_t kApplicationTitle[] = u"Kesmira";

// A modal message box with only an OK button and no icon, neither on the box
// nor on its button. Lines of `text` are joined with CR LF and shown with
// exactly those breaks, empty lines and blanks. With no owner it belongs to
// the active window, so that it stays above a topmost window. Returns when
// the user has closed it, or when its owner is deleted.
void messageBox(const QString &text, const QString &title = {}, QWidget *owner = nullptr);

// The same box without waiting: returns at once; `closed`, if given, runs
// when the user has closed the box. Box and call end with `owner` if it is deleted first.
void openMessageBox(const QString &text, const QString &title, QWidget *owner, std::function<void()> closed);

// Asks a yes-or-no question in a modal box with the question mark, "否"
// the default; true when the user answered "是". Its mark is named for a
// reader.
bool askYesNo(const QString &text, QWidget *owner);

// Loads Qt's own Chinese translations, so that Qt's texts (the boxes' "确定",
// the text box's menu) read as the rest of the program. Call once at start.
void installQtTranslations();

// From now on the opener's reports that no program can open a target show
// as boxes on the window's thread, one at a time: reports that come while a
// box is up add nothing new for the user. Later calls do nothing.
void showOpenReports();

}  // namespace widgets

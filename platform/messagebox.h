#pragma once

#include <QString>

class QWidget;

namespace platform {

// The title a message box shows when it is given none.
inline constexpr char16_t kApplicationTitle[] = u"Kesmira";

// A modal message box with only an OK button and no icon. Lines of `text` are
// joined with CR LF and shown with exactly those breaks, empty lines and
// blanks. With no owner it belongs to the active window, so that it stays
// above a topmost window. Returns when the user has closed it.
void messageBox(const QString &text, const QString &title = {}, QWidget *owner = nullptr);

}  // namespace platform

#pragma once

#include "app/frmmain.h"
#include "platform/programfolder.h"
#include "tests/support/kept.h"

#include <QApplication>
#include <QTest>

#include <memory>

// The main window as users see it, for tests that work through it.
namespace support {

// The main window with a directory, lists and habits of its own, made
// before it and gone after it.
class MainWindow : public Kept, public FrmMain {
public:
    MainWindow() : FrmMain(directory, lists, habits) {}
};

// Shows a main window whose program folder is the build's, with the banners
// and playlists laid out there; nullptr when it never came onto the screen.
inline std::unique_ptr<MainWindow> showMainWindow()
{
    platform::setProgramFolderForTesting(QStringLiteral(KESMIRA_BUILD_DIR));
    auto window = std::make_unique<MainWindow>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

// Closes every pop-up open (menus, the find pop-up), innermost first.
inline void closePopups()
{
    while (QWidget *open = QApplication::activePopupWidget())
        open->close();
}

// Closes it, and the program folder is the executable's own again.
template<typename Window>
inline void closeMainWindow(std::unique_ptr<Window> &window)
{
    window.reset();
    platform::setProgramFolderForTesting({});
}

}  // namespace support

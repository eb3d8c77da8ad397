#pragma once

#include "app/frmmain.h"
#include "platform/programfolder.h"

#include <QApplication>
#include <QTest>

#include <memory>

// The main window as users see it, for tests that work through it.
namespace support {

// Shows a main window whose program folder is the build's, with the banners
// and playlists laid out there; nullptr when it never came onto the screen.
inline std::unique_ptr<FrmMain> showMainWindow()
{
    platform::setProgramFolderForTesting(QStringLiteral(KESMIRA_BUILD_DIR));
    auto window = std::make_unique<FrmMain>();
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
inline void closeMainWindow(std::unique_ptr<FrmMain> &window)
{
    window.reset();
    platform::setProgramFolderForTesting({});
}

}  // namespace support

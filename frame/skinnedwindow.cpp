#include "frame/skinnedwindow.h"

#include "frame/module01.h"
#include "platform/controlevents.h"
#include "platform/windowmanager.h"

#include <QCoreApplication>

SkinnedWindow::SkinnedWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    // The update dialog and the boxes shut the main window out; a click on
    // it must not leave them without the keyboard.
    platform::handKeyboardToModalDialogs();
}

void SkinnedWindow::connectTitleHandlers()
{
    for (const char *name : {"lblTitle", "imgTitleLeft", "imgTitleMain", "imgTitleRight"}) {
        if (auto *control = findChild<QWidget *>(QLatin1String(name)))
            platform::onMousePress(control, [this] { Module01::DragWindow(this); });
    }
    if (auto *minimize = findChild<QWidget *>(QStringLiteral("imgTitleMinimize")))
        platform::onClick(minimize, [this] { setWindowState(windowState() | Qt::WindowMinimized); });
    if (auto *close = findChild<QWidget *>(QStringLiteral("imgTitleClose"))) {
        platform::onClick(close, [this] {
            this->close();
            QCoreApplication::exit(0);
        });
    }
}

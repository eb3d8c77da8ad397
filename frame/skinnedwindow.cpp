/*
 * Gives a self-drawn window its behaviour: dragging by the title, minimising, closing, the quit
 * shortcut, and what a screen reader finds. The controls are looked up by object name once, when
 * the handlers are connected, so they have to exist by then; a missing one is passed over. Mouse
 * clicks and screen reader presses lead to the same two methods.
 */
#include "frame/skinnedwindow.h"

#include "accessibility/accessibility.h"
#include "frame/skin.h"
#include "widgets/controlevents.h"
#include "platform/windowmanager.h"

#include <QCoreApplication>
#include <QShortcut>

SkinnedWindow::SkinnedWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    // The update dialog and the boxes shut the main window out; a click on
    // it must not leave them without the keyboard.
    platform::handKeyboardToModalDialogs();
}

void SkinnedWindow::minimizeWindow()
{
    // Adds the flag to the present state, so a maximised window is still maximised when it is
    // restored.
    setWindowState(windowState() | Qt::WindowMinimized);
}

void SkinnedWindow::closeProgram()
{
    close();
    // Ends the event loop whatever close() returned, so other open windows do not keep the program
    // running.
    QCoreApplication::exit(0);
}

void SkinnedWindow::connectTitleHandlers()
{
    // The constructor asks for Qt::Window, so the Dialog role applies only where the window type
    // has been changed before this call.
    accessibility::describe(this, {.role = windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window});
    for (const char *name : {"lblTitle", "imgTitleLeft", "imgTitleMain", "imgTitleRight"}) {
        if (auto *control = findChild<QWidget *>(QLatin1String(name)))
            widgets::onMousePress(control, [this] { skin::moveWithMouse(this); });
    }
    // The caption is the window's name already.
    for (const char *name : {"lblTitle", "imgTitleLeft", "imgTitleMain", "imgTitleRight", "imgWindowLeft",
                             "imgWindowRight", "imgWindowBottomLeft", "imgWindowBottom", "imgWindowBottomRight"}) {
        if (auto *piece = findChild<QWidget *>(QLatin1String(name)))
            accessibility::leaveOut(piece);
    }
    if (auto *help = findChild<QWidget *>(QStringLiteral("imgTitleHelp")))
        accessibility::describe(help, {.role = QAccessible::Graphic, .name = QStringLiteral("帮助")});
    if (auto *minimize = findChild<QWidget *>(QStringLiteral("imgTitleMinimize"))) {
        widgets::onClick(minimize, [this] { minimizeWindow(); });
        accessibility::describe(minimize, {.role = QAccessible::PushButton, .name = QStringLiteral("最小化"),
                                           .press = [this] { minimizeWindow(); }});
    }
    if (auto *close = findChild<QWidget *>(QStringLiteral("imgTitleClose"))) {
        widgets::onClick(close, [this] { closeProgram(); });
        accessibility::describe(close, {.role = QAccessible::PushButton, .name = QStringLiteral("关闭"),
                                        .press = [this] { closeProgram(); }});
    }
    auto *quit = new QShortcut(QKeySequence::Quit, this);
    connect(quit, &QShortcut::activated, this, &SkinnedWindow::closeProgram);
}

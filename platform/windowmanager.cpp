#include "platform/windowmanager.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform {

void setStaysOnTop(QWidget *window, bool onTop)
{
    if (window->testAttribute(Qt::WA_WState_Created) && window->windowHandle()) {
        // Changing the flag of a created window recreates it hidden.
        const bool visible = window->isVisible();
        window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (visible)
            window->show();
        return;
    }
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

void setWindowShape(QWidget *window, const QRegion &region)
{
    // Where the shape cannot be cut the mask still routes input; what lies
    // outside it is drawn fully transparent on a window with an alpha channel.
    if (!windowShapeCanBeCut())
        window->setAttribute(Qt::WA_TranslucentBackground);
    window->setMask(region);
}

namespace {

// Follows the mouse while the button that started the move is held.
class MouseMoveTracker : public QObject {
public:
    MouseMoveTracker(QWidget *window, Qt::MouseButtons heldButtons)
        : QObject(window), m_window(window), m_heldButtons(heldButtons),
          m_offset(QCursor::pos() - window->pos())
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove && m_window)
            m_window->move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_offset);
        if (event->type() == QEvent::MouseButtonRelease
            && !(static_cast<QMouseEvent *>(event)->buttons() & m_heldButtons)) {
            qApp->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    Qt::MouseButtons m_heldButtons;
    QPoint m_offset;
};

// Wayland clients cannot place their own windows; only the compositor's move
// can, and it follows the button of the press that asked for it.
bool windowsPlaceThemselves()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

// On X11 the window follows the mouse itself, for every button: the window
// manager's move follows the left button only, and asked for by a click that
// is over before the window manager sees it, it keeps the window stuck to the
// pointer until the next click.
void startWindowMove(QWidget *window)
{
    const Qt::MouseButtons held = QGuiApplication::mouseButtons();
    if (!windowsPlaceThemselves() && window->windowHandle() && window->windowHandle()->startSystemMove())
        return;
    new MouseMoveTracker(window, held ? held : Qt::LeftButton);
}

}  // namespace platform

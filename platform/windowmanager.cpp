#include "platform/windowmanager.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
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

namespace {

// Clears what the window's own controls paint outside its outline: lies
// above them all, takes no input, and leaves fully transparent pixels.
class OutlineCutter : public QWidget {
public:
    OutlineCutter(QWidget *window, const QRegion &outline) : QWidget(window), m_outside(QRegion(window->rect()) - outline)
    {
        setObjectName(QStringLiteral("outlineCutter"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
        raise();
        show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setClipRegion(m_outside);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(rect(), Qt::transparent);
    }

private:
    QRegion m_outside;
};

}  // namespace

void setWindowShape(QWidget *window, const QRegion &region)
{
    // The mask routes input everywhere; where the shape cannot be cut it
    // only does that, so the window gets an alpha channel and what lies
    // outside the outline is cleared after everything else is painted.
    window->setMask(region);
    if (windowShapeCanBeCut())
        return;
    window->setAttribute(Qt::WA_TranslucentBackground);
    delete window->findChild<QWidget *>(QStringLiteral("outlineCutter"), Qt::FindDirectChildrenOnly);
    new OutlineCutter(window, region);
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

}  // namespace

// On X11 the window follows the mouse itself, for every button: the window
// manager's move follows the left button only, and asked for by a click that
// is over before the window manager sees it, it keeps the window stuck to the
// pointer until the next click.
bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void startWindowMove(QWidget *window)
{
    const Qt::MouseButtons held = QGuiApplication::mouseButtons();
    // Wayland clients cannot place their own windows; only the compositor's
    // move can, and it follows the button of the press that asked for it.
    if (onWayland() && window->windowHandle() && window->windowHandle()->startSystemMove())
        return;
    new MouseMoveTracker(window, held ? held : Qt::LeftButton);
}

}  // namespace platform

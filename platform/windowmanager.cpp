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
    window->setMask(region);
}

namespace {

// Where no window manager moves windows, follow the mouse ourselves until
// every button is up.
class MouseMoveTracker : public QObject {
public:
    explicit MouseMoveTracker(QWidget *window)
        : QObject(window), m_window(window), m_offset(QCursor::pos() - window->pos())
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (m_window)
                m_window->move(mouse->globalPosition().toPoint() - m_offset);
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton) {
            deleteLater();
            qApp->removeEventFilter(this);
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPoint m_offset;
};

}  // namespace

void startWindowMove(QWidget *window)
{
    QWindow *handle = window->windowHandle();
    if (handle && handle->startSystemMove())
        return;
    new MouseMoveTracker(window);
}

}  // namespace platform

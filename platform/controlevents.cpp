/*
 * Turns raw mouse events of a widget into plain callbacks by hanging an event filter on it. The
 * three functions at the end differ only in the event type they pass, which selects the branch of
 * the filter that acts. The filter is a child of the control and is freed with it, so callers keep
 * no handle.
 */
#include "platform/controlevents.h"

#include <QEvent>
#include <QMouseEvent>

namespace platform {
namespace {

class ControlEventFilter : public QObject {
public:
    ControlEventFilter(QWidget *control, QEvent::Type type, std::function<void()> handler)
        : QObject(control), m_type(type), m_handler(std::move(handler))
    {
        control->installEventFilter(this);
        // Without tracking, Qt sends move events only while a button is held.
        if (type == QEvent::MouseMove)
            control->setMouseTracking(true);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (m_type == QEvent::MouseButtonPress) {
                m_handler();
                // Returning true ends the event here: the control's own press handling does not
                // see it.
                return true;
            }
            if (m_type == QEvent::MouseButtonRelease) {
                // Only a left press arms the filter; a press of another button disarms it.
                m_armed = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_type == QEvent::MouseButtonRelease) {
                auto *mouse = static_cast<QMouseEvent *>(event);
                auto *control = static_cast<QWidget *>(watched);
                // Qt delivers the release to the control that was pressed, even when the pointer
                // has left it, so the position is checked too: released at (-3, 5), nothing is
                // called.
                const bool click = m_armed && mouse->button() == Qt::LeftButton
                                   && control->rect().contains(mouse->position().toPoint());
                m_armed = false;
                if (click)
                    m_handler();
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (m_type == QEvent::MouseMove) {
                m_handler();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_handler;
    bool m_armed = false;
};

}  // namespace

void onClick(QWidget *control, std::function<void()> handler)
{
    new ControlEventFilter(control, QEvent::MouseButtonRelease, std::move(handler));
}

void onMousePress(QWidget *control, std::function<void()> handler)
{
    new ControlEventFilter(control, QEvent::MouseButtonPress, std::move(handler));
}

void onMouseMove(QWidget *control, std::function<void()> handler)
{
    new ControlEventFilter(control, QEvent::MouseMove, std::move(handler));
}

}  // namespace platform

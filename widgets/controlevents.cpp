/*
 * Turns events of plain widgets into calls of a std::function, by means of event filters instead
 * of subclasses. The five "on" functions each put one filter on the control for one event type,
 * and that type decides which branch of the filter acts and whether the event stops there. A
 * filter is the control's child, so it and its handler go when the control does. afterFirstPaint()
 * uses a filter of its own that serves for a single paint.
 */
#include "widgets/controlevents.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace widgets {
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
                return true;
            }
            // For a click the press only arms the filter: a left press sets the flag, a press of
            // another button clears it. Returning true keeps the event from the control and from
            // filters installed on it earlier.
            if (m_type == QEvent::MouseButtonRelease) {
                m_armed = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_type == QEvent::MouseButtonRelease) {
                auto *mouse = static_cast<QMouseEvent *>(event);
                auto *control = static_cast<QWidget *>(watched);
                // The position is in the control's own coordinates, so a press dragged off is no
                // click: on a control 40 wide, a release at x = 45 fails the test.
                const bool click = m_armed && mouse->button() == Qt::LeftButton
                                   && control->rect().contains(mouse->position().toPoint());
                // Cleared before the handler runs, which may open an event loop of its own.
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
        case QEvent::KeyPress:
            if (m_type == QEvent::KeyPress) {
                const auto *key = static_cast<QKeyEvent *>(event);
                const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
                // The keypad's Enter carries KeypadModifier, which is masked out; Shift+Return,
                // say, is left to the control.
                if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                    // Repeats of a held key are swallowed without running the handler again.
                    if (!key->isAutoRepeat())
                        m_handler();
                    return true;
                }
            }
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // Seen, never taken: the control gains or loses the focus as usual.
            if (m_type == QEvent::FocusIn)
                m_handler();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // MouseButtonRelease here stands for a whole click, and FocusIn for both focus changes.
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

void onReturnKey(QWidget *control, std::function<void()> handler)
{
    new ControlEventFilter(control, QEvent::KeyPress, std::move(handler));
}

void onFocusChange(QWidget *control, std::function<void()> handler)
{
    new ControlEventFilter(control, QEvent::FocusIn, std::move(handler));
}

void afterFirstPaint(QWidget *window, std::function<void()> handler)
{
    class FirstPaint : public QObject {
    public:
        FirstPaint(QWidget *window, std::function<void()> handler) : QObject(window), m_handler(std::move(handler))
        {
            window->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                // Taken off at once, since another paint could arrive before the deferred
                // deletion, when the handler has already been moved away.
                watched->removeEventFilter(this);
                // After the paint itself, which this event is still to do.
                QMetaObject::invokeMethod(watched, std::move(m_handler), Qt::QueuedConnection);
                deleteLater();
            }
            return false;
        }

    private:
        std::function<void()> m_handler;
    };
    new FirstPaint(window, std::move(handler));
}

}  // namespace widgets

#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMenu>

// What the in-process benchmarks share: letting the event loop run, and
// telling when a widget has painted, which is when a user sees it.
namespace bench {

inline void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        painted = painted || event->type() == QEvent::Paint;
        return false;
    }
};

// Pops the menu up and processes events until its first paint (which waits
// for the X server's Expose), for at most 5 s; whether it painted.
inline bool popUpUntilPainted(QMenu *menu, QPoint position = QPoint(100, 100))
{
    PaintWatch watch;
    menu->installEventFilter(&watch);
    menu->popup(position);
    QDeadlineTimer deadline(5000);
    while (!watch.painted && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    menu->removeEventFilter(&watch);
    return watch.painted;
}

}  // namespace bench

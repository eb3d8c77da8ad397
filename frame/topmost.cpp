#include "frame/topmost.h"

#include "frame/skin.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

Topmost::Topmost(QWidget *window, bool wanted) : QObject(window), m_window(window), m_wanted(wanted)
{
    // A wanted state is not applied here; the window's flags stay as they are.
    if (!m_wanted)
        apply();
}

void Topmost::setWanted(bool wanted)
{
    m_wanted = wanted;
    comeBack();
}

void Topmost::stepAside()
{
    if (!m_wanted || m_steppedAside)
        return;
    m_steppedAside = true;
    // If the window is still active, it has to lose activation first; otherwise its next
    // activation already counts as coming back.
    m_deactivatedSinceStepping = !m_window->isActiveWindow();
    apply();
    // A press anywhere in the window, its child widgets included, of a
    // button or a key.
    qApp->installEventFilter(this);
}

void Topmost::comeBack()
{
    if (m_steppedAside)
        qApp->removeEventFilter(this);
    m_steppedAside = false;
    apply();
}

void Topmost::apply()
{
    skin::keepOnTop(m_window, m_wanted && !m_steppedAside);
}

bool Topmost::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
        // The user back at the window, by the pointer or the keys.
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_window)
            comeBack();
        break;
    case QEvent::WindowDeactivate:
        if (watched == m_window)
            m_deactivatedSinceStepping = true;
        break;
    case QEvent::WindowActivate:
        if (watched == m_window && m_deactivatedSinceStepping)
            comeBack();
        break;
    default:
        break;
    }
    return false;
}

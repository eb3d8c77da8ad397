#pragma once

#include <QObject>

class QWidget;

// Whether a window stays above the others. It does while the user wants it
// (the default), except right after it has handed a target to a player:
// then it steps aside, so the player comes up in front with its own boxes,
// until the user comes back to it (activates it, clicks it or presses a key
// in it).
class Topmost : public QObject {
    Q_OBJECT

public:
    Topmost(QWidget *window, bool wanted);

    bool wanted() const { return m_wanted; }
    void setWanted(bool wanted);

    // After a successful hand-over.
    void stepAside();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void comeBack();
    void apply();

    QWidget *m_window;
    bool m_wanted;
    bool m_steppedAside = false;
    // Activation counts as coming back only once the window has lost it.
    bool m_deactivatedSinceStepping = false;
};

#include "platform/windowmanager.h"

#include "platform/activationtoken.h"
#include "platform/background.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace platform {

void setStaysOnTop(QWidget *window, bool onTop)
{
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    if (window->testAttribute(Qt::WA_WState_Created) && window->windowHandle()) {
        // Through the window's handle: the window manager changes the
        // stacking of the shown window (X11: _NET_WM_STATE_ABOVE added or
        // removed) and nothing is unmapped or shown afresh, which would
        // raise and activate it. Wayland takes no such request.
        window->overrideWindowFlags(flags);
        window->windowHandle()->setFlags(flags);
        return;
    }
    window->setWindowFlags(flags);
}

namespace {

// Where the windowing system cannot cut the outline, the window is drawn
// with an alpha channel, and a translucent window paints no background of
// its own: one of these below the controls fills the outline with the
// window's background, another above them clears what the controls paint
// outside it. Neither takes input or focus.
class OutlinePainter : public QWidget {
public:
    enum class Role { Background, Cutter };

    OutlinePainter(QWidget *window, const QRegion &outline, Role role)
        : QWidget(window), m_window(window), m_role(role),
          m_area(role == Role::Background ? outline : QRegion(window->rect()) - outline)
    {
        setObjectName(role == Role::Background ? QStringLiteral("outlineBackground") : QStringLiteral("outlineCutter"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
        if (role == Role::Background)
            lower();
        else
            raise();
        show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setClipRegion(m_area);
        if (m_role == Role::Background) {
            painter.fillRect(rect(), m_window->palette().brush(m_window->backgroundRole()));
            return;
        }
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(rect(), Qt::transparent);
    }

private:
    QWidget *m_window;
    Role m_role;
    QRegion m_area;
};

}  // namespace

void setWindowShape(QWidget *window, const QRegion &region)
{
    // The mask routes input everywhere; where the shape cannot be cut it
    // only does that, so the window gets an alpha channel, its background is
    // painted inside the outline and what lies outside is cleared after
    // everything else is painted.
    window->setMask(region);
    if (windowShapeCanBeCut())
        return;
    window->setAttribute(Qt::WA_TranslucentBackground);
    for (const char *name : {"outlineBackground", "outlineCutter"})
        delete window->findChild<QWidget *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    new OutlinePainter(window, region, OutlinePainter::Role::Background);
    new OutlinePainter(window, region, OutlinePainter::Role::Cutter);
}

namespace {

// Whether `modal` shuts `window` out: any other window of the program for
// an application-modal dialog, its owners for a window-modal one.
bool blocks(const QWindow *modal, const QWindow *window)
{
    // Its own boxes and menus are not shut out.
    for (const QWindow *owner = window; owner; owner = owner->transientParent())
        if (owner == modal)
            return false;
    if (modal->modality() == Qt::ApplicationModal)
        return true;
    for (const QWindow *owner = modal->transientParent(); owner; owner = owner->transientParent())
        if (owner == window)
            return true;
    return false;
}

}  // namespace

void handKeyboardToModalDialogs()
{
    static bool handing = false;
    if (handing)
        return;
    handing = true;
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [](QWindow *focused) {
        QWindow *modal = QGuiApplication::modalWindow();
        if (!focused || !modal || !modal->isVisible() || !blocks(modal, focused))
            return;
        modal->raise();
        modal->requestActivate();
    });
}

namespace {

// Follows the mouse while the button that started the move is held. A
// window that the window manager may attach to its owner (a modal dialog)
// is handed to the window manager's own move once the left button has
// dragged it a little: such a window ignores being placed by the program,
// and the window manager moves what it lets move. Asked for only while the
// button is still down, that move ends with the button's release; it starts
// from the press point, so the window follows the whole way.
class MouseMoveTracker : public QObject {
public:
    MouseMoveTracker(QWidget *window, Qt::MouseButtons heldButtons)
        : QObject(window), m_window(window), m_heldButtons(heldButtons), m_start(QCursor::pos()),
          m_offset(m_start - window->pos()),
          m_handOver(heldButtons == Qt::LeftButton && window->windowHandle()
                     && window->windowHandle()->transientParent() && window->windowHandle()->isModal())
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove && m_window) {
            const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            if (m_handOver && (at - m_start).manhattanLength() >= QApplication::startDragDistance()) {
                if (startWindowManagerMove(m_window, m_start)) {
                    finish();
                    return false;
                }
                m_handOver = false;  // no window manager takes it: follow the mouse here
            }
            if (!m_handOver)
                m_window->move(at - m_offset);
        }
        if (event->type() == QEvent::MouseButtonRelease
            && !(static_cast<QMouseEvent *>(event)->buttons() & m_heldButtons)) {
            finish();
        }
        return false;
    }

private:
    void finish()
    {
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> m_window;
    Qt::MouseButtons m_heldButtons;
    QPoint m_start;
    QPoint m_offset;
    bool m_handOver;
};

}  // namespace

bool displayAvailable(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "-platform") == 0 || qstrncmp(argv[i], "-platform=", 10) == 0)
            return true;
    }
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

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
    if (onWayland()) {
        // Wayland clients cannot place their own windows; only the
        // compositor's move can. GNOME Shell ends that move on the left
        // button's release alone: asked for by another button, it keeps the
        // window on the pointer until the next left click. So there only
        // the left button moves a window.
        if (held == Qt::LeftButton && window->windowHandle())
            window->windowHandle()->startSystemMove();
        return;
    }
    new MouseMoveTracker(window, held ? held : Qt::LeftButton);
}

// Asks an X11 window manager to activate the window as the user's own
// request (the start's time, or the server's now); false off X11.
// In the system's own source file.
bool activateOnX11(QWidget *window, const QByteArray &startupId);
constexpr int kActivationRetryMs = 250;
constexpr int kActivationRetries = 8;

namespace {

// How long Qt's own request has before we ask for a token ourselves, and
// how long the compositor has to grant that one.
constexpr int kOwnTokenAfterMs = 500;
constexpr int kTokenWaitMs = 2000;

// Qt hands XDG_ACTIVATION_TOKEN to the compositor with the next activation
// request, and forgets it.
void activateWithToken(QWidget *window, const QByteArray &token)
{
    qputenv("XDG_ACTIVATION_TOKEN", token);
    window->activateWindow();
}

void askForOwnToken(QWidget *window)
{
    QPointer<QWidget> target(window);
    inBackground<QByteArray>(
        window, [appId = QGuiApplication::desktopFileName().toUtf8()] { return requestActivationToken(appId, kTokenWaitMs); },
        [target](const QByteArray &token) {
            if (!target || target->isActiveWindow())
                return;
            if (!token.isEmpty())
                activateWithToken(target, token);
            QApplication::alert(target);
        });
}

void bringForwardOnWayland(QWidget *window, const ActivationHints &hints)
{
    // Desktops hand the token under either name: GNOME Shell's Activate
    // carries only desktop-startup-id, and a Wayland session's
    // DESKTOP_STARTUP_ID is a token too.
    const QByteArray given = !hints.activationToken.isEmpty() ? hints.activationToken : hints.startupId;
    if (!given.isEmpty()) {
        activateWithToken(window, given);
        return;
    }
    // A start from a terminal brings none. Qt asks for a token with the
    // last input the window had, which a compositor may honour; failing
    // that, one of our own asking lets it at least mark the window as
    // wanting attention: never nothing.
    window->activateWindow();
    QPointer<QWidget> target(window);
    QTimer::singleShot(kOwnTokenAfterMs, window, [target] {
        if (target && !target->isActiveWindow())
            askForOwnToken(target);
    });
}

}  // namespace

void makeNote(QWidget *note)
{
    note->setAttribute(Qt::WA_ShowWithoutActivating);
    if (!onWayland()) {
        note->setWindowFlags(Qt::Tool);
        return;
    }
    note->setWindowFlags(Qt::ToolTip);
    // Qt's Wayland positioner reads these off the note's window as it first
    // shows: the note's top-left against the window's top-right, flipped to
    // the window's left where it would leave the screen, slid down or up to
    // stay on it.
    note->createWinId();
    QWindow *surface = note->windowHandle();
    const QWidget *window = note->parentWidget();
    if (!surface || !window)
        return;
    surface->setProperty("_q_waylandPopupAnchorRect", QRect(QPoint(0, 0), window->size()));
    surface->setProperty("_q_waylandPopupAnchor", QVariant::fromValue(Qt::Edges(Qt::TopEdge | Qt::RightEdge)));
    surface->setProperty("_q_waylandPopupGravity", QVariant::fromValue(Qt::Edges(Qt::BottomEdge | Qt::RightEdge)));
    surface->setProperty("_q_waylandPopupConstraintAdjustment", 4u /* flip_x */ | 2u /* slide_y */);
}

void bringWindowForward(QWidget *window, const ActivationHints &hints)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    if (onWayland()) {
        bringForwardOnWayland(window, hints);
        return;
    }
    if (!activateOnX11(window, hints.startupId)) {
        window->activateWindow();
        return;
    }
    // A window manager under load at that moment may drop the request
    // (openbox does): asked again while the window is not active yet.
    auto *again = new QTimer(window);
    again->setInterval(kActivationRetryMs);
    QObject::connect(again, &QTimer::timeout, window, [window, again, tries = 0]() mutable {
        if (window->isActiveWindow() || ++tries > kActivationRetries) {
            again->deleteLater();
            return;
        }
        activateOnX11(window, {});
    });
    again->start();
}

}  // namespace platform

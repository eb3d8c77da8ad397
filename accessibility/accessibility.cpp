/*
 * Keeps one table of what assistive technology is to be told about particular widgets, and answers
 * Qt's accessibility queries from it. describe() and leaveOut() fill the table, install the
 * interface factory and drop an interface made earlier, so that the next query reaches
 * describedInterface() and gets a DescribedWidget, which looks its answers up afresh on each call.
 * Entries are keyed by object address and removed when the object is destroyed. The notes and
 * keyboard links are built on those two calls, while the focus mark is an overlay widget driven by
 * an event filter on its control.
 */
#include "accessibility/accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace accessibility {
namespace {

struct Registry {
    // Keys are bare addresses, so whatever is put in here must also go through track(). Otherwise
    // a later widget allocated at the same address would inherit the old entry.
    QHash<const QObject *, Description> described;
    QSet<const QObject *> leftOut;
    // Containers with a left-out child: they list their children themselves.
    QSet<const QObject *> filtering;
    // Objects in any of the above, each forgotten when it goes.
    QSet<const QObject *> tracked;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

// A container with a left-out child counts too. It needs a DescribedWidget to hide that child,
// while its own role and name stay Qt's.
bool isDescribed(const QObject *object)
{
    return registry().described.contains(object) || registry().filtering.contains(object);
}

class DescribedWidget : public QAccessibleWidget {
public:
    explicit DescribedWidget(QWidget *widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override
    {
        const QAccessible::Role role = description().role;
        return role != QAccessible::NoRole ? role : QAccessibleWidget::role();
    }

    QString text(QAccessible::Text t) const override
    {
        // Readers that know no menu-button role still hear what it does.
        if (t == QAccessible::Description && description().opensMenu)
            return QStringLiteral("打开菜单");
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        // The name given to describe() wins, then the one Qt's plain widget interface finds, then
        // the text of a button or label, which that base class does not read.
        if (const QString &name = description().name; !name.isEmpty())
            return name;
        if (const QString own = QAccessibleWidget::text(t); !own.isEmpty())
            return own;
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget()))
            return button->text();
        if (const auto *label = qobject_cast<const QLabel *>(widget()))
            return label->text();
        return {};
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (description().opensMenu)
            state.hasPopup = true;
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // Put first, ahead of actions such as setting the focus, for readers that take the first
        // as the default.
        if (description().press)
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &actionName) override
    {
        if (actionName != pressAction() || !description().press) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        // The reader's call returns first; a menu or box the action opens
        // runs its own loop afterwards.
        QPointer<QWidget> control = widget();
        // The handler is copied into the queued call, so replacing or removing the description
        // meanwhile does no harm. The control may also be deleted or disabled before the call
        // runs, hence the test inside.
        QMetaObject::invokeMethod(widget(), [control, press = description().press] {
            if (control && control->isEnabled())
                press();
        }, Qt::QueuedConnection);
    }

    // Count, lookup and index share shownChildren() so that they agree: with A, B and C where B is
    // left out, the count is 2, C has index 1 and B gives -1.
    int childCount() const override { return int(shownChildren().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> children = shownChildren();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        return int(shownChildren().indexOf(qobject_cast<QWidget *>(child->object())));
    }

private:
    // The reference points into the table and must not be held across a change to it. A container
    // that merely filters gets the shared empty description.
    const Description &description() const
    {
        static const Description none;
        const auto found = registry().described.constFind(object());
        return found == registry().described.cend() ? none : *found;
    }

    // What Qt lists, less the pieces left out.
    QList<QWidget *> shownChildren() const
    {
        QList<QWidget *> children;
        // Qt keeps this list in stacking order, so raising or lowering a child changes its index.
        for (QObject *object : widget()->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (!child || child->isWindow() || qobject_cast<QMenu *>(child) || registry().leftOut.contains(child))
                continue;
            children.append(child);
        }
        return children;
    }
};

// Returning null passes the object on to Qt's other factories. A returned interface belongs to
// Qt's cache.
QAccessibleInterface *describedInterface(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType() || !isDescribed(object))
        return nullptr;
    return new DescribedWidget(static_cast<QWidget *>(object));
}

void installOnce()
{
    static const bool installed = [] {
        QAccessible::installFactory(describedInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

// Qt makes an object's interface on first demand and keeps it; one made
// before the description (while the window was being built) is dropped, so
// the next demand makes the described one.
void dropCachedInterface(QObject *object)
{
    // The query makes and caches an interface when there is none, so the object must be in the
    // table before this is called. Otherwise a plain one would be cached in place of the described
    // one.
    if (QAccessibleInterface *cached = QAccessible::queryAccessibleInterface(object);
        cached && !dynamic_cast<DescribedWidget *>(cached))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
}

void track(QObject *object)
{
    // Repeated calls for one object would otherwise each add another connection.
    if (registry().tracked.contains(object))
        return;
    registry().tracked.insert(object);
    // By the time this signal comes the widget part is already gone, so the pointer serves as a
    // key and is not followed.
    QObject::connect(object, &QObject::destroyed, [object] {
        registry().described.remove(object);
        registry().leftOut.remove(object);
        registry().filtering.remove(object);
        registry().tracked.remove(object);
    });
}

// A sibling of the control rather than its child, so it can take the control's geometry()
// unchanged and lie above the control's own children.
class FocusMark : public QWidget {
public:
    explicit FocusMark(QWidget *control) : QWidget(control->parentWidget()), m_control(control)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
        leaveOut(this);
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_control) {
            switch (event->type()) {
            case QEvent::FocusIn:
            case QEvent::Move:
            case QEvent::Resize:
                // Qt has already moved the focus when FocusIn arrives, so the test sees the new
                // state. For Move and Resize it skips a control without the focus.
                if (focusMarkShown(m_control)) {
                    setGeometry(m_control->geometry());
                    raise();
                    show();
                }
                break;
            case QEvent::FocusOut:
            // Hiding the control does not hide a sibling, so the mark has to follow by itself.
            case QEvent::Hide:
                hide();
                break;
            default:
                break;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        // Inside a frame's own lines, which may be the mark's colours.
        const auto *frame = qobject_cast<const QFrame *>(m_control);
        // With a frame 2 wide, a 100 by 40 control gets its mark in the 96 by 36 area starting at
        // (2, 2).
        const int inset = frame ? frame->frameWidth() : 0;
        QPainter painter(this);
        drawFocusMark(painter, rect().adjusted(inset, inset, -inset, -inset));
    }

private:
    QWidget *m_control;
};

}  // namespace

void describe(QWidget *control, Description description)
{
    installOnce();
    track(control);
    registry().described.insert(control, std::move(description));
    dropCachedInterface(control);
}

// The parent is read once, at this call, so the decoration must already be in its final container.
void leaveOut(QWidget *decoration)
{
    installOnce();
    registry().leftOut.insert(decoration);
    track(decoration);
    if (QWidget *container = decoration->parentWidget()) {
        track(container);
        registry().filtering.insert(container);
        dropCachedInterface(container);
    }
}

void confirm(QWidget *over, const QString &text, QPoint globalPosition)
{
    // Over the window, not over a menu that is closing.
    QWidget *window = over ? over->window() : nullptr;
    // A menu is a window of its own, so this climbs from submenu to menu until it meets an
    // ordinary window or a menu without a parent.
    while (qobject_cast<QMenu *>(window) && window->parentWidget())
        window = window->parentWidget()->window();
    auto *note = new QLabel(text, window, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    note->setObjectName(QStringLiteral("confirmation"));
    note->setAttribute(Qt::WA_ShowWithoutActivating);
    note->setAttribute(Qt::WA_DeleteOnClose);
    // Looks as a tip does.
    note->setPalette(QToolTip::palette());
    note->setFont(QToolTip::font());
    note->setAutoFillBackground(true);
    note->setFrameShape(QFrame::Box);
    note->setMargin(4);
    describe(note, {.role = QAccessible::Notification, .name = text});
    note->adjustSize();
    note->move(globalPosition);
    note->show();
    // Closing also deletes the note. With the note as context, the timer does nothing if its
    // window has already taken the note with it.
    QTimer::singleShot(1500, note, &QWidget::close);
}

bool focusMarkShown(const QWidget *control)
{
    return control->hasFocus() && control->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

QWidget *keyboardLink(QLabel *label, std::function<void()> open)
{
    auto *standIn = new QWidget(label->parentWidget());
    standIn->setObjectName(label->objectName() + QStringLiteral("Link"));
    standIn->setGeometry(label->geometry());
    standIn->setFocusPolicy(Qt::TabFocus);
    // The label below takes the mouse as before.
    standIn->setAttribute(Qt::WA_TransparentForMouseEvents);
    standIn->raise();
    // A link shown as "(2)" beside another is named as a whole for a reader.
    const QString name = label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
    describe(standIn, {.role = QAccessible::Link, .name = name, .press = std::move(open)});
    leaveOut(label);
    return standIn;
}

void drawFocusMark(QPainter &painter, const QRect &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0), 1));
    // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's width and
    // height. For a 20 by 10 area at the origin the dark line covers columns 0 to 19 and rows 0 to
    // 9, and the light one columns 1 to 18 and rows 1 to 8.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(QColor(255, 255, 255), 1));
    painter.drawRect(rect.adjusted(1, 1, -2, -2));
    painter.restore();
}

void showFocusMark(QWidget *control)
{
    // The control's parent owns the mark and deletes it, so no pointer is kept.
    new FocusMark(control);
}

}  // namespace accessibility

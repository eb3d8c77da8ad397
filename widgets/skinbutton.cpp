/*
 * Draws and operates a flat push button whose face is split between a caption and a picture. The
 * setters store a value and ask for a new layout and repaint; painting then works out both areas
 * afresh from the current size, so no geometry is cached. Hover and the base class's down state
 * choose between the flat and the lifted look. Clicks come from the base class or, for some keys,
 * from the key press itself, and a flag held during a mouse release tells the two apart.
 */
#include "widgets/skinbutton.h"

#include "accessibility/accessibility.h"

#include "platform/windowmanager.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace widgets {

SkinButton::SkinButton(QWidget *parent) : QAbstractButton(parent)
{
    // Focus comes by Tab as well as by click; without it key presses would not reach
    // keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void SkinButton::changed()
{
    // The picture enters sizeHint(), so a layout has to ask for the hint again; the other values
    // set this way need only the repaint.
    updateGeometry();
    update();
}

void SkinButton::setForeColor(const QColor &color) { m_foreColor = color; changed(); }
void SkinButton::setBackColor(const QColor &color) { m_backColor = color; changed(); }
void SkinButton::setCaptionBackColor(const QColor &color) { m_captionBackColor = color; changed(); }
void SkinButton::setBackColorPop(const QColor &color) { m_backColorPop = color; changed(); }
void SkinButton::setBackColorPush(const QColor &color) { m_backColorPush = color; changed(); }
void SkinButton::setEdgeColor(const QColor &color) { m_edgeColor = color; changed(); }
void SkinButton::setPicture(const QPixmap &picture) { m_picture = picture; changed(); }
void SkinButton::setShowCaption(bool show) { m_showCaption = show; changed(); }
void SkinButton::setCaptionAreaLayout(CaptionArea layout) { m_captionAreaLayout = layout; changed(); }
void SkinButton::setPictureLayout(PicturePlace layout) { m_pictureLayout = layout; changed(); }
void SkinButton::setCaptionAreaPercent(int percent)
{
    // Within 0 to 100 neither area can get a negative size: 0 leaves the caption no room, 100
    // leaves the picture none.
    m_captionAreaPercent = std::clamp(percent, 0, 100);
    changed();
}

QSize SkinButton::sizeHint() const
{
    // The larger of the two needs wins in each direction; they are not added up. A caption of
    // 60x16 asks for 72x24 and a picture of 32x32 for 40x40, which gives 72x40.
    const QSize caption = fontMetrics().size(Qt::TextSingleLine, text()) + QSize(12, 8);
    return caption.expandedTo(m_picture.deviceIndependentSize().toSize() + QSize(8, 8));
}

QRect SkinButton::captionArea() const
{
    const QRect all = rect();
    const bool beside = m_captionAreaLayout == CaptionAtLeft || m_captionAreaLayout == CaptionAtRight;
    // Integer division rounds down: 35 percent of a height of 60 is 21, and the picture gets the
    // remaining 39.
    const int along = (beside ? all.width() : all.height()) * m_captionAreaPercent / 100;
    switch (m_captionAreaLayout) {
    case CaptionAtTop: return QRect(all.left(), all.top(), all.width(), along);
    case CaptionAtLeft: return QRect(all.left(), all.top(), along, all.height());
    case CaptionAtRight: return QRect(all.right() + 1 - along, all.top(), along, all.height());
    case CaptionAtBottom: break;
    }
    // QRect's bottom() is the last row inside, hence the + 1: with height 60 and 21 rows of
    // caption the top is 59 + 1 - 21 = 39.
    return QRect(all.left(), all.bottom() + 1 - along, all.width(), along);
}

QRect SkinButton::pictureArea() const
{
    // Derived from captionArea(), so that the two areas meet without gap or overlap whatever the
    // rounding.
    const QRect all = rect();
    const QRect caption = captionArea();
    switch (m_captionAreaLayout) {
    case CaptionAtTop: return QRect(all.left(), caption.bottom() + 1, all.width(), all.height() - caption.height());
    case CaptionAtLeft: return QRect(caption.right() + 1, all.top(), all.width() - caption.width(), all.height());
    case CaptionAtRight: return QRect(all.left(), all.top(), all.width() - caption.width(), all.height());
    case CaptionAtBottom: break;
    }
    return QRect(all.left(), all.top(), all.width(), all.height() - caption.height());
}

void SkinButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool pushed = isDown();
    // A disabled button stays flat even under the pointer.
    const bool lifted = (m_hovered || pushed) && isEnabled();

    if (lifted) {
        // One colour covers the whole face here; the caption's own background shows only while the
        // button is flat.
        painter.fillRect(rect(), pushed ? m_backColorPush : m_backColorPop);
    } else {
        painter.fillRect(rect(), m_backColor);
        painter.fillRect(captionArea(), m_captionBackColor);
    }

    if (!m_picture.isNull()) {
        // Size in design pixels: a 64-pixel pixmap of ratio 2 takes up 32.
        const QSize size = m_picture.deviceIndependentSize().toSize();
        const QRect area = pictureArea();
        QRect target(QPoint(), size);
        switch (m_pictureLayout) {
        case PictureAtLeft: target.moveTopLeft(QPoint(area.left() + 2, area.center().y() - size.height() / 2)); break;
        case PictureAtRight: target.moveTopRight(QPoint(area.right() - 2, area.center().y() - size.height() / 2)); break;
        // center() rounds down, so the + 1 centres even widths: in an area 80 wide, a picture 32
        // wide starts at 39 - 16 + 1 = 24.
        case PictureAtTop: target.moveTopLeft(QPoint(area.center().x() - size.width() / 2 + 1, area.top() + 2)); break;
        case PictureAtBottom: target.moveBottomLeft(QPoint(area.center().x() - size.width() / 2 + 1, area.bottom() - 2)); break;
        case PictureInCentre: target.moveCenter(area.center()); break;
        }
        // Picture and caption both move by one pixel, which makes the face appear to sink.
        if (pushed)
            target.translate(1, 1);
        painter.drawPixmap(target, m_picture);
    }

    if (m_showCaption && !text().isEmpty()) {
        QRect area = captionArea();
        if (pushed)
            area.translate(1, 1);
        // Disabled captions stay legible on light faces: the classic grey.
        painter.setPen(isEnabled() ? m_foreColor : QColor(128, 128, 128));
        painter.setFont(font());
        painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text());
    }

    if (lifted) {
        painter.setPen(m_edgeColor);
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so without
        // the adjustment its right and bottom lines would be clipped.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

    // The style's own mark is a faint line on these faces.
    if (accessibility::focusMarkShown(this))
        accessibility::drawFocusMark(painter, rect().adjusted(2, 2, -2, -2));
}

void SkinButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SkinButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

namespace {

// A Wayland pop-up may grab the keyboard only with the serial of the key
// press that asked for it; Qt hands it the press's serial, and a menu opened
// on the release is closed by the compositor at once.
bool clicksOnKeyPress(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    case Qt::Key_Space:
        // Elsewhere Space goes to the base class, which clicks on release.
        return platform::onWayland();
    default:
        return false;
    }
}

}  // namespace

// Return and Enter press a focused button as Space does; on Wayland Space
// too clicks as it goes down.
void SkinButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class emits clicked inside this call, so the flag is set for exactly the slots that
    // run then; click() from the keyboard leaves it false.
    m_clickingByPointer = true;
    QAbstractButton::mouseReleaseEvent(event);
    m_clickingByPointer = false;
}

void SkinButton::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeat is excluded so that a held key clicks once.
    if (clicksOnKeyPress(event) && !event->isAutoRepeat()) {
        click();
        // The base class never sees this press and so does not mark the button down; releasing
        // Space then causes no second click.
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

}  // namespace widgets

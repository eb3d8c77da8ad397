#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

namespace widgets {

// A caption-and-picture button with colours of its own, set up through the
// component's property keys. It is flat until the mouse points at it, lifts
// on hover, sinks when pressed and marks keyboard focus; it raises one
// clicked signal.
//
// Layout: the caption area takes captionareapercent of the button along the
// side captionarealayout names; the picture takes the rest, placed by
// picturelayout. Both keys take the component's numbers, which the enums
// below name.
class SkinButton : public QAbstractButton {
    Q_OBJECT

public:
    enum CaptionArea { CaptionAtBottom = 0, CaptionAtTop = 1, CaptionAtLeft = 2, CaptionAtRight = 3 };
    Q_ENUM(CaptionArea)
    enum PicturePlace { PictureAtLeft = 0, PictureAtRight = 1, PictureAtTop = 2, PictureInCentre = 3, PictureAtBottom = 4 };
    Q_ENUM(PicturePlace)

    Q_PROPERTY(QString caption READ text WRITE setText)
    Q_PROPERTY(QColor forecolor MEMBER m_foreColor WRITE setForeColor)
    Q_PROPERTY(QColor backcolor MEMBER m_backColor WRITE setBackColor)
    Q_PROPERTY(QColor captionbackcolor MEMBER m_captionBackColor WRITE setCaptionBackColor)
    Q_PROPERTY(QColor backcolorpop MEMBER m_backColorPop WRITE setBackColorPop)
    Q_PROPERTY(QColor backcolorpush MEMBER m_backColorPush WRITE setBackColorPush)
    Q_PROPERTY(QColor edgecolor MEMBER m_edgeColor WRITE setEdgeColor)
    Q_PROPERTY(QPixmap picture MEMBER m_picture WRITE setPicture)
    Q_PROPERTY(bool showcaption MEMBER m_showCaption WRITE setShowCaption)
    Q_PROPERTY(CaptionArea captionarealayout MEMBER m_captionAreaLayout WRITE setCaptionAreaLayout)
    Q_PROPERTY(PicturePlace picturelayout MEMBER m_pictureLayout WRITE setPictureLayout)
    Q_PROPERTY(int captionareapercent MEMBER m_captionAreaPercent WRITE setCaptionAreaPercent)

    explicit SkinButton(QWidget *parent = nullptr);

    void setForeColor(const QColor &color);
    void setBackColor(const QColor &color);
    void setCaptionBackColor(const QColor &color);
    void setBackColorPop(const QColor &color);
    void setBackColorPush(const QColor &color);
    void setEdgeColor(const QColor &color);
    void setPicture(const QPixmap &picture);
    void setShowCaption(bool show);
    void setCaptionAreaLayout(CaptionArea layout);
    void setPictureLayout(PicturePlace layout);
    void setCaptionAreaPercent(int percent);

    QSize sizeHint() const override;

    // While clicked is emitted: whether the pointer clicked, not the keys
    // or a reader.
    bool clickedByPointer() const { return m_clickingByPointer; }

    // Where caption and picture go inside the button, for painting and tests.
    QRect captionArea() const;
    QRect pictureArea() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void changed();

    QColor m_foreColor{0, 0, 0};
    QColor m_backColor{236, 233, 216};
    QColor m_captionBackColor{236, 233, 216};
    QColor m_backColorPop{255, 244, 204};
    QColor m_backColorPush{226, 214, 170};
    QColor m_edgeColor{0, 60, 116};
    QPixmap m_picture;
    bool m_showCaption = true;
    CaptionArea m_captionAreaLayout = CaptionAtBottom;
    PicturePlace m_pictureLayout = PictureInCentre;
    int m_captionAreaPercent = 35;
    bool m_hovered = false;
    bool m_clickingByPointer = false;
};

}  // namespace widgets

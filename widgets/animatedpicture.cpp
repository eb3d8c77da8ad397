#include "widgets/animatedpicture.h"

#include "widgets/picture.h"

#include <QMovie>
#include <QPainter>

namespace widgets {

AnimatedPicture::AnimatedPicture(QWidget *parent) : QWidget(parent) {}

AnimatedPicture::~AnimatedPicture() = default;

void AnimatedPicture::setFileName(const QString &fileName)
{
    m_fileName = fileName;
    delete m_movie;
    // A denser screen plays the banner's frames drawn at twice the density.
    const QString shown = pictureFileFor(fileName, devicePixelRatioF());
    m_frameRatio = shown == fileName ? 1.0 : 2.0;
    m_movie = new QMovie(shown, "gif", this);
    if (!m_movie->isValid()) {
        delete m_movie;
        m_movie = nullptr;
        update();
        return;
    }
    connect(m_movie, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
    // A file that turns out damaged part-way stops the animation; the last
    // good frame stays.
    connect(m_movie, &QMovie::error, m_movie, &QMovie::stop);
    m_movie->start();
}

bool AnimatedPicture::isPlaying() const
{
    return m_movie && m_movie->state() == QMovie::Running;
}

void AnimatedPicture::paintEvent(QPaintEvent *)
{
    if (!m_movie)
        return;
    QPixmap frame = m_movie->currentPixmap();
    if (frame.isNull())
        return;
    frame.setDevicePixelRatio(m_frameRatio);
    QPainter painter(this);
    painter.drawPixmap(0, 0, frame);
}

}  // namespace widgets

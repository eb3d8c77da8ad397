#pragma once

#include <QWidget>

class QMovie;

namespace widgets {

// An animated-picture control: shows the GIF file whose full path is set as
// its fileName property and plays its animation. A missing or damaged file
// shows nothing.
class AnimatedPicture : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName)

public:
    explicit AnimatedPicture(QWidget *parent = nullptr);
    ~AnimatedPicture() override;

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName);

    // True while a readable animation is shown.
    bool isPlaying() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_fileName;
    QMovie *m_movie = nullptr;
    qreal m_frameRatio = 1.0;  // device pixels per design pixel of the frames
};

}  // namespace widgets

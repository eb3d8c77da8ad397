#include "platform/picture.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QWidget>

namespace platform {

QString pictureFileFor(const QString &fileName, qreal devicePixelRatio)
{
    if (devicePixelRatio <= 1.0)
        return fileName;
    const QFileInfo info(fileName);
    const QString doubled = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1String("@2x.")
                            + info.suffix();
    return QFileInfo::exists(doubled) ? doubled : fileName;
}

QPixmap loadPicture(const QString &fileName, qreal devicePixelRatio)
{
    // The reader takes the density from the "@2x" in the file name.
    QImage image = QImageReader(pictureFileFor(fileName, devicePixelRatio)).read();
    if (image.isNull())
        return {};
    const QRgb key = qRgb(255, 0, 255);
    const qreal ratio = image.devicePixelRatio();
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] == key)
                row[x] = qRgba(0, 0, 0, 0);
    }
    image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(image);
}

void showPictures(QWidget *root)
{
    const qreal ratio = root->devicePixelRatioF();
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        const QString fileName = widget->property("pictureFile").toString();
        if (fileName.isEmpty())
            continue;
        // Labels show a pixmap; the components take theirs as "picture".
        if (auto *label = qobject_cast<QLabel *>(widget))
            label->setPixmap(loadPicture(fileName, ratio));
        else
            widget->setProperty("picture", loadPicture(fileName, ratio));
    }
}

}  // namespace platform

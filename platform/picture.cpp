#include "platform/picture.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QWidget>

#include <algorithm>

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

namespace {

// Opaque magenta, the same 32-bit value in RGB32, ARGB32 and premultiplied ARGB32.
constexpr QRgb transparentKey = 0xffff00ff;

bool containsKey(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_Indexed8:
        // A palette entry no pixel uses only costs the picture an alpha channel.
        return image.colorTable().contains(transparentKey);
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:  // none of ours: searched in a copy of 32 bits a pixel
        return containsKey(image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                         : QImage::Format_RGB32));
    }
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (std::find(row, row + image.width(), transparentKey) != row + image.width())
            return true;
    }
    return false;
}

// Premultiplied is the format a pixmap with alpha keeps, so
// QPixmap::fromImage takes the result without converting it again.
void keyOut(QImage &image)
{
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::replace(row, row + image.width(), transparentKey, QRgb(0));
    }
}

}  // namespace

QImage readPicture(const QString &fileName)
{
    QImageReader reader(fileName, QFileInfo(fileName).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QPixmap loadPicture(const QString &fileName, qreal devicePixelRatio)
{
    // The reader takes the density from the "@2x" in the file name.
    QImage image = readPicture(pictureFileFor(fileName, devicePixelRatio));
    if (image.isNull())
        return {};
    // Only a picture showing the key gets an alpha channel: an opaque one
    // keeps the format it was decoded to and is drawn as a plain copy.
    if (containsKey(image))
        keyOut(image);
    return QPixmap::fromImage(std::move(image));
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

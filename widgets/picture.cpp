#include "widgets/picture.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QThreadPool>
#include <QWidget>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace widgets {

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

void keyOut(QImage &image)
{
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::replace(row, row + image.width(), transparentKey, QRgb(0));
    }
}

// The picture in the file, read as the format its suffix names. Qt's own
// readers (PNG, BMP, PPM) then serve without an image plugin loaded: left to
// guess the format, a reader asks every plugin in turn, and so loads them all,
// the JPEG one and its library included.
QImage readPicture(const QString &fileName)
{
    QImageReader reader(fileName, QFileInfo(fileName).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The picture as loadPicture() shows it, still an image: any thread.
QImage preparePicture(const QString &fileName)
{
    QImage image = readPicture(fileName);
    if (image.isNull())
        return image;
    // Only a picture showing the key gets an alpha channel: an opaque one
    // is drawn as a plain copy.
    if (containsKey(image))
        keyOut(image);
    // In the format a pixmap keeps on the usual 24- and 32-bit screens, so
    // that QPixmap::fromImage() takes it as it is: converting the panel's
    // 256-colour gradient there costs the window's thread 2.8 ms at start.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

}  // namespace

struct PicturePrefetch::Shared {
    struct Picture {
        QString fileName;
        QImage image = {};
        bool ready = false;
        bool taken = false;  // a second call decodes anew
    };
    std::mutex mutex;
    std::condition_variable pictureReady;
    std::vector<Picture> pictures;  // decoded in this order; names fixed once the work runs
    bool done = false;              // the work has ended

    // The prefetched picture in the file, waited for; null if it is not one
    // of them or was taken already.
    QImage take(const QString &fileName)
    {
        std::unique_lock lock(mutex);
        for (Picture &picture : pictures) {
            if (picture.fileName != fileName || picture.taken)
                continue;
            pictureReady.wait(lock, [&] { return picture.ready; });
            picture.taken = true;
            return std::move(picture.image);
        }
        return {};
    }
};

namespace {

PicturePrefetch::Shared *activePrefetch = nullptr;  // the window's thread only

}  // namespace

PicturePrefetch::PicturePrefetch(qreal devicePixelRatio) : m_shared(std::make_unique<Shared>())
{
    for (const char *folder : {":/frame", ":/panel", ":/icons"}) {
        QDirIterator files(QLatin1String(folder), QDir::Files);
        while (files.hasNext()) {
            const QString fileName = files.next();
            if (!QFileInfo(fileName).completeBaseName().endsWith(QLatin1String("@2x")))
                m_shared->pictures.push_back({.fileName = pictureFileFor(fileName, devicePixelRatio)});
        }
    }
    QThreadPool::globalInstance()->start([shared = m_shared.get()] {
        for (std::size_t i = 0; i < shared->pictures.size(); ++i) {
            QImage image = preparePicture(shared->pictures[i].fileName);
            {
                std::lock_guard lock(shared->mutex);
                shared->pictures[i].image = std::move(image);
                shared->pictures[i].ready = true;
            }
            shared->pictureReady.notify_all();
        }
        // The animated banners' reader comes from a plugin: loaded here, the
        // window's thread finds it ready.
        QBuffer nothing;
        QImageReader(&nothing, "gif").canRead();
        std::lock_guard lock(shared->mutex);
        shared->done = true;
        shared->pictureReady.notify_all();
    });
    activePrefetch = m_shared.get();
}

PicturePrefetch::~PicturePrefetch()
{
    if (activePrefetch == m_shared.get())
        activePrefetch = nullptr;
    std::unique_lock lock(m_shared->mutex);
    m_shared->pictureReady.wait(lock, [this] { return m_shared->done; });
}

QPixmap loadPicture(const QString &fileName, qreal devicePixelRatio)
{
    // The reader takes the density from the "@2x" in the file name.
    const QString shown = pictureFileFor(fileName, devicePixelRatio);
    QImage image = activePrefetch ? activePrefetch->take(shown) : QImage();
    if (image.isNull())
        image = preparePicture(shown);
    if (image.isNull())
        return {};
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

}  // namespace widgets

#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

#include <memory>

class QWidget;

namespace widgets {

// Every picture ships at two densities, "name.ext" and "name@2x.ext"; the
// larger one is drawn for screens of more than one device pixel per design
// pixel (so 1.5 is drawn from it too).
QString pictureFileFor(const QString &fileName, qreal devicePixelRatio);

// The picture for a screen of the given density, opaque magenta (255, 0, 255)
// made transparent first: the artwork's transparent key must never be
// blended into its neighbours when the picture is scaled. Only a picture
// showing the key is given an alpha channel. The pixmap carries its device
// pixel ratio, so it keeps its design size wherever it is drawn.
QPixmap loadPicture(const QString &fileName, qreal devicePixelRatio);

// Decodes every still picture the program carries (its resource folders
// :/frame, :/panel and :/icons) for the given density on a pool thread,
// started while the window is still being built: loadPicture() then takes a
// picture from here, waiting for it if need be, instead of decoding it on
// the window's thread. A picture taken is handed over, not kept; the object
// waits for that work and drops what was not taken when it goes.
// One at a time.
class PicturePrefetch {
public:
    explicit PicturePrefetch(qreal devicePixelRatio);
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch &) = delete;
    PicturePrefetch &operator=(const PicturePrefetch &) = delete;

    struct Shared;

private:
    std::unique_ptr<Shared> m_shared;
};

// Gives every widget below `root` that names a picture file in its
// "pictureFile" property that picture at `root`'s density: a label as its
// pixmap, a component as its "picture" property.
void showPictures(QWidget *root);

}  // namespace widgets

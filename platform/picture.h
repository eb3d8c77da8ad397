#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

class QWidget;

namespace platform {

// Every picture ships at two densities, "name.ext" and "name@2x.ext"; the
// larger one is drawn for screens of more than one device pixel per design
// pixel (so 1.5 is drawn from it too).
QString pictureFileFor(const QString &fileName, qreal devicePixelRatio);

// The picture in the file, read as the format its suffix names. Qt's own
// readers (PNG, BMP, PPM) then serve without an image plugin loaded: left to
// guess the format, a reader asks every plugin in turn, and so loads them all,
// the JPEG one and its library included.
QImage readPicture(const QString &fileName);

// The picture for a screen of the given density, opaque magenta (255, 0, 255)
// made transparent first: the artwork's transparent key must never be
// blended into its neighbours when the picture is scaled. Only a picture
// showing the key is given an alpha channel. The pixmap carries its device
// pixel ratio, so it keeps its design size wherever it is drawn.
QPixmap loadPicture(const QString &fileName, qreal devicePixelRatio);

// Gives every widget below `root` that names a picture file in its
// "pictureFile" property that picture at `root`'s density: a label as its
// pixmap, a component as its "picture" property.
void showPictures(QWidget *root);

}  // namespace platform

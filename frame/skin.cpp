#include "frame/skin.h"

#include "widgets/picture.h"
#include "platform/windowmanager.h"
#include "platform/windowshape.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <cmath>
#include <optional>

namespace skin {
namespace {

// The window's outer size in pixels; the frame stands in for the system's.
double outerWidth(const QWidget *window) { return window->frameGeometry().width(); }
double outerHeight(const QWidget *window) { return window->frameGeometry().height(); }

struct Placement {
    std::optional<double> left = {}, top = {}, width = {}, height = {};
};

// Looks the control up by name afresh and sets only the given properties;
// the others keep their laid-out values.
void place(QWidget *window, const char *controlName, const Placement &p)
{
    auto *control = window->findChild<QWidget *>(QLatin1String(controlName));
    if (!control)
        return;
    QRect g = control->geometry();
    if (p.left)
        g.moveLeft(int(std::lround(*p.left)));
    if (p.top)
        g.moveTop(int(std::lround(*p.top)));
    if (p.width)
        g.setWidth(int(std::lround(*p.width)));
    if (p.height)
        g.setHeight(int(std::lround(*p.height)));
    control->setGeometry(g);
}

// The frame pictures at the window's density, their magenta corners keyed
// out before any scaling can blend them into the outline.
void loadFramePictures(QWidget *window)
{
    const qreal ratio = window->devicePixelRatioF();
    for (const char *name : {"imgTitleLeft", "imgTitleMain", "imgTitleRight", "imgWindowLeft", "imgWindowRight",
                             "imgWindowBottomLeft", "imgWindowBottom", "imgWindowBottomRight", "imgTitleHelp",
                             "imgTitleMinimize", "imgTitleClose"}) {
        if (auto *picture = window->findChild<QLabel *>(QLatin1String(name)))
            picture->setPixmap(widgets::loadPicture(QStringLiteral(":/frame/%1.bmp").arg(QLatin1String(name)), ratio));
    }
    widgets::showPictures(window);
}

}  // namespace

void applySkin(QWidget *window)
{
    const double W = outerWidth(window);
    const double H = outerHeight(window);

    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(207, 207, 207));
    window->setPalette(palette);
    window->setAutoFillBackground(true);

    if (auto *title = window->findChild<QLabel *>(QStringLiteral("lblTitle")))
        window->setWindowTitle(title->text());
    loadFramePictures(window);

    place(window, "lblTitle", {.left = 16, .top = 7});
    place(window, "imgTitleLeft", {.left = 0, .top = 0});
    place(window, "imgTitleRight", {.left = W - 19, .top = 0});
    // Reaches the right edge, over imgTitleRight; the stacking decides which shows.
    place(window, "imgTitleMain", {.left = 19, .top = 0, .width = W - 19});
    place(window, "imgWindowLeft", {.left = 0, .top = 30, .height = H - 60});
    place(window, "imgWindowBottomLeft", {.left = 0, .top = H - 30});
    place(window, "imgWindowBottom", {.left = 19, .top = H - 30, .width = W - 38});
    place(window, "imgWindowBottomRight", {.left = W - 19, .top = H - 30});
    // Ends 8 pixels above the bottom, inside the lower-right corner's area.
    place(window, "imgWindowRight", {.left = W - 19, .top = 30, .height = H - 38});
    place(window, "imgTitleClose", {.left = W - 22, .top = 8});
    place(window, "imgTitleMinimize", {.left = W - 39, .top = 8});
    place(window, "imgTitleHelp", {.left = W - 56, .top = 8});

    roundCorners(window);
}

void roundCorners(QWidget *window)
{
    // Halves round to even, as the system's rounding does.
    const int Wr = int(std::nearbyint(outerWidth(window)));
    const int Hr = int(std::nearbyint(outerHeight(window)));
    platform::setWindowShape(window, platform::roundRectRegion(Wr, Hr, 24, 24));
}

void keepOnTop(QWidget *window, bool onTop)
{
    platform::setStaysOnTop(window, onTop);
}

void moveWithMouse(QWidget *window)
{
    platform::startWindowMove(window);
}

}  // namespace skin

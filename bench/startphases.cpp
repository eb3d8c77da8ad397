// Where kesmira's start-up goes, phase by phase, in a fresh process: the same
// steps as app/main.cpp (the single-launcher check first), each timed, until the main window is exposed (after
// the map; handling the expose paints the window, so this phase ends with the
// first paint done). Then,
// with every image plugin loaded, how long decoding each picture the main
// window shows takes on its own (QImageReader, no cache), and the window icon.
//
// With --bare, the same phases for the bare Qt program's window (one
// frameless 514 x 370 QWidget) instead, for comparison.
//
// Prints one line of "name=milliseconds" pairs; bench/run.sh runs it in
// several fresh processes and reports the medians. A diagnostic, not a
// replacement for the MapNotify figure: the time before main() (loading and
// relocating the libraries) is not in it.

#include "app/frmmain.h"
#include "buildsettings.h"
#include "tests/support/kept.h"
#include "instance/singleinstance.h"
#include "widgets/fonts.h"
#include "widgets/picture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QIcon>
#include <QImageReader>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

QElapsedTimer g_clock;
qint64 g_last = 0;

void lap(const char *name)
{
    const qint64 now = g_clock.nsecsElapsed();
    std::printf("%s=%.3f ", name, double(now - g_last) / 1e6);
    g_last = now;
}

double medianMs(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char *argv[])
{
    g_clock.start();
    const bool bare = argc > 1 && std::strcmp(argv[1], "--bare") == 0;
    // Whether a launcher runs already, before anything else, as the program
    // asks; the bare program has nothing to ask.
    instance::SingleInstance single(QStringLiteral(KESMIRA_APP_ID));
    if (!bare && single.claim() != instance::SingleInstance::Start::First) {
        std::fprintf(stderr, "startphases: another launcher runs in this runtime folder\n");
        return 1;
    }
    lap("single_instance");
    QApplication application(argc, argv);
    lap("qapplication");
    std::unique_ptr<widgets::PicturePrefetch> pictures;
    if (!bare) {
        pictures = std::make_unique<widgets::PicturePrefetch>(QGuiApplication::primaryScreen()->devicePixelRatio());
        widgets::installFontSubstitutes();
    }
    lap("font_substitutes");

    std::unique_ptr<support::Kept> kept;
    std::unique_ptr<QWidget> window;
    if (bare) {
        window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window->setFixedSize(514, 370);
    } else {
        kept = std::make_unique<support::Kept>();
        window = std::make_unique<FrmMain>(kept->directory, kept->lists, kept->habits);
    }
    lap("window_constructor");
    window->show();
    lap("show");
    QDeadlineTimer deadline(10000);
    while ((!window->windowHandle() || !window->windowHandle()->isExposed()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    lap("until_first_paint");
    if (bare) {
        std::printf("\n");
        return 0;
    }

    // Each picture of the main window decoded on its own, plugins warm.
    for (const char *path : {":/panel/Image10.png", ":/panel/Image9.ppm", ":/panel/Image3.png",
                             ":/panel/bullet.ppm", ":/frame/imgTitleMain.bmp"}) {
        std::vector<double> runs;
        QSize size;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            QImageReader reader(QString::fromLatin1(path));
            const QImage image = reader.read();
            runs.push_back(double(t.nsecsElapsed()) / 1e6);
            size = image.size();
        }
        std::printf("decode:%s[%dx%d]=%.3f ", path + 2, size.width(), size.height(), medianMs(runs));
    }
    {
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            QIcon icon;
            for (int size : {32, 16, 48})
                icon.addPixmap(widgets::loadPicture(QStringLiteral(":/icons/kesmira-%1.png").arg(size), 1.0));
            icon.pixmap(32);
            runs.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("decode:icons/kesmira-N.png[QIcon+pixmap32]=%.3f", medianMs(runs));
    }
    std::printf("\n");
    return 0;
}

// A window another program could be: a press on it starts dragging the
// addresses given on the command line (file paths become file: URLs), as a
// file manager or a browser does. For the drop tests under a real X server.
//   drag_source URL|PATH...

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

class DragSource : public QWidget {
public:
    explicit DragSource(QList<QUrl> urls) : m_urls(std::move(urls))
    {
        setWindowTitle(QStringLiteral("drag source"));
        setFixedSize(120, 120);
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *data = new QMimeData;
        data->setUrls(m_urls);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction | Qt::LinkAction);
    }

private:
    QList<QUrl> m_urls;
};

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QList<QUrl> urls;
    for (const QString &argument : application.arguments().mid(1))
        urls << (argument.contains(QLatin1String("://")) ? QUrl(argument) : QUrl::fromLocalFile(QFileInfo(argument).absoluteFilePath()));
    DragSource source(urls);
    source.move(0, 0);
    source.show();
    return application.exec();
}

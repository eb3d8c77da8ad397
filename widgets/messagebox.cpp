#include "widgets/messagebox.h"

#include "platform/openreports.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTranslator>

namespace widgets {

namespace {

// The window a box without an owner belongs to: the active one, or else the
// program's shown window (a menu's choice can leave none active for a
// moment). With an owner the desktop places the box over it and keeps it
// above; without one a compositor puts it anywhere.
QWidget *defaultOwner()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            return window;
    }
    return nullptr;
}

// On the heap as a child of its owner: deleting the owner takes the box
// with it, whether or not it is still open.
QMessageBox *createMessageBox(const QString &text, const QString &title, QWidget *owner)
{
    auto *box = new QMessageBox(owner ? owner : defaultOwner());
    box->setObjectName(QStringLiteral("messageBox"));
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(title.isEmpty() ? QString::fromUtf16(kApplicationTitle) : title);
    box->setTextFormat(Qt::PlainText);
    // Qt breaks lines at LF alone; a CR left in would show as a glyph.
    box->setText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    box->setStandardButtons(QMessageBox::Ok);
    // Desktop styles put a stock picture on standard buttons; ours carry
    // text, and the same text everywhere: GNOME's theme would add a
    // mnemonic ("确定(O)").
    for (QAbstractButton *button : box->buttons()) {
        button->setIcon(QIcon());
        button->setText(QStringLiteral("确定"));
    }
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

}  // namespace

void messageBox(const QString &text, const QString &title, QWidget *owner)
{
    QPointer<QMessageBox> box = createMessageBox(text, title, owner);
    box->exec();
    delete box;
}

void openMessageBox(const QString &text, const QString &title, QWidget *owner, std::function<void()> closed)
{
    QMessageBox *box = createMessageBox(text, title, owner);
    QObject::connect(box, &QDialog::finished, owner ? static_cast<QObject *>(owner) : box,
                     [closed = std::move(closed)] {
                         if (closed)
                             closed();
                     });
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    box->show();
}

bool askYesNo(const QString &text, QWidget *owner)
{
    QMessageBox box(QMessageBox::Question, QString::fromUtf16(kApplicationTitle), text, QMessageBox::Yes | QMessageBox::No,
                    owner ? owner : defaultOwner());
    box.setObjectName(QStringLiteral("question"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    // Qt leaves the picture nameless.
    if (auto *mark = box.findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label")))
        mark->setAccessibleName(QStringLiteral("问题"));
    return box.exec() == QMessageBox::Yes;
}

void installQtTranslations()
{
    auto *translator = new QTranslator(qApp);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

void showOpenReports()
{
    static QPointer<platform::OpenerEvents> shownFrom;
    platform::OpenerEvents *events = platform::openerEvents();
    if (!events || events == shownFrom)
        return;
    shownFrom = events;
    QObject::connect(events, &platform::OpenerEvents::nothingCanOpen, events, [](const QString &what) {
        static bool showing = false;
        if (showing)
            return;
        showing = true;
        messageBox(platform::nothingCanOpenText(what));
        showing = false;
    });
}

}  // namespace widgets

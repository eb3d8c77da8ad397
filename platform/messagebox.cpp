#include "platform/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTranslator>

namespace platform {

namespace {

// On the heap as a child of its owner: deleting the owner takes the box
// with it, whether or not it is still open.
QMessageBox *createMessageBox(const QString &text, const QString &title, QWidget *owner)
{
    auto *box = new QMessageBox(owner ? owner : QApplication::activeWindow());
    box->setObjectName(QStringLiteral("messageBox"));
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(title.isEmpty() ? QString::fromUtf16(kApplicationTitle) : title);
    box->setTextFormat(Qt::PlainText);
    // Qt breaks lines at LF alone; a CR left in would show as a glyph.
    box->setText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    box->setStandardButtons(QMessageBox::Ok);
    // Desktop styles put a stock picture on standard buttons; ours carry text.
    for (QAbstractButton *button : box->buttons())
        button->setIcon(QIcon());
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
                     [closed = std::move(closed)] { closed(); });
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    box->show();
}

void installQtTranslations()
{
    auto *translator = new QTranslator(qApp);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

}  // namespace platform

#include "platform/messagebox.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

void messageBox(const QString &text, const QString &title, QWidget *owner)
{
    QMessageBox box(owner ? owner : QApplication::activeWindow());
    box.setObjectName(QStringLiteral("messageBox"));
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(title.isEmpty() ? QString::fromUtf16(kApplicationTitle) : title);
    box.setTextFormat(Qt::PlainText);
    // Qt breaks lines at LF alone; a CR left in would show as a glyph.
    box.setText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace platform

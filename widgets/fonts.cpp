/*
 * Sets up the fonts of the program: substitutes for families asked for by name, the application's
 * default font, and fractional point sizes that controls carry as a property.
 */
#include "widgets/fonts.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>

namespace widgets {

void installFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW"),
                                QStringLiteral("AR PL SungtiL GB"), QStringLiteral("WenQuanYi Zen Hei"),
                                QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Serif CJK SC"),
                                QStringLiteral("Noto Sans CJK SC")});
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    QApplication::setFont(defaultFont());
}

QFont defaultFont()
{
    return QFont(QStringLiteral("宋体"), 9);
}

void applyPointSizes(QWidget *root)
{
    // Covers all levels below root, but not root itself.
    for (QWidget *control : root->findChildren<QWidget *>()) {
        const QVariant size = control->property("pointSizeF");
        if (!size.isValid())
            continue;
        // Starting from the control's current font keeps its family and weight; only the size
        // changes, and setPointSizeF() takes fractions such as 9.75.
        QFont font = control->font();
        font.setPointSizeF(size.toDouble());
        control->setFont(font);
    }
}

}  // namespace widgets

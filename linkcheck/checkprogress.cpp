#include "linkcheck/checkprogress.h"

#include "ui_checkprogress.h"

#include "accessibility/accessibility.h"
#include "net/modulewords.h"
#include "platform/windowmanager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

namespace linkcheck {

CheckProgress::CheckProgress(WindowCheck *check, QWidget *window)
    : QWidget(window), ui(std::make_unique<Ui::CheckProgress>()), m_check(check)
{
    ui->setupUi(this);
    // Beside the window, never taking the keyboard while the check runs,
    // and named for what it does.
    platform::makeNote(this);
    accessibility::describe(this, {.role = QAccessible::Dialog, .name = windowTitle()});
    connect(check, &WindowCheck::progress, this, &CheckProgress::showProgress);
    connect(check, &WindowCheck::finished, this, [this](const CheckSummary &summary) { showEnd(summaryText(summary)); });
    connect(check, &WindowCheck::failed, this, [this](const net::ModuleProblem &problem) {
        showEnd(QStringLiteral("无法检查链接：%1").arg(net::moduleProblemText(problem)));
    });
    connect(ui->stop, &QPushButton::clicked, this, [this] {
        // "停止" while running, "关闭" at the end: either way the note goes.
        m_check->stop();
        hide();
    });
}

CheckProgress::~CheckProgress() = default;

QString CheckProgress::text() const
{
    return ui->status->text();
}

QString CheckProgress::summaryText(const CheckSummary &summary)
{
    QString text = QStringLiteral("链接检查完毕：共 %1 个，失效 %2 个，未确认 %3 个。")
                       .arg(summary.targets)
                       .arg(summary.dead)
                       .arg(summary.unconfirmed);
    if (!summary.saveError.isEmpty())
        text += QStringLiteral("\n结果无法保存：%1").arg(summary.saveError);
    return text;
}

void CheckProgress::showBeside()
{
    ui->status->setText(QStringLiteral("正在检查链接"));
    tell(ui->status->text(), -1);
    ui->stop->setText(QStringLiteral("停止"));
    adjustSize();
    // To the right of the window, its top edge level with the window's;
    // to the left where the screen ends first, at the widest the note grows.
    const QWidget *window = parentWidget();
    const QRect frame = window->frameGeometry();
    QPoint place(frame.right() + 1, frame.top());
    if (const QScreen *screen = window->screen()) {
        const QRect available = screen->availableGeometry();
        if (place.x() + maximumWidth() > available.right())
            place.setX(qMax(available.left(), frame.left() - maximumWidth() - 1));
    }
    move(place);
    show();
}

void CheckProgress::showProgress(int done, int total)
{
    const QString text = QStringLiteral("正在检查链接 %1/%2").arg(done).arg(total);
    ui->status->setText(text);
    // A reader hears how far it is at each tenth, or every 2 s, not at
    // every probe (hundreds a second).
    const int tenth = total > 0 ? 10 * done / total : 10;
    if (tenth != m_toldTenth || !m_toldAt.isValid() || m_toldAt.hasExpired(2000))
        tell(text, tenth);
}

void CheckProgress::tell(const QString &text, int tenth)
{
    m_toldTenth = tenth;
    m_toldAt.start();
    ui->status->setAccessibleName(text);
}

void CheckProgress::showEnd(const QString &text)
{
    ui->status->setText(text);
    tell(text, 10);
    ui->stop->setText(QStringLiteral("关闭"));
    ui->stop->setAccessibleDescription(text);
    adjustSize();
    // Someone working in the window, and in none of its menus, is told the
    // end where the keyboard is: the note takes the focus, on "关闭".
    if (parentWidget()->isActiveWindow() && !QApplication::activePopupWidget()) {
        raise();
        activateWindow();
        ui->stop->setFocus();
    }
}

void CheckProgress::keyPressEvent(QKeyEvent *event)
{
    // Escape does what the button says.
    if (event->key() == Qt::Key_Escape)
        ui->stop->click();
    else
        QWidget::keyPressEvent(event);
}

}  // namespace linkcheck

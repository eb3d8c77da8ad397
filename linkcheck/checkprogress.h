#pragma once

#include "linkcheck/windowcheck.h"

#include <QElapsedTimer>
#include <QWidget>

#include <memory>

namespace Ui {
class CheckProgress;
}

namespace linkcheck {

// The small note beside the main window while a link check runs: how far it
// is ("正在检查链接 120/218") and "停止"; at the end, what it found and
// "关闭". It shows without taking the focus from the window, whose own menu
// can stop the check too; at the end it takes the focus if the window had it.
class CheckProgress : public QWidget {
    Q_OBJECT

public:
    CheckProgress(WindowCheck *check, QWidget *window);
    ~CheckProgress() override;

    // Shows the note beside the window.
    void showBeside();
    QString text() const;

    // What the note says at the end of a check.
    static QString summaryText(const CheckSummary &summary);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showProgress(int done, int total);
    void showEnd(const QString &text);
    // What a reader hears the note say: its text as it was then.
    void tell(const QString &text, int tenth);

    std::unique_ptr<Ui::CheckProgress> ui;
    WindowCheck *m_check;
    int m_toldTenth = -1;
    QElapsedTimer m_toldAt;
};

}  // namespace linkcheck

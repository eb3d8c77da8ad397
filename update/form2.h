#pragma once

#include "frame/skinnedwindow.h"

#include <QByteArray>
#include <QPointer>

#include <memory>

namespace Ui {
class Form2;
}
namespace platform {
class InternetTransfer;
}

// The update dialog: fetches the maker's update file and reports whether its
// size differs from the reference copy in the program folder. While it is
// open the main window takes no input.
class Form2 : public SkinnedWindow {
    Q_OBJECT

public:
    // Shows the dialog modeless and without an owner, loading it afresh when
    // it is not loaded. `mainWindow` is disabled while the dialog is loaded.
    static Form2 *showDialog(QWidget *mainWindow);
    // The loaded dialog, or nullptr.
    static Form2 *loaded();

    ~Form2() override;

    // The address every check fetches.
    static QString updateUrl();
    // Lets tests point the check at their own server ("127.0.0.1:port").
    static void setUpdateHostForTesting(const QString &host);

    platform::InternetTransfer *transfer() const { return Inet1; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    explicit Form2(QWidget *mainWindow);

    void load();
    void checkForUpdate();
    // Ends a check that could not be completed: one message, no claim.
    void failCheck(const QString &message);

    std::unique_ptr<Ui::Form2> ui;
    QPointer<QWidget> m_mainWindow;
    platform::InternetTransfer *Inet1;
    QString Dw_Url;
    QByteArray Dw_Data;
};

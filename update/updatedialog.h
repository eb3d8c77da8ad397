#pragma once

#include "frame/skinnedwindow.h"

#include "net/internettransfer.h"

#include <QByteArray>

#include <memory>

namespace Ui {
class UpdateDialog;
}

// The update dialog: fetches the maker's update file and reports whether its
// size differs from the reference copy in the program folder. Its controls
// keep their object names in updatedialog.ui (Form2, Command1…), by which the
// accessibility walk and the tests find them. It stays above
// the main window it belongs to, which takes no input while it is open.
class UpdateDialog : public SkinnedWindow {
    Q_OBJECT

public:
    // Shows the dialog, loading it afresh when it is not loaded, and returns
    // at once. It is modal to `mainWindow` only: the main window keeps its
    // look and its place below the dialog, and takes no input meanwhile.
    static UpdateDialog *showDialog(QWidget *mainWindow);
    // The loaded dialog, or nullptr.
    static UpdateDialog *loaded();

    ~UpdateDialog() override;

    // The address every check fetches.
    static QString updateUrl();
    // Lets tests point the check at their own server ("127.0.0.1:port").
    static void setUpdateHostForTesting(const QString &host);

    net::InternetTransfer *transfer() const { return m_transfer; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    explicit UpdateDialog(QWidget *mainWindow);

    void load();
    // The check runs in two halves around the fetch, so the dialog keeps
    // working while the server answers.
    void checkForUpdate();
    void fetched(const net::InternetTransfer::Result &result);
    // Ends a check: the box, if any, then "检查更新" is clickable again.
    void endCheck(const QString &message = {});

    std::unique_ptr<Ui::UpdateDialog> ui;
    net::InternetTransfer *m_transfer;
    // Where this check keeps Update01.txt (see update::updateFileFolder).
    QString m_updateFolder;
    QString m_updateAddress;
    QByteArray Dw_Data;
};

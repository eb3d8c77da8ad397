#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class ImportDialog;
}

namespace userlists {

class UserLists;

// "导入播放列表": a file chosen or an address typed in, imported as a new
// list; how it went is told in a box once the list is read.
class ImportDialog : public QDialog {
    Q_OBJECT

public:
    ImportDialog(UserLists &lists, QWidget *parent);
    ~ImportDialog() override;

    // Opens the dialog without waiting; it deletes itself when closed.
    static void open(UserLists &lists, QWidget *parent);

private:
    void browse();
    void import();

    UserLists &m_lists;
    std::unique_ptr<Ui::ImportDialog> ui;
};

// Imports a file or an address and tells the user how it went, in a box
// over `owner`. The dialog's, and what a drop on the window does.
void importAndTell(UserLists &lists, const QString &fileOrAddress, QWidget *owner);

}  // namespace userlists

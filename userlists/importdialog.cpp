/*
 * Takes a file path or an address from the user and hands it to the lists for import. The dialog
 * closes as soon as the import is started, so the outcome is told through a callback that holds
 * the owner window and not the dialog. That last step is a free function, open to callers that
 * have no dialog.
 */
#include "userlists/importdialog.h"

#include "widgets/messagebox.h"
#include "userlists/listfetch.h"
#include "userlists/listsmenu.h"
#include "userlists/userlists.h"

#include "ui_importdialog.h"

#include <QFileDialog>
#include <QPointer>
#include <QPushButton>

namespace userlists {

ImportDialog::ImportDialog(UserLists &lists, QWidget *parent)
    : QDialog(parent), m_lists(lists), ui(std::make_unique<Ui::ImportDialog>())
{
    ui->setupUi(this);
    ui->buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("导入"));
    ui->buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    ui->location->setAccessibleName(QStringLiteral("文件或网址"));
    ui->browse->setAccessibleName(QStringLiteral("浏览文件"));
    // Blank text counts as none, in line with the trim in import(). The direct call below sets the
    // button's first state, before any textChanged arrives.
    const auto updateOk = [this] {
        ui->buttons->button(QDialogButtonBox::Ok)->setEnabled(!ui->location->text().trimmed().isEmpty());
    };
    connect(ui->location, &QLineEdit::textChanged, this, updateOk);
    updateOk();
    connect(ui->browse, &QPushButton::clicked, this, &ImportDialog::browse);
    connect(ui->buttons, &QDialogButtonBox::accepted, this, &ImportDialog::import);
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Defined here, where Ui::ImportDialog is a complete type: unique_ptr needs that to delete it.
ImportDialog::~ImportDialog() = default;

void ImportDialog::open(UserLists &lists, QWidget *parent)
{
    auto *dialog = new ImportDialog(lists, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("importDialog"));
    dialog->show();
}

void ImportDialog::browse()
{
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("选择播放列表"), QString(),
        QStringLiteral("播放列表 (*.m3u *.m3u8 *.xspf *.pls *.asx);;所有文件 (*)"));
    // A cancelled file dialog gives an empty string, which must not wipe what was typed.
    if (!file.isEmpty())
        ui->location->setText(file);
}

void ImportDialog::import()
{
    // The parent owns the box, since accept() closes this dialog and WA_DeleteOnClose then deletes
    // it.
    importAndTell(m_lists, ui->location->text().trimmed(), parentWidget());
    accept();
}

void importAndTell(UserLists &lists, const QString &fileOrAddress, QWidget *owner)
{
    // The owner may be gone when the report comes: the QPointer is then null and no box opens.
    lists.importFrom(fileOrAddress, {}, [owner = QPointer<QWidget>(owner)](const Report &report) {
        if (owner)
            widgets::openMessageBox(reportText(report, report.refreshed), QString(), owner, {});
    });
}

}  // namespace userlists

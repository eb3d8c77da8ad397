#include "update/updatedialog.h"

#include "ui_updatedialog.h"

#include "buildsettings.h"
#include "accessibility/accessibility.h"
#include "frame/skin.h"
#include "frame/topmost.h"
#include "widgets/controlevents.h"
#include "net/internettransfer.h"
#include "net/modulewords.h"
#include "widgets/messagebox.h"
#include "platform/programfolder.h"
#include "settings/usersettings.h"
#include "update/updatefiles.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QFile>
#include <QFileInfo>

namespace {

QPointer<UpdateDialog> &instance()
{
    static QPointer<UpdateDialog> dialog;
    return dialog;
}

QString &testHost()
{
    static QString host;
    return host;
}

const QString kTitle = QStringLiteral("检查更新");

// What went wrong, in words the user can act on.
QString describe(const net::InternetTransfer::Result &result)
{
    using Outcome = net::InternetTransfer::Outcome;
    switch (result.outcome) {
    case Outcome::HostNotFound:
        return QStringLiteral("找不到更新服务器，请检查网络连接后再试。");
    case Outcome::ConnectionRefused:
        return QStringLiteral("更新服务器拒绝连接，请稍后再试。");
    case Outcome::TimedOut:
        return QStringLiteral("连接更新服务器超时，请稍后再试。");
    case Outcome::Truncated:
        return QStringLiteral("更新文件没有下载完整，请稍后再试。");
    case Outcome::TooLarge:
        return QStringLiteral("服务器返回的更新文件过大，已放弃下载。");
    case Outcome::ConflictingLength:
        return QStringLiteral("更新服务器给出的文件长度前后矛盾，未能取得更新文件。");
    case Outcome::RedirectLoop:
        return QStringLiteral("更新服务器的地址被反复转向，未能取得更新文件。");
    case Outcome::InsecureRedirect:
        return QStringLiteral("更新服务器把加密的 https 地址转向了不加密的 http 地址，已拒绝。");
    case Outcome::ModuleUnusable:
        return QStringLiteral("检查更新所需的模块无法载入（%1）。重新安装 Kesmira 即可修复。")
            .arg(net::moduleProblemText(result.moduleProblem));
    case Outcome::ConnectionFailed:
    case Outcome::Ok:
        break;
    }
    return QStringLiteral("与更新服务器的连接中断，请检查网络连接后再试。");
}

// Why a complete answer is no update file, or an empty text when it is one.
QString describe(update::FetchedFile fetched, int httpStatus)
{
    switch (fetched) {
    case update::FetchedFile::NoContent:
        return QStringLiteral("更新服务器没有返回任何内容，未能取得更新文件。");
    case update::FetchedFile::HttpError:
        return QStringLiteral("更新服务器返回错误（HTTP %1），未能取得更新文件。").arg(httpStatus);
    case update::FetchedFile::WebPage:
        return QStringLiteral("收到的是一个网页而不是更新文件（上网可能需要先登录），未能取得更新文件。");
    case update::FetchedFile::Valid:
        break;
    }
    return {};
}

}  // namespace

UpdateDialog *UpdateDialog::showDialog(QWidget *mainWindow)
{
    if (!instance())
        instance() = new UpdateDialog(mainWindow);
    instance()->show();
    return instance();
}

UpdateDialog *UpdateDialog::loaded()
{
    return instance();
}

UpdateDialog::UpdateDialog(QWidget *mainWindow)
    : SkinnedWindow(mainWindow), ui(std::make_unique<Ui::UpdateDialog>()), m_transfer(new net::InternetTransfer(this))
{
    // A dialog of the main window: the window manager keeps it above its
    // owner, and the owner takes no input while it is open, yet keeps its
    // look (a disabled window would paint its pictures grey).
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::WindowModal);
    // Unloading discards the dialog; the next opening starts afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->setupUi(this);
    setFixedSize(283, 235);
    connectTitleHandlers();
    connect(ui->Command1, &QPushButton::clicked, this, &UpdateDialog::checkForUpdate);
    connect(ui->Command3, &QPushButton::clicked, this, &QWidget::close);
    // Return and Enter press the focused button, as on the main window.
    for (QPushButton *button : {ui->Command1, ui->Command2, ui->Command3})
        widgets::onReturnKey(button, [button] { button->click(); });
    accessibility::leaveOut(ui->Image2);
    accessibility::showFocusMark(ui->Text1);
    // Opened to check: Return checks at once.
    ui->Command1->setFocus();
    // Centred on the main window it was opened from.
    if (mainWindow)
        move(mainWindow->frameGeometry().center() - rect().center());
    load();
}

UpdateDialog::~UpdateDialog()
{
    m_transfer->cancel();
}

QString UpdateDialog::updateUrl()
{
    const QString host = testHost().isEmpty() ? QStringLiteral(KESMIRA_UPDATE_HOST) : testHost();
    return QStringLiteral("http://") + host + QStringLiteral("/chks/Update01.txt");
}

void UpdateDialog::setUpdateHostForTesting(const QString &host)
{
    testHost() = host;
}

void UpdateDialog::load()
{
    skin::applySkin(this);
    skin::keepOnTop(this, true);
    new Topmost(this, settings::alwaysOnTop());
}

void UpdateDialog::closeEvent(QCloseEvent *event)
{
    // A check still waiting for the server ends with the dialog, unseen.
    m_transfer->cancel();
    event->accept();
}

void UpdateDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ui->Command3->click();
        return;
    }
    SkinnedWindow::keyPressEvent(event);
}

void UpdateDialog::endCheck(const QString &message)
{
    if (message.isEmpty()) {
        // The focus went elsewhere while it was disabled: back, so that
        // Return checks again rather than closing the dialog.
        ui->Command1->setEnabled(true);
        ui->Command1->setFocus();
        return;
    }
    widgets::openMessageBox(message, kTitle, this, [this] { endCheck(); });
}

void UpdateDialog::checkForUpdate()
{
    ui->Command1->setEnabled(false);
    // Without the reference copy no answer can be true.
    if (!QFileInfo(update::referenceFilePath(platform::programFolder())).isFile()) {
        endCheck(QStringLiteral("程序文件夹中缺少参考文件 BkUpdate01.txt，无法检查更新。"));
        return;
    }
    // Resolved before the fetch, so a user's first check seeds their copy
    // even when the server does not answer.
    const update::UpdateFileFolder folder = update::updateFileFolder(platform::programFolder());
    if (!folder.problem.isEmpty()) {
        endCheck(folder.problem + QStringLiteral("，无法检查更新。"));
        return;
    }
    m_updateFolder = folder.path;
    m_updateAddress = updateUrl();
    m_transfer->openUrl(m_updateAddress, [this](const net::InternetTransfer::Result &result) { fetched(result); });
}

void UpdateDialog::fetched(const net::InternetTransfer::Result &result)
{
    // Nothing is written unless the answer is an update file: an error page
    // or a login page leaves Update01.txt as it was.
    if (result.outcome != net::InternetTransfer::Outcome::Ok) {
        endCheck(describe(result));
        return;
    }
    const update::FetchedFile judged = update::judgeFetchedFile(result.httpStatus, result.contentType, result.body);
    if (judged != update::FetchedFile::Valid) {
        endCheck(describe(judged, result.httpStatus));
        return;
    }
    Dw_Data = result.body;

    // The fetched bytes replace the file whole, in one step: it holds either
    // what it held before or exactly the fetch.
    const QString updateFile = update::updateFilePath(m_updateFolder);
    if (const QString problem = update::writeUpdateFile(m_updateFolder, Dw_Data); !problem.isEmpty()) {
        endCheck(problem + QStringLiteral("，无法检查更新。"));
        return;
    }

    QFile written(updateFile);
    const QStringList lines = written.open(QIODevice::ReadOnly) ? update::readGbkLines(written.readAll())
                                                                : QStringList();
    if (!lines.isEmpty()) {
        // Each line followed by a line end, the last one included.
        ui->Text1->setPlainText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }

    if (update::fileSize(updateFile) != update::fileSize(update::referenceFilePath(platform::programFolder()))) {
        widgets::openMessageBox(QStringLiteral("检查到最新版本！"), kTitle, this, [this] {
            ui->Command2->setEnabled(true);
            endCheck();
        });
        return;
    }
    ui->Text1->setPlainText(QStringLiteral("已经是最新版本，无法更新！"));
    endCheck();
}

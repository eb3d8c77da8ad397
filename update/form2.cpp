#include "update/form2.h"
#include "ui_form2.h"

#include "buildsettings.h"
#include "frame/module01.h"
#include "platform/internettransfer.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "update/updatefiles.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>

namespace {

QPointer<Form2> &instance()
{
    static QPointer<Form2> dialog;
    return dialog;
}

QString &testHost()
{
    static QString host;
    return host;
}

const QString kTitle = QStringLiteral("检查更新");

// What went wrong, in words the user can act on.
QString describe(const platform::InternetTransfer::Result &result)
{
    using Outcome = platform::InternetTransfer::Outcome;
    switch (result.outcome) {
    case Outcome::HostNotFound:
        return QStringLiteral("找不到更新服务器，请检查网络连接后再试。");
    case Outcome::ConnectionRefused:
        return QStringLiteral("更新服务器拒绝连接，请稍后再试。");
    case Outcome::TimedOut:
        return QStringLiteral("连接更新服务器超时，请稍后再试。");
    case Outcome::HttpError:
        return QStringLiteral("更新服务器返回错误（HTTP %1），未能取得更新文件。").arg(result.httpStatus);
    case Outcome::Truncated:
        return QStringLiteral("更新文件没有下载完整，请稍后再试。");
    case Outcome::TooLarge:
        return QStringLiteral("服务器返回的更新文件过大，已放弃下载。");
    case Outcome::ConnectionFailed:
    case Outcome::Ok:
        break;
    }
    return QStringLiteral("与更新服务器的连接中断，请检查网络连接后再试。");
}

}  // namespace

Form2 *Form2::showDialog(QWidget *mainWindow)
{
    if (!instance())
        instance() = new Form2(mainWindow);
    instance()->show();
    return instance();
}

Form2 *Form2::loaded()
{
    return instance();
}

Form2::Form2(QWidget *mainWindow)
    : SkinnedWindow(nullptr), ui(std::make_unique<Ui::Form2>()), m_mainWindow(mainWindow),
      Inet1(new platform::InternetTransfer(this))
{
    // Unloading discards the dialog; the next opening starts afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->setupUi(this);
    setFixedSize(283, 235);
    connectTitleHandlers();
    connect(ui->Command1, &QPushButton::clicked, this, &Form2::checkForUpdate);
    connect(ui->Command3, &QPushButton::clicked, this, &QWidget::close);
    // Centred on the main window it was opened from.
    if (mainWindow)
        move(mainWindow->frameGeometry().center() - rect().center());
    load();
}

Form2::~Form2() = default;

QString Form2::updateUrl()
{
    const QString host = testHost().isEmpty() ? QStringLiteral(KESMIRA_UPDATE_HOST) : testHost();
    return QStringLiteral("http://") + host + QStringLiteral("/chks/Update01.txt");
}

void Form2::setUpdateHostForTesting(const QString &host)
{
    testHost() = host;
}

void Form2::load()
{
    Module01::SkinWindow(this);
    Module01::StayOnTop(this, true);
    if (m_mainWindow)
        m_mainWindow->setEnabled(false);
}

void Form2::closeEvent(QCloseEvent *event)
{
    // A check still waiting for the server ends with the dialog.
    Inet1->cancel();
    if (m_mainWindow)
        m_mainWindow->setEnabled(true);
    event->accept();
}

void Form2::failCheck(const QString &message)
{
    platform::messageBox(message, kTitle, this);
    ui->Command1->setEnabled(true);
}

void Form2::checkForUpdate()
{
    ui->Command1->setEnabled(false);
    const QString folder = platform::programFolder();
    const QString updateFile = update::updateFilePath(folder);
    const QString referenceFile = update::referenceFilePath(folder);

    // Without the reference copy no answer can be true.
    if (!QFileInfo(referenceFile).isFile()) {
        failCheck(QStringLiteral("程序文件夹中缺少参考文件 BkUpdate01.txt，无法检查更新。"));
        return;
    }

    Dw_Url = updateUrl();
    const platform::InternetTransfer::Result fetched = Inet1->openUrl(Dw_Url);
    if (!isVisible())
        return;  // the dialog was closed while it waited
    if (fetched.outcome != platform::InternetTransfer::Outcome::Ok) {
        // An error page is no update file: Update01.txt stays as it was.
        failCheck(describe(fetched));
        return;
    }
    Dw_Data = fetched.body;

    // A grown update file goes back to the reference copy first; then the
    // fetched bytes replace it whole.
    if (!update::resetUpdateFile(folder) || !update::writeUpdateFile(folder, Dw_Data)) {
        failCheck(QStringLiteral("无法写入程序文件夹中的 Update01.txt（文件夹不可写？），无法检查更新。"));
        return;
    }
    Inet1->cancel();

    QFile written(updateFile);
    const QStringList lines = written.open(QIODevice::ReadOnly) ? update::readGbkLines(written.readAll())
                                                                : QStringList();
    if (!lines.isEmpty()) {
        // Each line followed by a line end, the last one included.
        ui->Text1->setPlainText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }

    if (update::fileSize(updateFile) != update::fileSize(referenceFile)) {
        platform::messageBox(QStringLiteral("检查到最新版本！"), kTitle, this);
        ui->Command2->setEnabled(true);
    } else {
        ui->Text1->setPlainText(QStringLiteral("已经是最新版本，无法更新！"));
    }
    ui->Command1->setEnabled(true);
}

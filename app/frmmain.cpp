#include "app/frmmain.h"
#include "ui_frmmain.h"

#include "buildsettings.h"
#include "catalog/entryaction.h"
#include "catalog/menucarrier.h"
#include "catalog/opentarget.h"
#include "catalog/reachable.h"
#include "frame/module01.h"
#include "help/helpcommands.h"
#include "platform/controlevents.h"
#include "platform/picture.h"
#include "platform/programfolder.h"
#include "platform/smartnetxpbutton.h"
#include "search/searchpopup.h"
#include "update/form2.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

namespace {

// The program's icon at the sizes window managers show, each drawn for its
// size; 32 first, for those that take the first. The larger drawings are
// for the desktop's menus and are installed, not compiled in. Not
// QIcon::addFile: its reader guesses the format and loads every image plugin.
QIcon programIcon()
{
    QIcon icon;
    for (int size : {32, 16, 48})
        icon.addPixmap(QPixmap::fromImage(platform::readPicture(QStringLiteral(":/icons/kesmira-%1.png").arg(size))));
    return icon;
}

}  // namespace

FrmMain::FrmMain(QWidget *parent) : SkinnedWindow(parent), ui(std::make_unique<Ui::frmMain>())
{
    ui->setupUi(this);
    setWindowIcon(programIcon());
    setFixedSize(514, 370);
    setMouseTracking(true);
    connectTitleHandlers();

    platform::onMouseMove(ui->Image10, [this] { underlineLinks(false, false); });
    platform::onMouseMove(ui->Label6, [this] { underlineLinks(true, false); });
    platform::onMouseMove(ui->Label8, [this] { underlineLinks(false, true); });
    platform::onClick(ui->Label6, [] { catalog::openTarget(quickPlayTarget()); });
    platform::onClick(ui->Label8, [] { catalog::openTarget(quickPlayTarget()); });
    connectCategoryBar();
    catalog::setHelpCommandRunner(help::runHelpCommand);
    connect(ui->SmartNetXpButton6, &QAbstractButton::clicked, this, [this] { Form2::showDialog(this); });

    if (QScreen *screen = this->screen())
        move(screen->geometry().center() - rect().center());

    load();
}

FrmMain::~FrmMain()
{
    catalog::MenuCarrier::discardAll();
}

QString FrmMain::quickPlayTarget()
{
    return QStringLiteral("rtsp://" KESMIRA_QUICKPLAY_HOST ":556/动作片/精武家庭jwjt.rm");
}

void FrmMain::connectCategoryBar()
{
    for (const catalog::CategoryMenu &category : catalog::categoryMenus()) {
        auto *button = findChild<platform::SmartNetXpButton *>(QLatin1String(category.button));
        connect(button, &QAbstractButton::clicked, this, [this, button, category] {
            // The carrier comes into being, with all its menus, on first use.
            catalog::MenuCarrier *carrier = catalog::MenuCarrier::instance(QLatin1String(category.carrier));
            if (!carrier)
                return;
            // The first pixel below the button's lower-left corner.
            const QPoint below(button->x(), button->y() + button->height());
            carrier->popUp(QLatin1String(category.menu), this, below);
        });
    }
}

void FrmMain::load()
{
    // The title with the build's version, before the skin copies it into
    // the window caption.
    ui->lblTitle->setText(QStringLiteral("Kesmira - Version" KESMIRA_VERSION));
    Module01::SkinWindow(this);
    Module01::StayOnTop(this, true);
    ui->Gif89a1->setProperty("fileName", platform::programFolder() + QStringLiteral("/new1.gif"));
    ui->Gif89a2->setProperty("fileName", platform::programFolder() + QStringLiteral("/films.gif"));
}

void FrmMain::mouseMoveEvent(QMouseEvent *event)
{
    // Moves over the window's own background only; a painted control without
    // a handler of its own leaves the links as they are.
    if (childAt(event->position().toPoint()) == nullptr)
        underlineLinks(false, false);
}

void FrmMain::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool plainTyping = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (event->matches(QKeySequence::Find))
        openSearch(QString());
    else if (plainTyping && text.size() == 1 && text.front().isLetterOrNumber())
        openSearch(text);
    else
        SkinnedWindow::keyPressEvent(event);
}

void FrmMain::openSearch(const QString &typed)
{
    if (Form2::loaded())
        return;
    if (!m_search)
        m_search = new search::SearchPopup(this);
    // Below the category bar, aligned with the first button's left edge.
    const QWidget *first = ui->SmartNetXpButton1;
    m_search->open(mapToGlobal(QPoint(first->x(), first->y() + first->height())), typed);
}

void FrmMain::underlineLinks(bool label6, bool label8)
{
    for (auto [label, on] : {std::pair{ui->Label6, label6}, std::pair{ui->Label8, label8}}) {
        QFont font = label->font();
        font.setUnderline(on);
        label->setFont(font);
    }
}

#include "app/frmmain.h"
#include "ui_frmmain.h"

#include "buildsettings.h"
#include "accessibility/accessibility.h"
#include "accessibility/menus.h"
#include "app/problemwords.h"
#include "catalog/directory.h"
#include "catalog/catalogmenu.h"
#include "catalog/menucarrier.h"
#include "catalog/opentarget.h"
#include "catalog/reachable.h"
#include "favourites/entrymenu.h"
#include "favourites/habits.h"
#include "frame/skin.h"
#include "frame/topmost.h"
#include "help/helpcommands.h"
#include "instance/entrylookup.h"
#include "linkcheck/checkprogress.h"
#include "linkcheck/linkmarks.h"
#include "linkcheck/windowcheck.h"
#include "widgets/controlevents.h"
#include "widgets/fonts.h"
#include "widgets/messagebox.h"
#include "platform/openreports.h"
#include "widgets/picture.h"
#include "platform/programfolder.h"
#include "widgets/skinbutton.h"
#include "platform/windowmanager.h"
#include "search/searchpopup.h"
#include "settings/usersettings.h"
#include "update/updatedialog.h"
#include "userlists/importdialog.h"
#include "userlists/listfetch.h"
#include "userlists/listsmenu.h"
#include "userlists/userlists.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

// The program's icon at the sizes window managers show, each drawn for its
// size; 32 first, for those that take the first. The larger drawings are
// for the desktop's menus and are installed, not compiled in. Not
// QIcon::addFile: its reader guesses the format and loads every image plugin.
QIcon programIcon()
{
    QIcon icon;
    for (int size : {32, 16, 48})
        icon.addPixmap(widgets::loadPicture(QStringLiteral(":/icons/kesmira-%1.png").arg(size), 1.0));
    return icon;
}

}  // namespace

FrmMain::FrmMain(catalog::Directory &directory, userlists::UserLists &lists, favourites::Habits &habits, QWidget *parent)
    : SkinnedWindow(parent),
      m_directory(directory),
      m_lists(lists),
      m_habits(habits),
      ui(std::make_unique<Ui::frmMain>()),
      m_keptMarks(new linkcheck::KeptMarks(directory, this)),
      m_linkCheck(new linkcheck::WindowCheck(directory, lists, this))
{
    ui->setupUi(this);
    widgets::applyPointSizes(this);
    setFixedSize(514, 370);
    setMouseTracking(true);
    connectTitleHandlers();

    widgets::onMouseMove(ui->Image10, [this] { pointAtLink(nullptr); });
    widgets::onMouseMove(ui->Label6, [this] { pointAtLink(ui->Label6); });
    widgets::onMouseMove(ui->Label8, [this] { pointAtLink(ui->Label8); });
    // The links open a program entry of their own, so that opening one is
    // remembered as choosing a catalog entry is.
    m_directory.addProgramEntry({.name = QStringLiteral("quickplay"),
                              .caption = ui->Label2->text().trimmed() + QStringLiteral(" ") + ui->Label6->text(),
                              .action = catalog::ActionKind::Stream,
                              .target = quickPlayTarget()});
    const auto openQuickPlay = [this] { m_directory.open(*m_directory.find(QStringLiteral("quickplay"))); };
    for (QLabel *link : {ui->Label6, ui->Label8}) {
        widgets::onClick(link, openQuickPlay);
        QWidget *keys = accessibility::keyboardLink(link, openQuickPlay);
        widgets::onReturnKey(keys, openQuickPlay);
        // The focused link is underlined as the pointed one is.
        widgets::onFocusChange(keys, [this] { pointAtLink(m_pointedLink); });
        m_linkKeys.insert(link, keys);
    }
    // The panel's controls as it reads: the links after the picture beside
    // them, before 检查更新.
    setTabOrder(ui->Gif89a2, m_linkKeys.value(ui->Label6));
    setTabOrder(m_linkKeys.value(ui->Label6), m_linkKeys.value(ui->Label8));
    setTabOrder(m_linkKeys.value(ui->Label8), ui->SmartNetXpButton6);
    connectCategoryBar();
    connectDirectory();
    connectUserLists();
    connect(ui->SmartNetXpButton6, &QAbstractButton::clicked, this, [this] { UpdateDialog::showDialog(this); });
    describeForAssistiveTechnology();

    if (QScreen *screen = this->screen())
        move(screen->geometry().center() - rect().center());

    load();
    widgets::afterFirstPaint(this, [this] { m_keptMarks->read(); });
    // Last: the pictures are decoded on another thread meanwhile when the
    // start-up prefetches them, and the icon is the last one needed.
    setWindowIcon(programIcon());
}

FrmMain::~FrmMain()
{
    catalog::MenuCarrier::discardAll();
}

QString FrmMain::quickPlayTarget()
{
    return QStringLiteral("rtsp://" KESMIRA_QUICKPLAY_HOST ":556/动作片/精武家庭jwjt.rm");
}

instance::Reply FrmMain::carryOut(const instance::Request &request)
{
    switch (request.kind) {
    case instance::Request::Kind::Activate:
        platform::bringWindowForward(this, request.hints);
        break;
    case instance::Request::Kind::Find:
        platform::bringWindowForward(this, request.hints);
        // A pop-up shown before the window is active would close as it
        // becomes so, or float alone with the keyboard elsewhere: it waits
        // for the window to be active, and the query is kept until then
        // when the desktop refuses to bring it forward now.
        m_findAsked = request.argument;
        if (isActiveWindow())
            QMetaObject::invokeMethod(this, &FrmMain::showFindAsked, Qt::QueuedConnection);
        break;
    case instance::Request::Kind::Open: {
        const instance::ChoosableEntry entry = instance::findChoosableEntry(m_lists, request.argument);
        if (!entry.error.isEmpty())
            return {2, entry.error};
        QMetaObject::invokeMethod(
            this,
            [this, name = entry.name] {
                // Lists may have changed meanwhile.
                if (const catalog::Entry *found = m_directory.find(name))
                    m_directory.open(*found);
            },
            Qt::QueuedConnection);
        break;
    }
    }
    return {};
}

void FrmMain::tellWhenForward(std::function<void(bool)> told)
{
    if (isActiveWindow()) {
        told(true);
        return;
    }
    auto *watch = new QObject(this);
    const auto tell = [watch, told = std::move(told)](bool broughtForward) {
        if (watch->property("told").toBool())
            return;
        watch->setProperty("told", true);
        told(broughtForward);
        watch->deleteLater();
    };
    connect(windowHandle(), &QWindow::activeChanged, watch, [this, tell] {
        if (isActiveWindow())
            tell(true);
    });
    QTimer::singleShot(kForwardWaitMs, watch, [tell] { tell(false); });
}

void FrmMain::showFindAsked()
{
    if (!m_findAsked)
        return;
    const QString query = *m_findAsked;
    m_findAsked.reset();
    // The field shows the query asked for, not what was typed before.
    if (m_search)
        m_search->hide();
    openSearch(query);
}

void FrmMain::changeEvent(QEvent *event)
{
    SkinnedWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_findAsked)
        QMetaObject::invokeMethod(this, &FrmMain::showFindAsked, Qt::QueuedConnection);
}

void FrmMain::connectCategoryBar()
{
    for (const catalog::CategoryMenu &category : catalog::categoryMenus()) {
        auto *button = findChild<widgets::SkinButton *>(QLatin1String(category.button));
        connect(button, &QAbstractButton::clicked, this, [this, button, category] {
            // The carrier comes into being, with all its menus, on first use.
            catalog::MenuCarrier *carrier = catalog::MenuCarrier::instance(m_directory, QLatin1String(category.carrier));
            if (!carrier)
                return;
            // The first pixel below the button's lower-left corner.
            const QPoint below(button->x(), button->y() + button->height());
            carrier->popUp(QLatin1String(category.menu), this, below, button->text(), !button->clickedByPointer());
        });
        accessibility::describe(button, {.role = QAccessible::ButtonMenu, .press = [button] { button->click(); },
                                         .opensMenu = true});
    }
}

void FrmMain::connectDirectory()
{
    connect(&m_directory, &catalog::Directory::helpRequested, this, [](const QString &entryName) {
        const help::Command *command = help::commandOf(entryName);
        if (!command)
            return;
        if (!command->target.isEmpty())
            catalog::openTarget(command->target);
        else
            widgets::messageBox(command->boxText, command->boxTitle);
    });
    connect(&m_directory, &catalog::Directory::entryMenuRequested, this,
            [this](const catalog::Entry &entry, QPoint globalPosition, QWidget *over, bool fromKeyboard) {
                if (favourites::execEntryMenu(m_directory, m_habits, entry, globalPosition, over, fromKeyboard))
                    catalog::closeMenuChain(over);
            });
    connect(&m_directory, &catalog::Directory::problem, this, &FrmMain::tell);
}

void FrmMain::tell(const catalog::Problem &problem)
{
    widgets::openMessageBox(problemText(problem), QString(), this, {});
}

void FrmMain::connectUserLists()
{
    // Playlist files and their addresses (a link dragged from a browser).
    setAcceptDrops(true);
    // Lists from addresses are refreshed once a day, well after the window
    // is up and never at start.
    QTimer::singleShot(kListRefreshDelayMs, this, [this] {
        // Nobody asked for it: a list that failed is told on standard error
        // only, and keeps its copy.
        m_lists.refreshIfDue([](const std::vector<userlists::Report> &reports) {
            for (const userlists::Report &report : reports) {
                if (!report.ok())
                    std::fprintf(stderr, "kesmira: %s\n", qPrintable(userlists::reportText(report, true)));
            }
        });
    });
}

void FrmMain::refreshAllLists()
{
    m_lists.refresh({}, [this](const std::vector<userlists::Report> &reports) {
        if (reports.empty())
            widgets::openMessageBox(QStringLiteral("还没有列表。"), QString(), this, {});
        else
            userlists::tellRefreshed(m_lists, reports, this);
    });
}

namespace {

// What a drop brings that can be imported: local files and http(s)
// addresses; nothing when it brings anything else.
QStringList droppedLists(const QMimeData *data)
{
    QStringList lists;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            lists << url.toLocalFile();
        else if (userlists::isListAddress(url.toString(QUrl::FullyEncoded)))
            lists << url.toString(QUrl::FullyEncoded);
        else
            return {};
    }
    if (urls.isEmpty() && userlists::isListAddress(data->text().trimmed()))
        lists << data->text().trimmed();
    return lists;
}

}  // namespace

void FrmMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedLists(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void FrmMain::dropEvent(QDropEvent *event)
{
    const QStringList lists = droppedLists(event->mimeData());
    if (lists.isEmpty())
        return;
    event->acceptProposedAction();
    for (const QString &list : lists)
        userlists::importAndTell(m_lists, list, this);
}

void FrmMain::describeForAssistiveTechnology()
{
    const QString film = ui->Label2->text().trimmed();
    accessibility::describe(ui->Picture1, {.role = QAccessible::Grouping, .name = QStringLiteral("影片介绍：") + film});
    accessibility::describe(ui->Picture2, {.role = QAccessible::Grouping, .name = ui->Label10->text()});
    accessibility::describe(ui->Image9, {.role = QAccessible::Graphic, .name = film + QStringLiteral("海报")});
    accessibility::describe(ui->Gif89a1, {.role = QAccessible::Graphic, .name = QStringLiteral("NEW：每日更新有新片")});
    accessibility::describe(ui->Gif89a2, {.role = QAccessible::Graphic, .name = QStringLiteral("影片：高速播放")});
    for (QWidget *decoration : {ui->Image10, ui->Image3, ui->Image2, ui->Image4, ui->Image5, ui->Image6, ui->Image8,
                                ui->Image12})
        accessibility::leaveOut(decoration);
    for (QWidget *stop : {static_cast<QWidget *>(ui->Picture1), static_cast<QWidget *>(ui->Picture2),
                          static_cast<QWidget *>(ui->Gif89a1), static_cast<QWidget *>(ui->Gif89a2)})
        accessibility::showFocusMark(stop);
}

void FrmMain::load()
{
    // The title with the build's version, before the skin copies it into
    // the window caption.
    ui->lblTitle->setText(QStringLiteral("Kesmira - Version" KESMIRA_VERSION));
    skin::applySkin(this);
    skin::keepOnTop(this, true);
    // The user may have asked for an ordinary window; a player just started
    // comes up in front of it either way.
    m_topmost = new Topmost(this, settings::alwaysOnTop());
    connect(platform::openerEvents(), &platform::OpenerEvents::handedOver, m_topmost, &Topmost::stepAside);
    widgets::showOpenReports();
    ui->Gif89a1->setProperty("fileName", platform::programFolder() + QStringLiteral("/new1.gif"));
    ui->Gif89a2->setProperty("fileName", platform::programFolder() + QStringLiteral("/films.gif"));
}

void FrmMain::mouseMoveEvent(QMouseEvent *event)
{
    // Moves over the window's own background only; a painted control without
    // a handler of its own leaves the links as they are.
    if (childAt(event->position().toPoint()) == nullptr)
        pointAtLink(nullptr);
}

void FrmMain::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool plainTyping = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (event->matches(QKeySequence::Find))
        openSearch(QString());
    else if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)
        openWindowMenu(focusedPlace(), true);
    else if (event->key() == Qt::Key_Escape && m_linkCheckNote && m_linkCheckNote->isVisible() && !m_linkCheck->running())
        m_linkCheckNote->hide();  // the note of a finished check, where the desktop kept the focus here
    else if (plainTyping && text.size() == 1 && text.front().isLetterOrNumber())
        openSearch(text);
    else
        SkinnedWindow::keyPressEvent(event);
}

QPoint FrmMain::focusedPlace() const
{
    const QWidget *focused = focusWidget() ? focusWidget() : this;
    return focused->mapToGlobal(focused->rect().center());
}

void FrmMain::contextMenuEvent(QContextMenuEvent *event)
{
    // A press on the title drags the window, with any button.
    const QWidget *pressed = childAt(event->pos());
    if (event->reason() == QContextMenuEvent::Mouse && pressed
        && (pressed == ui->lblTitle || pressed->objectName().startsWith(QLatin1String("imgTitle"))))
        return;
    const bool byMouse = event->reason() == QContextMenuEvent::Mouse;
    openWindowMenu(byMouse ? event->globalPos() : focusedPlace(), !byMouse);
}

void FrmMain::openWindowMenu(QPoint globalPosition, bool fromKeyboard)
{
    if (!m_windowMenu) {
        m_windowMenu = new QMenu(this);
        accessibility::describeMenu(m_windowMenu);
        m_windowMenu->setWindowTitle(windowTitle());
        QAction *onTop = m_windowMenu->addAction(QStringLiteral("总在最前"));
        onTop->setObjectName(QStringLiteral("alwaysOnTop"));
        onTop->setCheckable(true);
        connect(onTop, &QAction::toggled, this, [this](bool on) {
            m_topmost->setWanted(on);
            settings::setAlwaysOnTop(on);
        });
        connect(m_windowMenu, &QMenu::aboutToShow, onTop, [this, onTop] {
            const QSignalBlocker quiet(onTop);
            onTop->setChecked(m_topmost->wanted() && !platform::onWayland());
        });
        if (platform::onWayland()) {
            // A Wayland program cannot keep itself above others: the entry
            // shows no tick it cannot keep, and says where it is done.
            onTop->setEnabled(false);
            const QString where = QStringLiteral("Wayland 下请用桌面的窗口菜单：GNOME 按 Alt+空格选“置顶”，"
                                                 "KDE 按 Alt+F3 选“更多操作 › 常居顶端”");
            onTop->setToolTip(where);
            onTop->setStatusTip(where);
            m_windowMenu->setToolTipsVisible(true);
        }
        QAction *recordRecent = m_windowMenu->addAction(QStringLiteral("记录最近打开"));
        recordRecent->setObjectName(QStringLiteral("recordRecentOpens"));
        recordRecent->setCheckable(true);
        connect(recordRecent, &QAction::toggled, this, [](bool on) { settings::setRecordRecentOpens(on); });
        connect(m_windowMenu, &QMenu::aboutToShow, recordRecent, [recordRecent] {
            const QSignalBlocker quiet(recordRecent);
            recordRecent->setChecked(settings::recordRecentOpens());
        });
        m_windowMenu->addSeparator();
        m_windowMenu->addMenu(new userlists::ListsMenu(m_lists, m_windowMenu));
        // The lists are read as the menu that holds them opens, off the
        // window's thread, so that they are there when 我的列表 is.
        connect(m_windowMenu, &QMenu::aboutToShow, this, [this] { m_lists.whenRead(this, [] {}); });
        m_windowMenu->addAction(QStringLiteral("导入播放列表…"), this, [this] { userlists::ImportDialog::open(m_lists, this); })
            ->setObjectName(QStringLiteral("importList"));
        m_windowMenu->addAction(QStringLiteral("更新我的列表"), this, &FrmMain::refreshAllLists)
            ->setObjectName(QStringLiteral("refreshLists"));
        m_windowMenu->addSeparator();
        QAction *checkLinks = m_windowMenu->addAction(QStringLiteral("检查链接"), this, &FrmMain::checkOrStopLinks);
        checkLinks->setObjectName(QStringLiteral("checkLinks"));
        // A greyed line below it says when the last check ended; the keys
        // pass over it, so a reader hears it with 检查链接. Before any check
        // there is no such line at all.
        auto *lastCheck = new QAction(m_windowMenu);
        lastCheck->setObjectName(QStringLiteral("lastLinkCheck"));
        lastCheck->setEnabled(false);
        QAction *afterChecks = m_windowMenu->addSeparator();
        connect(m_windowMenu, &QMenu::aboutToShow, this, [this, checkLinks, lastCheck, afterChecks] {
            const bool running = m_linkCheck->running();
            checkLinks->setText(running ? QStringLiteral("停止检查链接") : QStringLiteral("检查链接"));
            const QDateTime checked = m_directory.lastCheck();
            const QString when = checked.isValid() ? linkcheck::lastCheckText(checked, QDateTime::currentDateTimeUtc()) : QString();
            lastCheck->setText(when);
            checkLinks->setStatusTip(when);
            if (checked.isValid())
                m_windowMenu->insertAction(afterChecks, lastCheck);
            else
                m_windowMenu->removeAction(lastCheck);
        });
        m_windowMenu->addAction(QStringLiteral("最小化"), this, &SkinnedWindow::minimizeWindow);
        QAction *quit = m_windowMenu->addAction(QStringLiteral("退出"), this, &SkinnedWindow::closeProgram);
        // Shown beside the entry; the window's own shortcut does the work.
        quit->setShortcut(QKeySequence::Quit);
        quit->setShortcutContext(Qt::WidgetShortcut);
    }
    if (fromKeyboard)
        accessibility::startAtFirstEntry(m_windowMenu);
    m_windowMenu->popup(globalPosition);
}

void FrmMain::checkOrStopLinks()
{
    if (!m_linkCheckNote)
        m_linkCheckNote = new linkcheck::CheckProgress(m_linkCheck, this);
    if (m_linkCheck->running()) {
        m_linkCheck->stop();
        m_linkCheckNote->hide();
        return;
    }
    m_linkCheckNote->showBeside();
    m_linkCheck->start();
}

void FrmMain::openSearch(const QString &typed)
{
    if (UpdateDialog::loaded())
        return;
    if (!m_search)
        m_search = new search::SearchPopup(m_lists, m_habits, this);
    // Below the category bar, aligned with the first button's left edge.
    const QWidget *first = ui->SmartNetXpButton1;
    m_search->open(mapToGlobal(QPoint(first->x(), first->y() + first->height())), typed);
}

void FrmMain::pointAtLink(QLabel *pointed)
{
    m_pointedLink = pointed;
    for (QLabel *link : {ui->Label6, ui->Label8}) {
        const bool underlined = link == pointed || accessibility::focusMarkShown(m_linkKeys.value(link));
        // Only a change is applied: a new font lays the label out again.
        if (link->font().underline() == underlined)
            continue;
        QFont font = link->font();
        font.setUnderline(underlined);
        link->setFont(font);
    }
}

#include "userlists/listsmenu.h"

#include "accessibility/menus.h"
#include "catalog/catalogmenu.h"
#include "catalog/directory.h"
#include "userlists/importdialog.h"
#include "userlists/listwords.h"
#include "widgets/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QProxyStyle>

#include <algorithm>
#include <functional>
#include <span>

namespace userlists {
namespace {

// The most entries a menu shows; more are split into parts.
constexpr size_t kEntriesPerMenu = 1000;

// Reports show this many skipped lines; the rest are counted.
constexpr size_t kSkippedShown = 10;

// Changes a single hint and leaves the rest to the base style. With it a menu taller than the
// screen scrolls instead of spreading into columns.
class ScrollingMenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_Menu_Scrollable)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Titles this long and longer are cut in the middle in the menus: a menu
// is as wide as its widest entry.
constexpr qsizetype kLongestShown = 40;
// A part is named by its first and last titles, each cut to this.
constexpr qsizetype kLongestInPartName = 16;

QString cutInTheMiddle(const QString &caption, qsizetype longest)
{
    if (caption.size() <= longest)
        return caption;
    const qsizetype head = (longest - 1) / 2;
    return caption.left(head) + QStringLiteral("…") + caption.right(longest - 1 - head);
}

// Where a title is cut, its whole in the entry's tool tip, which a screen
// reader gives as the entry's description.
void showWhole(QAction *action, QMenu *menu, const QString &caption)
{
    if (caption.size() <= kLongestShown)
        return;
    action->setToolTip(caption);
    action->setStatusTip(caption);
    menu->setToolTipsVisible(true);
}

catalog::CatalogMenu *newSubmenu(catalog::Directory &directory, QMenu *parent, const catalog::Entry &entry)
{
    auto *submenu = new catalog::CatalogMenu(
        directory, catalog::displayedCaption(cutInTheMiddle(entry.caption, kLongestShown)), parent);
    showWhole(submenu->menuAction(), parent, entry.caption);
    parent->addMenu(submenu);
    submenu->setObjectName(entry.name);
    submenu->setAccessibleName(entry.caption);
    submenu->menuAction()->setObjectName(entry.name);
    makeScrollable(submenu);
    return submenu;
}

// Past kEntriesPerMenu, entries (or groups) go into parts of that many, each
// its own submenu made as it first opens, named by its first and last
// titles ("CCTV-1 … 湖南卫视"); `fill` fills a part.
void addParts(catalog::Directory &directory, QMenu *menu, std::span<const catalog::Entry> entries,
              const std::function<void(QMenu *, std::span<const catalog::Entry>)> &fill)
{
    for (size_t first = 0; first < entries.size(); first += kEntriesPerMenu) {
        const std::span<const catalog::Entry> part = entries.subspan(first, std::min(kEntriesPerMenu, entries.size() - first));
        const QString caption = cutInTheMiddle(part.front().caption, kLongestInPartName) + QStringLiteral(" … ")
                                + cutInTheMiddle(part.back().caption, kLongestInPartName);
        auto *partMenu = new catalog::CatalogMenu(directory, catalog::displayedCaption(caption), menu);
        menu->addMenu(partMenu);
        partMenu->setAccessibleName(QStringLiteral("%1 至 %2").arg(part.front().caption, part.back().caption));
        makeScrollable(partMenu);
        partMenu->fillWhenFirstShown([fill, partMenu, part] { fill(partMenu, part); });
    }
}

// The entries as the menu's own, chosen as the catalog's are. A menu
// measures every entry's text as it opens: past kEntriesPerMenu the entries
// go into parts, so that no menu takes long to open.
void addEntries(catalog::Directory &directory, QMenu *menu, std::span<const catalog::Entry> entries)
{
    if (entries.size() > kEntriesPerMenu) {
        addParts(directory, menu, entries, [&directory](QMenu *part, std::span<const catalog::Entry> partEntries) {
            addEntries(directory, part, partEntries);
        });
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].action == catalog::ActionKind::Sources) {
            // Chosen itself, it opens a source; its submenu holds them all.
            catalog::CatalogMenu *sources = newSubmenu(directory, menu, entries[i]);
            sources->fillWhenFirstShown([&directory, sources, &entry = entries[i]] {
                addEntries(directory, sources, entry.children);
            });
            continue;
        }
        QAction *action = menu->addAction(catalog::displayedCaption(cutInTheMiddle(entries[i].caption, kLongestShown)));
        showWhole(action, menu, entries[i].caption);
        action->setObjectName(entries[i].name);
        action->setData(int(i));
    }
    // One connection a menu, not one an entry. A submenu's choice reaches
    // its parents too; each menu takes only its own.
    QObject::connect(menu, &QMenu::triggered, menu, [&directory, menu, entries](QAction *action) {
        bool isEntry = false;
        const int at = action->data().toInt(&isEntry);
        if (action->parent() == menu && isEntry && at >= 0 && size_t(at) < entries.size())
            directory.open(entries[size_t(at)]);
    });
}

}  // namespace

void makeScrollable(QMenu *menu)
{
    // One style serves all these menus. setStyle does not take ownership, so the application
    // object is made its parent; the first call therefore needs a running QApplication.
    static ScrollingMenuStyle *const style = [] {
        auto *made = new ScrollingMenuStyle;
        made->setParent(qApp);
        return made;
    }();
    menu->setStyle(style);
}

ListsMenu::ListsMenu(UserLists &lists, QWidget *parent) : QMenu(caption(), parent), m_lists(lists)
{
    setObjectName(QStringLiteral("myLists"));
    setAccessibleName(caption());
    accessibility::describeMenu(this);
    makeScrollable(this);
    connect(this, &QMenu::aboutToShow, this, &ListsMenu::fill);
}

QWidget *ListsMenu::boxOwner() const
{
    // The window the menus came from, not a menu: a box over a menu that
    // has closed would belong to nothing on the screen.
    QWidget *owner = parentWidget();
    // Stops at the first widget that is no menu, or at a menu without a parent. The result is null
    // if this menu has no parent.
    while (qobject_cast<QMenu *>(owner) && owner->parentWidget())
        owner = owner->parentWidget();
    return owner;
}

QString ListsMenu::caption()
{
    return QString::fromUtf16(kListsCaption);
}

void ListsMenu::clearLists()
{
    // The submenus are children of this menu, not its actions: they go
    // with the lists they were made for, which they point into.
    const QList<QMenu *> submenus = findChildren<QMenu *>(Qt::FindDirectChildrenOnly);
    clear();
    qDeleteAll(submenus);
    m_shown.reset();
}

void ListsMenu::fill()
{
    // Read off the window's thread the first time; the menu fills in as it
    // stands open.
    if (!m_lists.isRead()) {
        clearLists();
        addAction(QStringLiteral("正在读取列表…"))->setEnabled(false);
        m_lists.whenRead(this, [this] {
            if (isVisible())
                fill();
        });
        return;
    }
    std::shared_ptr<const Lists> lists = m_lists.lists();
    if (lists == m_shown && !actions().isEmpty())
        return;
    clearLists();
    m_shown = std::move(lists);
    if (m_shown->empty()) {
        // The hint does what it says, so that the keys and a reader reach it.
        addAction(QStringLiteral("还没有列表：用“导入播放列表…”或把播放列表拖到窗口上"), this,
                  [this] { ImportDialog::open(m_lists, boxOwner()); })
            ->setObjectName(QStringLiteral("importFirstList"));
        return;
    }
    for (const std::shared_ptr<const UserList> &list : *m_shown) {
        catalog::CatalogMenu *menu = newSubmenu(m_lists.directory(), this, list->root);
        menu->fillWhenFirstShown([this, menu, list = list.get()] { fillList(menu, *list); });
    }
}

void ListsMenu::fillList(QMenu *menu, const UserList &list)
{
    // Its groups first, then the entries of no group.
    const std::vector<catalog::Entry> &children = list.root.children;
    const auto ungrouped = std::find_if(children.begin(), children.end(),
                                        [](const catalog::Entry &child) { return !isGroup(child); });
    catalog::Directory &directory = m_lists.directory();
    const auto addGroups = [&directory](QMenu *into, std::span<const catalog::Entry> groups) {
        for (const catalog::Entry &child : groups) {
            catalog::CatalogMenu *group = newSubmenu(directory, into, child);
            group->fillWhenFirstShown([&directory, group, &entries = child.children] { addEntries(directory, group, entries); });
        }
    };
    const std::span<const catalog::Entry> groups(children.data(), size_t(ungrouped - children.begin()));
    if (groups.size() > kEntriesPerMenu)
        addParts(directory, menu, groups, addGroups);
    else
        addGroups(menu, groups);
    addEntries(m_lists.directory(), menu, std::span<const catalog::Entry>(children).subspan(size_t(ungrouped - children.begin())));
    menu->addSeparator();
    const QString name = list.name;
    QAction *refresh = menu->addAction(QStringLiteral("更新此列表"), this, [this, name] {
        m_lists.refresh(name, [this, menu = QPointer<ListsMenu>(this)](const std::vector<Report> &reports) {
            if (menu)
                tellRefreshed(m_lists, reports, boxOwner());
        });
    });
    refresh->setObjectName(QStringLiteral("refreshList"));
    menu->addAction(QStringLiteral("导出此列表…"), this, [this, name] { askToExport(name); })
        ->setObjectName(QStringLiteral("exportList"));
    QAction *remove = menu->addAction(QStringLiteral("删除此列表…"), this, [this, name] { askToRemove(name); });
    remove->setObjectName(QStringLiteral("removeList"));
}

void ListsMenu::askToExport(const QString &name)
{
    const QString path = QFileDialog::getSaveFileName(boxOwner(), QStringLiteral("导出列表“%1”").arg(name),
                                                      QDir::home().filePath(name + QStringLiteral(".m3u")),
                                                      QStringLiteral("M3U 播放列表 (*.m3u);;XSPF 播放列表 (*.xspf)"));
    if (path.isEmpty())
        return;
    m_lists.exportTo(name, QFile::encodeName(path), [menu = QPointer<ListsMenu>(this), name](const std::optional<ListProblem> &problem) {
        if (problem && menu)
            widgets::openMessageBox(QStringLiteral("无法导出列表“%1”：%2").arg(name, problemText(*problem)), QString(),
                                    menu->boxOwner(), {});
    });
}

void ListsMenu::askToRemove(const QString &name)
{
    if (!widgets::askYesNo(QStringLiteral("删除列表“%1”？它的条目也会从收藏和最近打开中删除。").arg(name), boxOwner()))
        return;
    if (const std::optional<ListProblem> error = m_lists.remove(name))
        widgets::openMessageBox(QStringLiteral("无法删除列表“%1”：%2").arg(name, problemText(*error)), QString(), boxOwner(), {});
}

void tellRefreshed(UserLists &lists, const std::vector<Report> &reports, QWidget *owner)
{
    QStringList told;
    for (const Report &report : reports) {
        if (report.ok() || report.error->kind != ListProblem::Kind::Shrank) {
            told << reportText(report, true);
            continue;
        }
        // Far shorter than it was: more often a server's fault than the
        // list's; the user decides.
        const QString question = QStringLiteral("列表“%1”这次只读到 %2 个条目，原来有 %3 个，可能是服务器出了问题。仍要用新的内容吗？")
                                     .arg(report.name)
                                     .arg(report.error->number)
                                     .arg(report.error->total);
        if (!widgets::askYesNo(question, owner)) {
            told << reportText(report, true);
            continue;
        }
        lists.refresh(report.name, [owner = QPointer<QWidget>(owner)](const std::vector<Report> &forced) {
            for (const Report &one : forced)
                widgets::openMessageBox(reportText(one, true), QString(), owner, {});
        }, true);
    }
    if (!told.isEmpty())
        widgets::openMessageBox(told.join(QStringLiteral("\n\n")), QString(), owner, {});
}

QString reportText(const Report &report, bool refreshed)
{
    if (!report.ok()) {
        const QString why = problemText(*report.error, report.skipped);
        return refreshed ? QStringLiteral("列表“%1”没有更新，仍用原来的内容：%2").arg(report.name, why)
                         : QStringLiteral("无法导入播放列表：%1").arg(why);
    }
    QString text = refreshed ? QStringLiteral("列表“%1”已更新：%2 个条目。").arg(report.name).arg(report.entries)
                             : QStringLiteral("已导入列表“%1”：%2 个条目。").arg(report.name).arg(report.entries);
    if (!report.skipped.empty()) {
        text += QStringLiteral("\n跳过了 %1 处：").arg(report.skipped.size());
        for (size_t i = 0; i < report.skipped.size() && i < kSkippedShown; ++i)
            text += QLatin1Char('\n') + problemText(report.skipped[i]);
        if (report.skipped.size() > kSkippedShown)
            text += QStringLiteral("\n……");
    }
    return text;
}

}  // namespace userlists

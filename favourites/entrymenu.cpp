/*
 * Shows the pop-up menu of one catalog entry and carries out what is chosen: opening it, opening
 * it with a particular program, copying its address or changing the favourites. The submenu of
 * programs starts with a placeholder, which fillOpenWith() replaces once the search hands over its
 * result. The check box in that submenu decides, when a program is picked, whether it is also kept
 * for that kind of target. The handlers that open something set a shared flag, which
 * execEntryMenu() returns after the menu has closed.
 */
#include "favourites/entrymenu.h"

#include "accessibility/accessibility.h"
#include "accessibility/menus.h"
#include "catalog/directory.h"
#include "catalog/entryaction.h"
#include "favourites/habits.h"
#include "platform/shellopen.h"
#include "settings/usersettings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace favourites {
namespace {

QIcon applicationIcon(const QString &iconName)
{
    // A name such as "/usr/share/pixmaps/player.png" is loaded as a file; "player" is looked up in
    // the icon theme.
    if (iconName.startsWith(QLatin1Char('/')))
        return QIcon(iconName);
    return QIcon::fromTheme(iconName);
}

// A check box in a menu that toggles without closing the menu, by the
// pointer or by Return, Enter and Space.
class StaysOpenWhenToggled : public QObject {
public:
    // The menu is the parent, so the filter lives as long as the menu it watches.
    StaysOpenWhenToggled(QMenu *menu, QAction *toggle) : QObject(menu), m_menu(menu), m_toggle(toggle)
    {
        menu->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // Returning true keeps the release from QMenu, which would otherwise trigger the
            // action and close the menu.
            if (m_menu->actionAt(mouse->position().toPoint()) == m_toggle) {
                m_toggle->toggle();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress && m_menu->activeAction() == m_toggle) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                m_toggle->toggle();
                return true;
            }
        }
        return false;
    }

private:
    QMenu *m_menu;
    QAction *m_toggle;
};

void fillOpenWith(catalog::Directory &directory, QMenu *openWith, const catalog::Entry &entry,
                  const std::vector<platform::Application> &found, bool *opened)
{
    // Removes the placeholder, and deletes it too, since the menu owns it.
    openWith->clear();
    const QString kind = catalog::targetKind(directory.chosenSource(entry));
    const QString kept = settings::preferredApplication(kind);
    if (found.empty()) {
        openWith->addAction(QStringLiteral("没有找到程序"))->setEnabled(false);
        return;
    }
    for (const platform::Application &application : found) {
        const QString caption = application.isDefault ? application.name + QStringLiteral("（默认）") : application.name;
        QAction *choice = openWith->addAction(applicationIcon(application.iconName), caption);
        choice->setObjectName(application.id);
        // Only the kept program gets a tick; the others are not checkable at all.
        if (application.id == kept) {
            choice->setCheckable(true);
            choice->setChecked(true);
        }
        QObject::connect(choice, &QAction::triggered, openWith, [&directory, &entry, id = application.id, kind, opened, openWith] {
            // The check box is looked up at the time of the click because it is created after this
            // loop, and not at all when the kind is empty; hence the test for null.
            const QAction *keepAction = openWith->findChild<QAction *>(QStringLiteral("keepChoice"));
            if (keepAction && keepAction->isChecked())
                settings::setPreferredApplication(kind, id);
            directory.openWith(entry, id);
            *opened = true;
        });
    }
    // A preference is stored under its kind, so without one there is nothing to offer.
    if (kind.isEmpty())
        return;
    openWith->addSeparator();
    QAction *keep = openWith->addAction(QStringLiteral("以后都用它打开 %1").arg(kind));
    keep->setObjectName(QStringLiteral("keepChoice"));
    keep->setCheckable(true);
    // Starts ticked when a program is already kept, so picking another one replaces it.
    keep->setChecked(!kept.isEmpty());
    // Turned off, the desktop's default opens this kind again; turned on,
    // it keeps the program chosen next.
    QObject::connect(keep, &QAction::toggled, openWith, [kind](bool on) {
        if (!on)
            settings::setPreferredApplication(kind, QString());
    });
    new StaysOpenWhenToggled(openWith, keep);
}

}  // namespace

bool execEntryMenu(catalog::Directory &directory, Habits &habits, const catalog::Entry &entry, QPoint globalPosition,
                   QWidget *parent, bool fromKeyboard)
{
    if (!catalog::Directory::isChoosable(entry))
        return false;
    // A channel's programs and address are those of the source it opens.
    const catalog::Entry &source = directory.chosenSource(entry);
    // Declared before the menu so that it outlives the menu and the handlers that write to it.
    bool opened = false;
    QMenu menu(parent);
    accessibility::describeMenu(&menu);
    menu.setObjectName(QStringLiteral("entryMenu"));
    menu.setAccessibleName(entry.caption);

    QAction *open = menu.addAction(QStringLiteral("打开"), &menu, [&directory, &entry, &opened] {
        directory.open(entry);
        opened = true;
    });
    open->setObjectName(QStringLiteral("open"));
    menu.setDefaultAction(open);

    auto *openWith = new QMenu(QStringLiteral("打开方式"), &menu);
    accessibility::describeMenu(openWith);
    menu.addMenu(openWith);
    openWith->setObjectName(QStringLiteral("openWith"));
    openWith->setAccessibleName(QStringLiteral("打开方式"));
    openWith->addAction(QStringLiteral("正在查找程序…"))->setEnabled(false);
    // Holds references to `opened` and the submenu, both of which end with this call.
    const auto answer = [&directory, openWith, &entry, &opened](std::vector<platform::Application> found) {
        fillOpenWith(directory, openWith, entry, found, &opened);
    };
    // A non-empty path means the source is handed over as a file, so programs are sought for that
    // file; otherwise they are sought for the stream address.
    if (const QByteArray file = catalog::handedOverFile(source); !file.isEmpty())
        platform::listApplicationsForFile(file, openWith, answer);
    else
        platform::listApplicationsForStream(source.target, openWith, answer);

    // Copying leaves `opened` false, as does changing a favourite.
    menu.addAction(QStringLiteral("复制地址"), &menu, [&source, globalPosition, parent] {
        QGuiApplication::clipboard()->setText(catalog::handedOverTarget(source));
        accessibility::confirm(parent, QStringLiteral("已复制"), globalPosition);
    })->setObjectName(QStringLiteral("copyAddress"));

    // A channel's source is kept as its channel.
    const QString keptName = directory.keptNameOf(entry.name);
    // Read once, so the caption and the handler agree: an entry shown as a favourite is removed,
    // any other is added.
    const bool favourite = habits.isFavourite(keptName);
    menu.addAction(favourite ? QStringLiteral("从收藏中删除") : QStringLiteral("加入收藏"), &menu,
                   [&habits, keptName, favourite] { habits.setFavourite(keptName, !favourite); })
        ->setObjectName(QStringLiteral("favourite"));

    if (fromKeyboard)
        accessibility::startAtFirstEntry(&menu);
    // Blocks until the menu closes but keeps handling events, so a search result can still fill
    // the submenu while it is open.
    menu.exec(globalPosition);
    return opened;
}

}  // namespace favourites

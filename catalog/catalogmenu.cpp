#include "catalog/catalogmenu.h"

#include "accessibility/menus.h"
#include "catalog/directory.h"

#include <QActionEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionMenuItem>

namespace catalog {
namespace {

// The mark an action shows now, kept on the action itself.
constexpr char kShownMark[] = "kesmiraLinkMark";

LinkMark shownMark(const QAction *action)
{
    // An action never marked lacks the property; the invalid QVariant reads as 0, which is
    // LinkMark::None.
    return LinkMark(action->property(kShownMark).toInt());
}

}  // namespace

void closeMenuChain(QWidget *menu)
{
    for (QWidget *widget = menu; auto *open = qobject_cast<QMenu *>(widget); widget = widget->parentWidget())
        open->hide();
}

QString displayedCaption(const QString &caption)
{
    return QString(caption).replace(QLatin1Char('&'), QLatin1String("&&"));
}

void greyAsMarked(QStyleOptionMenuItem *option)
{
    // Made once for the menus' palette, not for every entry drawn.
    static QPalette greyed;
    static qint64 greyedFrom = -1;
    // A palette's cache key changes when its colours do, so a new theme rebuilds the greyed copy.
    if (option->palette.cacheKey() != greyedFrom) {
        greyedFrom = option->palette.cacheKey();
        greyed = option->palette;
        // The highlighted entry keeps its own colours, and reads as any other.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
                greyed.setColor(group, role, greyed.color(QPalette::Disabled, role));
        }
    }
    option->palette = greyed;
}

CatalogMenu::CatalogMenu(Directory &directory, const QString &title, QWidget *parent)
    : QMenu(title, parent), m_directory(directory)
{
    accessibility::describeMenu(this);
    connect(this, &QMenu::aboutToShow, this, &CatalogMenu::aboutToShowEntries);
    // Marks that come while the menu is open (a check kept by the catalog
    // tool a moment ago) show at once; a closed menu looks at them as it
    // opens, and costs nothing meanwhile.
    connect(this, &QMenu::aboutToHide, this, [this] { disconnect(m_followingMarks); });
}

void CatalogMenu::fillWhenFirstShown(std::function<void()> fill)
{
    m_fill = std::move(fill);
}

void CatalogMenu::aboutToShowEntries()
{
    if (std::function<void()> fill = std::exchange(m_fill, nullptr))
        fill();
    showLinkMarks();
    disconnect(m_followingMarks);
    m_followingMarks = connect(&m_directory, &Directory::linkMarksChanged, this, &CatalogMenu::showLinkMarks);
}

void CatalogMenu::actionEvent(QActionEvent *event)
{
    // Zero makes the next opening after a link check look at the entries again. Changing a caption
    // sends ActionChanged, not ActionAdded, so showLinkMarks() does not undo its own record.
    if (event->type() == QEvent::ActionAdded)
        m_marksShown = 0;
    QMenu::actionEvent(event);
}

bool CatalogMenu::actsAsUsual(const QMouseEvent *event) const
{
    return event->button() == Qt::LeftButton || !rect().contains(event->position().toPoint());
}

// Entries are chosen with the left button and the keyboard only: any other
// button over the menu does nothing, and outside it still closes it.
void CatalogMenu::mousePressEvent(QMouseEvent *event)
{
    if (actsAsUsual(event))
        QMenu::mousePressEvent(event);
}

const Entry *CatalogMenu::channelOf(const QAction *action) const
{
    if (!action || !action->menu() || action->objectName().isEmpty())
        return nullptr;
    const Entry *entry = m_directory.find(action->objectName());
    return entry && entry->action == ActionKind::Sources ? entry : nullptr;
}

bool CatalogMenu::openChannel(const QAction *action)
{
    const Entry *channel = channelOf(action);
    if (!channel)
        return false;
    closeMenuChain(this);
    m_directory.open(*channel);
    return true;
}

void CatalogMenu::mouseReleaseEvent(QMouseEvent *event)
{
    // A channel is chosen as an entry is; its sources are its submenu.
    if (event->button() == Qt::LeftButton && openChannel(actionAt(event->position().toPoint())))
        return;
    if (actsAsUsual(event))
        QMenu::mouseReleaseEvent(event);
    else if (event->button() == Qt::RightButton)
        showEntryMenu(actionAt(event->position().toPoint()), event->globalPosition().toPoint(), false);
}

void CatalogMenu::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (actsAsUsual(event))
        QMenu::mouseDoubleClickEvent(event);
}

void CatalogMenu::keyPressEvent(QKeyEvent *event)
{
    const bool choose = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (choose && openChannel(activeAction()))
        return;
    const bool menuKey = event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (!menuKey || !activeAction()) {
        QMenu::keyPressEvent(event);
        return;
    }
    showEntryMenu(activeAction(), mapToGlobal(actionGeometry(activeAction()).center()), true);
}

void CatalogMenu::showEntryMenu(QAction *action, QPoint globalPosition, bool fromKeyboard)
{
    if (!action || (action->menu() && !channelOf(action)))
        return;
    if (const Entry *entry = m_directory.find(action->objectName()))
        m_directory.requestEntryMenu(*entry, globalPosition, this, fromKeyboard);
}

void CatalogMenu::showLinkMarks()
{
    if (m_marksShown == m_directory.linkMarksGeneration())
        return;
    m_marksShown = m_directory.linkMarksGeneration();
    const QList<QAction *> entries = actions();
    for (QAction *action : entries) {
        const QString name = action->objectName();
        if (name.isEmpty())
            continue;
        const LinkMark mark = m_directory.linkMarkOf(name);
        const LinkMark shown = shownMark(action);
        if (mark == shown)
            continue;
        QString text = action->text();
        text.chop(linkMarkSuffix(shown).size());
        action->setText(text + linkMarkSuffix(mark));
        action->setProperty(kShownMark, int(mark));
    }
}

void CatalogMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    // QMenu's own fill sets the palette, so the greying must follow it.
    if (shownMark(action) != LinkMark::None)
        greyAsMarked(option);
}

}  // namespace catalog

#include "search/searchpopup.h"

#include "accessibility/accessibility.h"
#include "catalog/catalogmenu.h"
#include "catalog/entryaction.h"
#include "catalog/linkmarks.h"
#include "favourites/entrymenu.h"
#include "favourites/habits.h"
#include "platform/background.h"
#include "search/resultlist.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace search {
namespace {

// As wide as the main window's content: the category bar and the picture below
// it run from x 16 to x 498 of the 514-pixel window.
constexpr int popupWidth = 482;
// Rows shown at once; the rest of the results scroll.
constexpr int visibleRows = 15;

// Shared by painting, measuring and the pop-up's own panel, so all three get the same font and
// settings. The zeroed icon and shortcut widths keep no columns free for them.
QStyleOptionMenuItem menuItemOption(const QWidget *widget, const QString &text)
{
    QStyleOptionMenuItem option;
    option.initFrom(widget);
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    option.maxIconWidth = 0;
    option.reservedShortcutWidth = 0;
    option.font = widget->font();
    option.fontMetrics = QFontMetrics(option.font);
    // '&' is no access-key marker in a caption.
    option.text = QString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
    return option;
}

// How long typing pauses before the number of results is told: a reader
// hears it once, not at every key.
constexpr int kCountPauseMs = 600;

// Draws each result as the style draws a menu entry, a section's heading
// in bold as a menu's section title.
class MenuRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QWidget *view = option.widget;
        const int room = option.rect.width() - 2 * view->style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, view) - 24;
        const QString path = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideMiddle, room);
        QStyleOptionMenuItem item = menuItemOption(view, path);
        item.rect = option.rect;
        item.menuRect = view->rect();
        const bool heading = index.data(ResultList::HeadingRole).toBool();
        // A row that only says nothing was found is drawn as a disabled entry.
        item.state = (heading || (index.flags() & Qt::ItemIsEnabled)) ? QStyle::State_Enabled : QStyle::State_None;
        if (heading)
            item.font.setBold(true);
        else if (option.state & QStyle::State_Selected)
            item.state |= QStyle::State_Selected;
        if (index.data(ResultList::MarkedRole).toBool())
            catalog::greyAsMarked(&item);
        view->style()->drawControl(QStyle::CE_MenuItem, &item, painter, view);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QWidget *view = option.widget;
        const QStyleOptionMenuItem item = menuItemOption(view, index.data().toString());
        const QSize text(item.fontMetrics.horizontalAdvance(item.text), item.fontMetrics.height());
        return view->style()->sizeFromContents(QStyle::CT_MenuItem, &item, text, view);
    }
};

// The series an episode's path names, "精武门" of "连续剧 › 精武门(20集) › 第6集":
// its submenu's caption without the number of episodes.
QString seriesOf(const QString &path)
{
    const QStringList steps = path.split(QStringLiteral(" › "));
    if (steps.size() < 2)
        return {};
    static const QRegularExpression episodes(QStringLiteral("[(（]\\d+集[)）]$"));
    return QString(steps[steps.size() - 2]).remove(episodes);
}

}  // namespace

SearchPopup::SearchPopup(userlists::UserLists &lists, favourites::Habits &habits, QWidget *parent)
    : QWidget(parent, Qt::Popup),
      m_directory(lists.directory()),
      m_lists(lists),
      m_habits(habits),
      m_field(new QLineEdit(this)),
      m_list(new ResultList(this)),
      m_countTeller(new QTimer(this))
{
    // The menus' font and colours.
    setPalette(QApplication::palette("QMenu"));
    setFont(QApplication::font("QMenu"));
    setFixedWidth(popupWidth);

    auto *layout = new QVBoxLayout(this);
    const int frame = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    const int hMargin = style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, this);
    const int vMargin = style()->pixelMetric(QStyle::PM_MenuVMargin, nullptr, this);
    layout->setContentsMargins(frame + hMargin + 2, frame + vMargin + 2, frame + hMargin + 2, frame + vMargin + 2);
    layout->setSpacing(2);
    layout->addWidget(m_field);
    layout->addWidget(m_list);

    setWindowTitle(QStringLiteral("查找"));
    accessibility::describe(this, {.role = QAccessible::Window});
    m_field->setAccessibleName(QStringLiteral("查找"));
    m_field->setPlaceholderText(QStringLiteral("输入片名或拼音"));
    m_list->setAccessibleName(QStringLiteral("查找结果"));
    connect(m_list, &ResultList::chosenByReader, this, &SearchPopup::choose);

    m_list->setItemDelegate(new MenuRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A result lights up under the pointer as it moves, as a menu entry
    // does (the viewport's filter).
    m_list->setMouseTracking(true);
    m_list->viewport()->installEventFilter(this);
    // Emitted for the left button only.
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { choose(index.row()); });
    // The right button on a row: the entry's own menu.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        const QModelIndex index = m_list->indexAt(at);
        if (index.isValid())
            showEntryMenu(index.row(), m_list->viewport()->mapToGlobal(at), false);
    });

    // Typed and input-method text alike.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_showingAll = false;
        showResults(text);
    });
    m_countTeller->setSingleShot(true);
    m_countTeller->setInterval(kCountPauseMs);
    connect(m_countTeller, &QTimer::timeout, this, [this] { m_field->setAccessibleDescription(m_countToTell); });
    m_field->installEventFilter(this);
    // Marks of a check kept meanwhile show in the open pop-up.
    connect(&m_directory, &catalog::Directory::linkMarksChanged, this, [this] {
        for (int row = 0; isVisible() && row < int(m_rows.size()); ++row)
            markRow(row);
    });
    // Lists imported, refreshed or removed meanwhile are found.
    connect(&m_directory, &catalog::Directory::listsChanged, this, [this] {
        if (m_lists.isRead() && m_index.targetCount() > 0)
            indexCurrentLists();
    });
    // A favourite added or moved from a menu shows in the open pop-up.
    connect(&m_habits, &favourites::Habits::changed, this, [this] {
        if (isVisible() && m_field->text().trimmed().isEmpty())
            showHabits();
    });
}

void SearchPopup::open(QPoint globalPosition, const QString &typed)
{
    // Typing faster than the pop-up appears adds to the query.
    if (isVisible()) {
        m_field->insert(typed);
        m_showingAll = false;
        showResults(m_field->text());
        return;
    }
    indexCurrentLists();
    m_showingAll = false;
    m_pointerAt = QCursor::pos();
    m_field->setText(typed);
    // A new look starts at the top, whatever was current the last time.
    m_list->setCurrentRow(-1);
    showResults(typed);
    QRect placed(globalPosition, size());
    // Stays whole on the screen, still aligned with the left edge.
    if (const QScreen *screen = QGuiApplication::screenAt(globalPosition)) {
        const QRect available = screen->availableGeometry();
        if (placed.bottom() > available.bottom())
            placed.moveBottom(available.bottom());
    }
    move(placed.topLeft());
    show();
    m_field->setFocus(Qt::PopupFocusReason);
}

void SearchPopup::indexCurrentLists()
{
    // The catalog at once; the lists once read, and indexed, off the
    // window's thread; until then the catalog's titles are found.
    if (m_index.targetCount() == 0)
        m_index = SearchIndex(m_directory.catalog());
    if (!m_lists.isRead()) {
        m_lists.whenRead(this, [this] { indexCurrentLists(); });
        return;
    }
    std::shared_ptr<const userlists::Lists> lists = m_lists.lists();
    if (lists == m_indexedLists || lists == m_indexing)
        return;
    m_indexing = lists;
    struct Indexed {
        std::shared_ptr<const userlists::Lists> lists;
        SearchIndex index;
    };
    platform::inBackground<std::shared_ptr<Indexed>>(
        this,
        [lists, &catalog = m_directory.catalog()] {
            return std::make_shared<Indexed>(Indexed{lists, SearchIndex(catalog, userlists::reachableEntriesOf(*lists))});
        },
        [this](std::shared_ptr<Indexed> indexed) {
            if (indexed->lists != m_indexing)
                return;  // the lists changed again meanwhile: that index comes
            m_indexing.reset();
            // What the rows point to goes with the index it came from.
            m_results.clear();
            m_index = std::move(indexed->index);
            m_indexedLists = std::move(indexed->lists);
            if (isVisible())
                showResults(m_field->text());
            else
                clearRows();
        });
}

void SearchPopup::clearRows()
{
    m_list->clear();
    m_rows.clear();
}

int SearchPopup::currentRow() const
{
    return m_list->currentRow();
}

void SearchPopup::addRow(Row row, const QString &text)
{
    auto *item = new QListWidgetItem(text, m_list);
    if (row.kind == Row::Kind::Heading || row.kind == Row::Kind::Message)
        item->setFlags(Qt::NoItemFlags);
    item->setData(ResultList::HeadingRole, row.kind == Row::Kind::Heading);
    item->setData(ResultList::UnmarkedTextRole, text);
    m_rows.push_back(row);
    markRow(int(m_rows.size()) - 1);
}

void SearchPopup::markRow(int row)
{
    // An entry the last link check found dead or unconfirmed: marked and
    // greyed as in the menus, still to be chosen.
    QListWidgetItem *item = m_list->item(row);
    const catalog::Entry *entry = m_rows[size_t(row)].entry;
    const catalog::LinkMark mark = entry ? m_directory.linkMarkOf(entry->name) : catalog::LinkMark::None;
    item->setText(item->data(ResultList::UnmarkedTextRole).toString() + catalog::linkMarkSuffix(mark));
    item->setData(ResultList::MarkedRole, mark != catalog::LinkMark::None);
}

const SearchPopup::Row *SearchPopup::rowAt(int row) const
{
    // Row -1, the list's way of saying that no row is current, gives null. The pointer is good
    // until m_rows next changes.
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

QString SearchPopup::pathOf(const catalog::Entry *entry) const
{
    // An entry without an action has no target in the index; its bare caption then stands in for
    // the path.
    const Target *target = m_index.targetOf(entry);
    return target ? target->path : entry->caption;
}

void SearchPopup::showResults(const QString &query)
{
    if (query.trimmed().isEmpty()) {
        showHabits();
        return;
    }
    qsizetype matched = 0;
    m_results = m_index.find(query, m_showingAll ? allResults : firstResults, &matched);
    m_list->clear();
    m_rows.clear();
    for (const Target *target : m_results)
        addRow({Row::Kind::Result, target->entry}, target->path);
    const qsizetype shown = qsizetype(m_results.size());
    if (matched > shown && !m_showingAll) {
        addRow({Row::Kind::More}, matched <= allResults
                                      ? QStringLiteral("显示全部 %1 项").arg(matched)
                                      : QStringLiteral("显示前 %1 项（共 %2 项）").arg(allResults).arg(matched));
    } else if (matched > shown) {
        addRow({Row::Kind::Message}, QStringLiteral("另有 %1 项未列出：输入更多字词可以缩小范围").arg(matched - shown));
    }
    if (shown == 0) {
        addRow({Row::Kind::Message}, QStringLiteral("没有找到"));
        tellCount(QStringLiteral("没有找到"));
    } else {
        m_list->setCurrentRow(0);
        tellCount(matched > shown ? QStringLiteral("找到 %1 项，列出 %2 项").arg(matched).arg(shown)
                                  : QStringLiteral("找到 %1 项").arg(matched));
    }
    fitHeight();
}

void SearchPopup::tellCount(const QString &text)
{
    // A reader speaks the field's description when it changes.
    m_countToTell = text;
    if (text.isEmpty()) {
        m_countTeller->stop();
        m_field->setAccessibleDescription(QString());
    } else {
        m_countTeller->start();
    }
}

void SearchPopup::describeSection(int headingRow)
{
    const QString heading = m_list->item(headingRow)->text();
    std::vector<QListWidgetItem *> members;
    for (int row = headingRow + 1; row < m_list->count() && m_rows[size_t(row)].kind != Row::Kind::Heading; ++row) {
        if (m_list->item(row)->flags() & Qt::ItemIsEnabled)
            members.push_back(m_list->item(row));
    }
    const qsizetype count = qsizetype(members.size());
    m_list->item(headingRow)->setData(ResultList::PlaceRole, QStringLiteral("%1 项").arg(count));
    for (qsizetype i = 0; i < count; ++i)
        members[size_t(i)]->setData(ResultList::PlaceRole,
                                    QStringLiteral("%1，第 %2 项，共 %3 项").arg(heading).arg(i + 1).arg(count));
}

const catalog::Entry *SearchPopup::findKept(const QString &name) const
{
    // An entry of a list shows once the lists have been read.
    if (userlists::isListEntryName(name) && !m_lists.isRead())
        return nullptr;
    return m_directory.find(name);
}

void SearchPopup::showHabits()
{
    favourites::Habits &habits = m_habits;
    const Row *shown = rowAt(m_list->currentRow());
    const catalog::Entry *current = shown ? shown->entry : nullptr;
    const Row::Kind currentKind = shown ? shown->kind : Row::Kind::Message;
    m_results.clear();
    m_list->clear();
    m_rows.clear();
    std::vector<int> headings;
    if (!habits.favourites().isEmpty()) {
        headings.push_back(m_list->count());
        addRow({Row::Kind::Heading}, QStringLiteral("收藏"));
        for (const QString &name : habits.favourites()) {
            if (const catalog::Entry *entry = findKept(name))
                addRow({Row::Kind::Favourite, entry}, pathOf(entry));
        }
    }
    if (!habits.recent().empty()) {
        headings.push_back(m_list->count());
        addRow({Row::Kind::Heading}, QStringLiteral("最近打开"));
        const QDateTime now = QDateTime::currentDateTime();
        for (const favourites::RecentOpen &open : habits.recent()) {
            const catalog::Entry *entry = findKept(open.name);
            if (!entry)
                continue;
            addRow({Row::Kind::Recent, entry},
                   pathOf(entry) + QStringLiteral("　") + favourites::describeWhen(open.when, now));
            if (const catalog::Entry *next = m_directory.catalog().nextEpisode(*entry))
                addRow({Row::Kind::NextEpisode, next},
                       QStringLiteral("　　下一集：%1 %2").arg(seriesOf(pathOf(next)), next->caption));
        }
        addRow({Row::Kind::ClearRecent}, QStringLiteral("清除最近打开"));
    }
    for (int heading : headings)
        describeSection(heading);
    if (m_rows.empty())
        addRow({Row::Kind::Message}, QStringLiteral("输入片名或拼音查找；收藏的和最近打开的节目会列在这里"));
    // The same row stays current as the lists change under it.
    int row = -1;
    for (size_t i = 0; i < m_rows.size() && current; ++i) {
        if (m_rows[i].entry == current && m_rows[i].kind == currentKind)
            row = int(i);
    }
    for (size_t i = 0; i < m_rows.size() && row < 0; ++i) {
        if (m_list->item(int(i))->flags() & Qt::ItemIsEnabled)
            row = int(i);
    }
    m_list->setCurrentRow(row);
    tellCount(QString());
    fitHeight();
}

void SearchPopup::fitHeight()
{
    // 30 results in rows 20 pixels high give a list of 15 times 20, 300 pixels.
    const int rows = std::min(m_list->count(), visibleRows);
    m_list->setVisible(rows > 0);
    m_list->setFixedHeight(rows > 0 ? rows * m_list->sizeHintForRow(0) : 0);
    // Lays out anew first, so that sizeHint() counts the list's new height.
    layout()->activate();
    resize(popupWidth, layout()->sizeHint().height());
}

void SearchPopup::moveCurrent(int step)
{
    const int count = m_list->count();
    // Wraps around at either end, as menus do, passing over headings.
    int row = m_list->currentRow();
    for (int tried = 0; tried < count; ++tried) {
        // In C++ % keeps the sign, so count is added before the second %: in a list of 5, up from
        // row 0 is (-1 + 5) % 5 = 4. The loop makes at most count tries, so a list with no enabled
        // row keeps its current row.
        row = ((row + step) % count + count) % count;
        if (m_list->item(row)->flags() & Qt::ItemIsEnabled) {
            m_list->setCurrentRow(row);
            return;
        }
    }
}

void SearchPopup::moveFavourite(int step)
{
    const Row *row = rowAt(m_list->currentRow());
    if (!row || row->kind != Row::Kind::Favourite)
        return;
    // The list is shown again with the moved favourite still current.
    m_habits.moveFavourite(row->entry->name, step);
}

void SearchPopup::choose(int row)
{
    if (!rowAt(row))
        return;
    const Row chosen = *rowAt(row);
    switch (chosen.kind) {
    case Row::Kind::ClearRecent:
        m_habits.clearRecent();
        return;
    case Row::Kind::More:
        // The keys go on from the first row that was left out.
        m_showingAll = true;
        showResults(m_field->text());
        m_list->setCurrentRow(std::min(row, m_list->count() - 1));
        return;
    case Row::Kind::Heading:
    case Row::Kind::Message:
        return;
    default:
        close();
        m_directory.open(*chosen.entry);
    }
}

bool SearchPopup::showEntryMenuOfCurrentRow()
{
    const int row = m_list->currentRow();
    if (!rowAt(row) || !rowAt(row)->entry)
        return false;  // the field's own menu
    const QRect place = m_list->visualItemRect(m_list->item(row));
    showEntryMenu(row, m_list->viewport()->mapToGlobal(place.center()), true);
    return true;
}

void SearchPopup::showEntryMenu(int row, QPoint globalPosition, bool fromKeyboard)
{
    if (!rowAt(row) || !rowAt(row)->entry)
        return;
    m_list->setCurrentRow(row);
    if (favourites::execEntryMenu(m_directory, m_habits, *rowAt(row)->entry, globalPosition, this, fromKeyboard))
        close();
}

bool SearchPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseMove) {
        // Rows scrolled under a pointer that stays still are not pointed at.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->globalPosition().toPoint();
        if (at != m_pointerAt) {
            m_pointerAt = at;
            const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
            if (index.isValid() && (index.flags() & Qt::ItemIsEnabled))
                m_list->setCurrentRow(index.row());
        }
        return false;
    }
    // The Menu key reaches the field as a context menu request: on the
    // highlighted entry it is the entry's menu, not the field's.
    if (watched == m_field && event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard)
        return showEntryMenuOfCurrentRow();
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int step = key->key() == Qt::Key_Up ? -1 : 1;
        if (key->modifiers() & Qt::ControlModifier)
            moveFavourite(step);
        else
            moveCurrent(step);
        return true;
    }
    case Qt::Key_F10:
        return key->modifiers() == Qt::ShiftModifier && showEntryMenuOfCurrentRow();
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose(m_list->currentRow());
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return false;
    }
}

void SearchPopup::paintEvent(QPaintEvent *)
{
    // The background and frame of a menu.
    QPainter painter(this);
    const QStyleOptionMenuItem panel = menuItemOption(this, QString());
    style()->drawPrimitive(QStyle::PE_PanelMenu, &panel, &painter, this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.state = QStyle::State_None;
    // The same metric the constructor put into the layout margins, so the field and list stay
    // inside the frame.
    frame.lineWidth = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    frame.midLineWidth = 0;
    style()->drawPrimitive(QStyle::PE_FrameMenu, &frame, &painter, this);
}

}  // namespace search

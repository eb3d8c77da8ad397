#include "search/searchpopup.h"

#include "accessibility/accessibility.h"
#include "catalog/entryaction.h"
#include "search/resultlist.h"

#include <QApplication>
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

// Draws each result as the style draws a menu entry.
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
        // A row that only says nothing was found is drawn as a disabled entry.
        item.state = (index.flags() & Qt::ItemIsEnabled) ? QStyle::State_Enabled : QStyle::State_None;
        if (option.state & QStyle::State_Selected)
            item.state |= QStyle::State_Selected;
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

}  // namespace

SearchPopup::SearchPopup(QWidget *parent)
    : QWidget(parent, Qt::Popup),
      m_index(catalog::Catalog::builtIn()),
      m_field(new QLineEdit(this)),
      m_list(new ResultList(this))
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
    // A result lights up under the pointer, as a menu entry does.
    m_list->setMouseTracking(true);
    connect(m_list, &QAbstractItemView::entered, m_list, [this](const QModelIndex &index) {
        m_list->setCurrentRow(index.row());
    });
    // Emitted for the left button only.
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { choose(index.row()); });

    // Typed and input-method text alike.
    connect(m_field, &QLineEdit::textEdited, this, &SearchPopup::showResults);
    m_field->installEventFilter(this);
}

void SearchPopup::open(QPoint globalPosition, const QString &typed)
{
    // Typing faster than the pop-up appears adds to the query.
    if (isVisible()) {
        m_field->insert(typed);
        showResults(m_field->text());
        return;
    }
    m_field->setText(typed);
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

int SearchPopup::currentRow() const
{
    return m_list->currentRow();
}

void SearchPopup::showResults(const QString &query)
{
    m_results = m_index.find(query);
    m_list->clear();
    for (const Target *target : m_results)
        m_list->addItem(target->path);
    const bool nothingFound = m_results.empty() && !query.trimmed().isEmpty();
    if (nothingFound) {
        auto *message = new QListWidgetItem(QStringLiteral("没有找到"), m_list);
        message->setFlags(Qt::NoItemFlags);
    }
    if (!m_results.empty())
        m_list->setCurrentRow(0);
    // A reader speaks the field's description when it changes.
    m_field->setAccessibleDescription(nothingFound ? QStringLiteral("没有找到") : QString());
    fitHeight();
}

void SearchPopup::fitHeight()
{
    const int rows = std::min(m_list->count(), visibleRows);
    m_list->setVisible(rows > 0);
    m_list->setFixedHeight(rows > 0 ? rows * m_list->sizeHintForRow(0) : 0);
    layout()->activate();
    resize(popupWidth, layout()->sizeHint().height());
}

void SearchPopup::moveCurrent(int step)
{
    if (m_results.empty())
        return;
    const int count = int(m_results.size());
    // Wraps around at either end, as menus do.
    m_list->setCurrentRow(((m_list->currentRow() + step) % count + count) % count);
}

void SearchPopup::choose(int row)
{
    if (row < 0 || row >= int(m_results.size()))
        return;
    const catalog::Entry &entry = *m_results[size_t(row)]->entry;
    close();
    catalog::runEntryAction(entry);
}

bool SearchPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Up:
        moveCurrent(-1);
        return true;
    case Qt::Key_Down:
        moveCurrent(1);
        return true;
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
    frame.lineWidth = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    frame.midLineWidth = 0;
    style()->drawPrimitive(QStyle::PE_FrameMenu, &frame, &painter, this);
}

}  // namespace search

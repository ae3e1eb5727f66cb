/*
 * Shows one record as a two-column tree of headings and values, grouped under category rows. The
 * model owns the rows as a tree and also finds them by name through a hash, so a value set by name
 * becomes a dataChanged signal for its cell. The view answers that signal by scheduling a new
 * layout, and the delegate measures and paints cells by the kind it reads through the model's
 * roles. A row with a delegate of its own hands that work to it. Categories have to be added
 * before the rows meant to sit under them.
 */
#include "VerticalGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

namespace korv {

// --- VerticalGridModel ------------------------------------------------------

VerticalGridModel::VerticalGridModel(QObject *parent) : QAbstractItemModel(parent)
{
    m_root.Category = true;
}

VerticalGridModel::~VerticalGridModel() = default;

void VerticalGridModel::AddCategory(const QString &name, const QString &caption)
{
    // Rows are only appended, so first and last are both the old count: with two top-level rows
    // present, the new one is row 2. Qt needs this call before the tree changes.
    beginInsertRows(QModelIndex(), int(m_root.Children.size()), int(m_root.Children.size()));
    auto row = std::make_unique<Row>();
    row->Name = name;
    row->Caption = caption;
    // The flag must be set before endInsertRows, because the grid's rowsInserted handler reads
    // CategoryRole at once.
    row->Category = true;
    row->Parent = &m_root;
    // The raw pointer stays good while the vector grows, since only the unique_ptrs move and the
    // Row itself does not. A repeated name makes the hash point to the newer row; the older one
    // stays in the tree.
    m_byName.insert(name, row.get());
    m_root.Children.push_back(std::move(row));
    endInsertRows();
}

void VerticalGridModel::AddRow(const QString &name, const QString &caption, VerticalRowKind kind)
{
    Row *parent = &m_root;
    // Walks back from the end to reach the newest category: after A and B, a row lands under B.
    // With no category the parent stays the root.
    for (auto it = m_root.Children.rbegin(); it != m_root.Children.rend(); ++it) {
        if ((*it)->Category) {
            parent = it->get();
            break;
        }
    }
    // The root has no Parent for IndexOf to search, and Qt stands for it with an invalid index.
    const QModelIndex parentIndex = parent == &m_root ? QModelIndex() : IndexOf(parent, 0);
    beginInsertRows(parentIndex, int(parent->Children.size()), int(parent->Children.size()));
    auto row = std::make_unique<Row>();
    row->Name = name;
    row->Caption = caption;
    row->Kind = kind;
    row->Parent = parent;
    m_byName.insert(name, row.get());
    parent->Children.push_back(std::move(row));
    endInsertRows();
}

QModelIndex VerticalGridModel::RowIndex(const QString &name) const
{
    const Row *row = m_byName.value(name);
    return row ? IndexOf(row, 0) : QModelIndex();
}

// An unknown name reads as Text, so use HasRow to tell the two apart.
VerticalRowKind VerticalGridModel::Kind(const QString &name) const
{
    const Row *row = m_byName.value(name);
    return row ? row->Kind : VerticalRowKind::Text;
}

QString VerticalGridModel::Caption(const QString &name) const
{
    const Row *row = m_byName.value(name);
    return row ? row->Caption : QString();
}

void VerticalGridModel::SetValue(const QString &name, const QVariant &value)
{
    Row *row = m_byName.value(name);
    // Category rows never take a value; their heading spans both columns.
    if (!row || row->Category)
        return;
    row->Value = value;
    const QModelIndex cell = IndexOf(row, 1);
    emit dataChanged(cell, cell);
}

QVariant VerticalGridModel::Value(const QString &name) const
{
    const Row *row = m_byName.value(name);
    return row ? row->Value : QVariant();
}

QString VerticalGridModel::DisplayText(const QString &name) const
{
    const Row *row = m_byName.value(name);
    return row ? FormatValue(*row) : QString();
}

void VerticalGridModel::ClearValues()
{
    for (Row *row : std::as_const(m_byName))
        row->Value = QVariant();
    // An empty grid has no corner cells to name in the signal.
    if (!m_root.Children.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 1));
}

// Gives the text of column 1. Check boxes have none because the delegate draws their state, and
// amounts follow the default locale: 1234.5 reads "$1,234.50" in US English.
QString VerticalGridModel::FormatValue(const Row &row)
{
    if (row.Category || !row.Value.isValid())
        return QString();
    switch (row.Kind) {
    case VerticalRowKind::CheckBox:
        return QString();
    case VerticalRowKind::Currency:
        return QLocale().toCurrencyString(row.Value.toDouble());
    default:
        return row.Value.toString();
    }
}

VerticalGridModel::Row *VerticalGridModel::RowOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Row *>(index.internalPointer()) : nullptr;
}

// Finds the row's position by searching its parent's children, so the cost grows with the number
// of siblings. The row must have a Parent, which rules out the root. The Row pointer goes into the
// index, where RowOf reads it back.
QModelIndex VerticalGridModel::IndexOf(const Row *row, int column) const
{
    const Row *parent = row->Parent;
    for (size_t i = 0; i < parent->Children.size(); ++i) {
        if (parent->Children[i].get() == row)
            return createIndex(int(i), column, const_cast<Row *>(row));
    }
    return QModelIndex();
}

QModelIndex VerticalGridModel::index(int row, int column, const QModelIndex &parent) const
{
    const Row *owner = parent.isValid() ? RowOf(parent) : &m_root;
    if (!owner || row < 0 || column < 0 || column > 1 || row >= int(owner->Children.size()))
        return QModelIndex();
    return createIndex(row, column, owner->Children[size_t(row)].get());
}

QModelIndex VerticalGridModel::parent(const QModelIndex &child) const
{
    const Row *row = RowOf(child);
    // Top-level rows answer with an invalid index, so the root itself is never handed out.
    if (!row || row->Parent == &m_root)
        return QModelIndex();
    return IndexOf(row->Parent, 0);
}

int VerticalGridModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children; without this the value cells would seem to
    // have a subtree too.
    if (parent.column() > 0)
        return 0;
    const Row *owner = parent.isValid() ? RowOf(parent) : &m_root;
    return owner ? int(owner->Children.size()) : 0;
}

int VerticalGridModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant VerticalGridModel::data(const QModelIndex &index, int role) const
{
    const Row *row = RowOf(index);
    if (!row)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? row->Caption : FormatValue(*row);
    case Qt::EditRole:
        return index.column() == 0 ? QVariant(row->Caption) : row->Value;
    case Qt::CheckStateRole:
        // Only the value cells of check box rows answer this role, as any valid answer makes Qt's
        // item views show a check box. An unset value counts as unchecked.
        if (index.column() == 1 && !row->Category && row->Kind == VerticalRowKind::CheckBox)
            return row->Value.toBool() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::ToolTipRole:
        // The cell may cut a long memo short, so the tool tip carries the full text.
        return index.column() == 1 && row->Kind == VerticalRowKind::Memo ? FormatValue(*row) : QVariant();
    case KindRole:
        return int(row->Kind);
    case NameRole:
        return row->Name;
    case CategoryRole:
        return row->Category;
    default:
        return QVariant();
    }
}

Qt::ItemFlags VerticalGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// --- VerticalGridDelegate ---------------------------------------------------

namespace {

// Memo rows show at most this many lines; the rest is in the tool tip.
constexpr int MemoLines = 4;

// An invalid index has column -1 and fails here, so callers may pass the result of indexAt
// unchecked.
bool IsValueCell(const QModelIndex &index)
{
    return index.column() == 1 && !index.data(VerticalGridModel::CategoryRole).toBool();
}

VerticalRowKind KindOf(const QModelIndex &index)
{
    return VerticalRowKind(index.data(VerticalGridModel::KindRole).toInt());
}

} // namespace

VerticalGridDelegate::VerticalGridDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

// The delegate is held by a QPointer and not owned. Null takes the entry out, and a delegate
// destroyed elsewhere reads as null, so in both cases the row returns to the built-in drawing.
void VerticalGridDelegate::SetRowDelegate(const QString &rowName, QAbstractItemDelegate *delegate)
{
    if (delegate)
        m_rowDelegates.insert(rowName, delegate);
    else
        m_rowDelegates.remove(rowName);
}

QAbstractItemDelegate *VerticalGridDelegate::RowDelegate(const QString &rowName) const
{
    return m_rowDelegates.value(rowName);
}

// Headings and category rows get null even when a delegate is registered under their name.
QAbstractItemDelegate *VerticalGridDelegate::DelegateOf(const QModelIndex &index) const
{
    if (!IsValueCell(index))
        return nullptr;
    return m_rowDelegates.value(index.data(VerticalGridModel::NameRole).toString());
}

// Tries the row's own delegate first, then handles category, heading and value cells in turn. For
// values the style draws the background and selection, and the content goes on top.
void VerticalGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (QAbstractItemDelegate *own = DelegateOf(index)) {
        own->paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    if (index.data(VerticalGridModel::CategoryRole).toBool()) {
        opt.font.setBold(true);
        opt.backgroundBrush = opt.palette.button();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    if (!IsValueCell(index)) {
        opt.backgroundBrush = opt.palette.alternateBase();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    const VerticalRowKind kind = KindOf(index);
    if (kind == VerticalRowKind::CheckBox) {
        // The check box, left in the cell, read-only.
        opt.text.clear();
        // The style reserves room for the indicator only while this feature is set, so the
        // rectangle is taken first. The feature then comes off again, or drawControl would draw a
        // second check box.
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        QStyleOptionViewItem check = opt;
        check.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        // The focus belongs to the cell, not to the indicator within it.
        check.state = check.state & ~QStyle::State_HasFocus;
        check.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
        return;
    }
    const QString text = opt.text;
    // The text is held back so that the style paints an empty cell; it is drawn below with the
    // kind's own font, colour and alignment.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    painter->save();
    QFont font = opt.font;
    QColor color = opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
    if (kind == VerticalRowKind::Hyperlink) {
        font.setUnderline(true);
        // A selected link keeps the highlighted text colour, so that it stands out from the
        // selection behind it.
        if (!(opt.state & QStyle::State_Selected))
            color = m_linkColor.isValid() ? m_linkColor : opt.palette.color(QPalette::Link);
    }
    painter->setFont(font);
    painter->setPen(color);
    if (kind == VerticalRowKind::Memo) {
        // Wrapped text can run past the cell's height. The restore below lifts this clip again,
        // which would otherwise cut off the cells painted next.
        painter->setClipRect(textRect);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    } else {
        const Qt::Alignment align = kind == VerticalRowKind::Currency ? Qt::AlignRight : Qt::AlignLeft;
        painter->drawText(textRect, align | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width()));
    }
    painter->restore();
}

// Only memo values need a height of their own: the text is wrapped to the column's width,
// measured, and capped at MemoLines.
QSize VerticalGridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (QAbstractItemDelegate *own = DelegateOf(index))
        return own->sizeHint(option, index);
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (IsValueCell(index) && KindOf(index) == VerticalRowKind::Memo) {
        const QString text = index.data(Qt::DisplayRole).toString();
        int width = option.rect.width();
        if (const auto *view = qobject_cast<const QTreeView *>(option.widget))
            width = view->columnWidth(1);
        // For a column 300 wide the text wraps at 292; a column of 60 counts as 100 and wraps at
        // 92.
        width = qMax(width, 100) - 8;
        const QFontMetrics metrics(option.font);
        const QRect bounds = metrics.boundingRect(QRect(0, 0, width, metrics.lineSpacing() * MemoLines),
                                                  Qt::AlignLeft | Qt::TextWordWrap, text);
        // With a line spacing of 16, two lines give 32 + 4 = 36, and ten lines are capped at 64 +
        // 4 = 68. The base height remains the lower limit.
        size.setHeight(qMax(size.height(), qMin(bounds.height(), metrics.lineSpacing() * MemoLines) + 4));
    }
    return size;
}

// Without a delegate of its own a row gets no editor, where the base class would have made a
// default one.
QWidget *VerticalGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    if (QAbstractItemDelegate *own = DelegateOf(index))
        return own->createEditor(parent, option, index);
    return nullptr;
}

void VerticalGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (QAbstractItemDelegate *own = DelegateOf(index))
        own->setEditorData(editor, index);
}

void VerticalGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (QAbstractItemDelegate *own = DelegateOf(index))
        own->setModelData(editor, model, index);
}

// --- VerticalGrid -----------------------------------------------------------

VerticalGrid::VerticalGrid(QWidget *parent)
    : QTreeView(parent), m_rows(new VerticalGridModel(this)), m_delegate(new VerticalGridDelegate(this))
{
    // The model comes before the connections below, so the view's own rowsInserted handling runs
    // ahead of them and already knows the new rows. It also gives the header its sections, which
    // setSectionResizeMode needs.
    setModel(m_rows);
    setItemDelegate(m_delegate);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    // Memo rows can be taller than the others, so heights must be asked for row by row.
    setUniformRowHeights(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIndentation(12);
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change over links.
    setMouseTracking(true);
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        // A new category opens, and its heading spans both columns.
        if (parent.isValid())
            return;
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = m_rows->index(row, 0);
            if (index.data(VerticalGridModel::CategoryRole).toBool()) {
                setFirstColumnSpanned(row, QModelIndex(), true);
                expand(index);
            }
        }
    });
    // A category is still empty when it first opens, so it is expanded again as rows arrive. This
    // also reopens one that the user had closed.
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent) {
        if (parent.isValid())
            expand(parent);
    });
    // A new value can change a memo's height, which a plain repaint would not pick up.
    connect(m_rows, &QAbstractItemModel::dataChanged, this, [this] { scheduleDelayedItemsLayout(); });
    connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int newSize) {
        // Setting the width calls this handler once more, and the strict comparison ends it there:
        // with a minimum of 120, a drag to 80 is set to 120, which is no longer below it.
        if (section == 0 && newSize < m_headerMinWidth)
            setColumnWidth(0, m_headerMinWidth);
    });
}

void VerticalGrid::AddCategory(const QString &name, const QString &caption)
{
    m_rows->AddCategory(name, caption);
}

void VerticalGrid::AddRow(const QString &name, const QString &caption, VerticalRowKind kind)
{
    m_rows->AddRow(name, caption, kind);
}

void VerticalGrid::SetHeaderWidth(int width)
{
    setColumnWidth(0, qMax(width, m_headerMinWidth));
}

void VerticalGrid::SetHeaderMinWidth(int width)
{
    // Stored before the column is resized, as the sectionResized handler compares against it. A
    // smaller minimum leaves the column as it is: 150 stays 150 for a minimum of 100, but becomes
    // 200 for 200.
    m_headerMinWidth = width;
    if (columnWidth(0) < width)
        setColumnWidth(0, width);
}

// The rectangle is empty for an unknown name and for a row inside a closed category.
QRect VerticalGrid::ValueRect(const QString &name) const
{
    const QModelIndex row = m_rows->RowIndex(name);
    return row.isValid() ? visualRect(row.siblingAtColumn(1)) : QRect();
}

void VerticalGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // A link row with its own delegate emits nothing here; its clicks are left to that delegate.
    if (event->button() != Qt::LeftButton || !IsValueCell(index) || KindOf(index) != VerticalRowKind::Hyperlink
        || m_delegate->RowDelegate(index.data(VerticalGridModel::NameRole).toString()))
        return;
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.trimmed().isEmpty())
        emit LinkClicked(index.data(VerticalGridModel::NameRole).toString(), text);
}

void VerticalGrid::mouseMoveEvent(QMouseEvent *event)
{
    QTreeView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool link = IsValueCell(index) && KindOf(index) == VerticalRowKind::Hyperlink
                      && !index.data(Qt::DisplayRole).toString().isEmpty();
    viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void VerticalGrid::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    KeepValueColumnWide();
}

// Sets no width itself. The last column stretches with the grid, so a resize can change how memos
// wrap; Qt merges repeated requests into one layout.
void VerticalGrid::KeepValueColumnWide()
{
    // Memo heights depend on the value column's width.
    scheduleDelayedItemsLayout();
}

} // namespace korv

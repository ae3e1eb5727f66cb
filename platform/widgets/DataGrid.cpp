/*
 * Shows a table model as a grid with sorting, filtering, grouping, footer summaries, saved column
 * layouts and an optional preview line under each row. Data passes from the source model through a
 * sort and filter proxy, then a grouping model, to the view, so one row can have three different
 * numbers; SourceRow and ViewRow translate between the ends. Changes of filter or order are
 * bracketed by BeginChange and EndChange on the grouping model. Changes in the proxy lead to
 * summaries worked out once from the event loop. Columns are known by name in filters and layouts
 * and by number elsewhere.
 */
#include "DataGrid.h"

#include "AtomicFile.h"
#include "UserFile.h"
#include "Exception.h"
#include "GridFooter.h"
#include "GridGroupingModel.h"
#include "ReadableControlsStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QToolButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPainter>
#include <QAbstractListModel>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace korv {
namespace {

// Read whenever a grid without a text of its own is empty and paints, so a later change reaches
// existing grids at their next repaint.
QString g_defaultEmptyText = QStringLiteral("There are no items to show in this view.");

constexpr int GroupIndent = 16;

// The expand/collapse mark of a group row.
QRect GroupMarkRect(const QRect &row, int level)
{
    // Painting and the mouse test both use this rectangle, so the mark reacts where it is drawn.
    // For level 2 in a row starting at 0 the left edge is 2 * 16 + 5 = 37.
    return QRect(row.left() + level * GroupIndent + 5, row.center().y() - 4, 9, 9);
}

// The view paints the grid's empty text, group rows across its whole width
// and, when asked, horizontal lines only; group rows open and close by their
// mark, a double click or the arrow keys.
// While a preview line shows, the view paints each cell through this one:
// the row's selection reaches down over the preview line, and the cell's own
// delegate paints in the part above it.
class CellsAbovePreviewDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Set by the view when it hands out this delegate for a cell, and not owned here. It must be
    // set before paint runs.
    QAbstractItemDelegate *inner = nullptr;
    int previewHeight = 0;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The highlight is filled over the full height first, because the inner delegate gets only
        // the upper part and would leave the strip below it unpainted.
        if (option.state & QStyle::State_Selected) {
            const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                               : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                                        : QPalette::Inactive;
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        }
        QStyleOptionViewItem cell = option;
        // A row of 42 pixels with a preview of 18 leaves 24 for the cell. The lower limit of 0
        // covers a row shorter than its preview.
        cell.rect.setHeight(qMax(0, option.rect.height() - previewHeight));
        inner->paint(painter, cell, index);
    }
};

class GridTableView : public QTableView {
public:
    // The view is the parent of this delegate and so deletes it.
    GridTableView() : cellsAbovePreview(new CellsAbovePreviewDelegate(this)) {}

    std::function<QString()> emptyText;
    bool horizontalLinesOnly = false;
    int previewColumn = -1;
    int previewHeight = 0;

    // The preview line of a row, across all columns.
    QRect PreviewStrip(int row) const
    {
        const QHeaderView *header = horizontalHeader();
        // The header's offset is how far the view is scrolled sideways, so the strip moves with
        // the columns. A row at y 100, 42 high with a preview of 18, has its strip at 124.
        return QRect(-header->offset(), rowViewportPosition(row) + rowHeight(row) - previewHeight, header->length(),
                     previewHeight);
    }

    bool IsRowSelected(int row) const
    {
        if (!selectionModel())
            return false;
        // When single cells can be selected, one selected cell in a shown column is enough for the
        // row to count. Hidden columns are passed over, since the user cannot see a selection
        // there.
        for (int column = 0; column < model()->columnCount(); ++column) {
            if (!isColumnHidden(column) && selectionModel()->isSelected(model()->index(row, column)))
                return true;
        }
        return false;
    }

    QAbstractItemDelegate *itemDelegateForIndex(const QModelIndex &index) const override
    {
        QAbstractItemDelegate *own = QTableView::itemDelegateForIndex(index);
        if (!painting || previewColumn < 0 || !own)
            return own;
        cellsAbovePreview->inner = own;
        cellsAbovePreview->previewHeight = previewHeight;
        return cellsAbovePreview;
    }

protected:
    GridGroupingModel *Grouping() const
    {
        auto *grouping = qobject_cast<GridGroupingModel *>(model());
        // Null also when the model is there but nothing is grouped, so callers need one test
        // before they treat rows as possible headings.
        return grouping && grouping->IsGrouped() ? grouping : nullptr;
    }

    void Toggle(int row)
    {
        if (GridGroupingModel *grouping = Grouping())
            grouping->SetExpanded(row, !grouping->IsExpanded(row));
    }

    void paintEvent(QPaintEvent *event) override
    {
        // The flag is up for the base class's painting alone; the previews painted afterwards need
        // the plain delegates over their full strip.
        painting = true;
        QTableView::paintEvent(event);
        painting = false;
        QPainter painter(viewport());
        // The order of these passes matters: each paints over the one before. Headings come after
        // previews and lines because they cover the whole row.
        PaintPreviews(painter);
        if (horizontalLinesOnly && model()) {
            // Faint in a list; where the user edits the cells they show
            // where each cell ends.
            const QColor line = palette().color(QPalette::Midlight);
            painter.setPen(editTriggers() == NoEditTriggers ? line : ReadableControlsStyle::CellLineOn(line, palette()));
            // The right end of the last column in viewport coordinates: with columns 600 wide in
            // total and the view scrolled by 150, lines end at 450.
            const int right = horizontalHeader()->length() - horizontalHeader()->offset();
            // With no rows rowAt answers -1 and the loop does not start. Starting at the top
            // visible row and stopping below the viewport keeps the cost tied to what is on the
            // screen.
            for (int row = rowAt(0); row >= 0 && row < model()->rowCount(); ++row) {
                if (isRowHidden(row))
                    continue;
                const int y = rowViewportPosition(row) + rowHeight(row) - 1;
                if (y > viewport()->height())
                    break;
                painter.drawLine(0, y, right, y);
            }
        }
        PaintGroupRows(painter);
        if ((!model() || model()->rowCount() == 0) && emptyText) {
            // In the faded colour, through the style: the look keeps it
            // readable on what is painted under it.
            painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
            style()->drawItemText(&painter, viewport()->rect().adjusted(8, 12, -8, -8), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                                  palette(), isEnabled(), emptyText(), QPalette::NoRole);
        }
    }

    void PaintPreviews(QPainter &painter)
    {
        if (previewColumn < 0 || !model() || previewColumn >= model()->columnCount())
            return;
        auto *grouping = qobject_cast<GridGroupingModel *>(model());
        for (int row = rowAt(0); row >= 0 && row < model()->rowCount(); ++row) {
            if (isRowHidden(row))
                continue;
            if (rowViewportPosition(row) > viewport()->height())
                break;
            // A heading stands for a group and has no record behind it, so it has no preview to
            // paint.
            if (grouping && grouping->IsGroupRow(row))
                continue;
            const QModelIndex index = model()->index(row, previewColumn);
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = PreviewStrip(row);
            // The strip takes the selection of its row, so the highlight runs on from the cells
            // above without a break.
            if (IsRowSelected(row))
                option.state |= QStyle::State_Selected;
            // The focus frame belongs to a single cell; left on, it would be drawn round the whole
            // strip.
            option.state &= ~QStyle::State_HasFocus;
            option.index = index;
            // Called by its qualified name, this skips the override above and gets the preview
            // column's real delegate.
            if (QAbstractItemDelegate *delegate = QTableView::itemDelegateForIndex(index))
                delegate->paint(&painter, option, index);
        }
    }

    void PaintGroupRows(QPainter &painter)
    {
        GridGroupingModel *grouping = Grouping();
        if (!grouping)
            return;
        QFont bold = font();
        bold.setBold(true);
        for (int row = rowAt(0); row >= 0 && row < grouping->rowCount(); ++row) {
            const int y = rowViewportPosition(row);
            if (y > viewport()->height())
                break;
            if (!grouping->IsGroupRow(row))
                continue;
            const QModelIndex index = grouping->index(row, 0);
            const int level = index.data(GridGroupingModel::GroupLevelRole).toInt();
            const QRect rect(0, y, viewport()->width(), rowHeight(row));
            // The heading is highlighted when the current cell is in its row, whatever the
            // selection holds. That is why RepaintGroupRow follows the current index and the
            // focus.
            const bool current = currentIndex().row() == row;
            const QColor background = current ? palette().color(hasFocus() ? QPalette::Active : QPalette::Inactive,
                                                                  QPalette::Highlight)
                                              : palette().color(QPalette::Button);
            painter.fillRect(rect, background);
            painter.setPen(palette().color(QPalette::Mid));
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
            const QRect mark = GroupMarkRect(rect, level);
            painter.setPen(palette().color(QPalette::Dark));
            painter.fillRect(mark, palette().color(QPalette::Base));
            painter.drawRect(mark.adjusted(0, 0, -1, -1));
            painter.setPen(palette().color(QPalette::Text));
            painter.drawLine(mark.left() + 2, mark.center().y(), mark.right() - 2, mark.center().y());
            // The horizontal stroke alone is a minus for an open group; this second stroke makes
            // it the plus of a closed one.
            if (!index.data(GridGroupingModel::GroupExpandedRole).toBool())
                painter.drawLine(mark.center().x(), mark.top() + 2, mark.center().x(), mark.bottom() - 2);
            painter.setFont(bold);
            painter.setPen(palette().color(current ? QPalette::HighlightedText : QPalette::ButtonText));
            // The row starts at 0, so the mark's right edge can serve directly as an inset. At
            // level 0 the mark covers 5 to 13 and the text begins at 19.
            const QRect textRect = rect.adjusted(mark.right() + 6, 0, -4, 0);
            style()->drawItemText(&painter, textRect, Qt::AlignVCenter | Qt::AlignLeft, palette(), isEnabled(),
                                  painter.fontMetrics().elidedText(index.data(GridGroupingModel::GroupTextRole).toString(),
                                                                   Qt::ElideRight, textRect.width()),
                                  QPalette::NoRole);
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        QTableView::mousePressEvent(event);
        GridGroupingModel *grouping = Grouping();
        if (grouping && index.isValid() && grouping->IsGroupRow(index.row())) {
            const QRect row(0, rowViewportPosition(index.row()), viewport()->width(), rowHeight(index.row()));
            const QRect mark = GroupMarkRect(row, index.data(GridGroupingModel::GroupLevelRole).toInt());
            // The target is 4 pixels larger on each side than the mark, 17 by 17 instead of 9 by
            // 9, because the mark is small to hit.
            if (mark.adjusted(-4, -4, 4, 4).contains(event->position().toPoint()))
                Toggle(index.row());
        }
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        GridGroupingModel *grouping = Grouping();
        if (grouping && index.isValid() && grouping->IsGroupRow(index.row())) {
            // Returning here keeps the base class from treating the double click as a wish to
            // edit. A double click on the mark itself toggles twice, once for the press and once
            // here.
            Toggle(index.row());
            return;
        }
        QTableView::mouseDoubleClickEvent(event);
    }

    // Tab goes from cell to cell and, past the last cell (Shift+Tab before
    // the first), on to the next control: the grid never keeps the focus.
    bool focusNextPrevChild(bool next) override
    {
        // QWidget's version passes the focus to the next control, while the table's version moves
        // the current cell. Which one runs depends on whether the next step would go round to the
        // other end.
        if (tabKeyNavigation() && TabWraps(next))
            return QWidget::focusNextPrevChild(next);
        return QTableView::focusNextPrevChild(next);
    }

    // An editor closed by Tab in the last cell leaves the grid too.
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        const bool tab = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
        const bool next = hint == QAbstractItemDelegate::EditNextItem;
        if (!tab || !tabKeyNavigation() || !TabWraps(next)) {
            QTableView::closeEditor(editor, hint);
            return;
        }
        // The editor is closed without a hint, since the hint would make the view open the next
        // editor at the grid's other end. The focus is then moved on by hand.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        QWidget::focusNextPrevChild(next);
    }

    // Ctrl+Tab in an editor takes its text and leaves the grid.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        if (!QTableView::edit(index, trigger, event))
            return false;
        // The filter that was installed last sees an event first, so the view gets Ctrl+Tab before
        // the delegate's own filter on the editor. Installing the same filter again does not make
        // it run twice.
        if (QWidget *editor = indexWidget(index))
            editor->installEventFilter(this);
        return true;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(watched);
        // The parent test limits this to editors that lie directly in the viewport; other watched
        // objects go to the base class.
        if (editor && event->type() == QEvent::KeyPress && tabKeyNavigation() && editor->parentWidget() == viewport()
            && IsCtrlTab(static_cast<QKeyEvent *>(event))) {
            const bool next = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab;
            // The text must be handed to the model before the editor closes, or what was typed is
            // lost, because closing by itself does not commit.
            commitData(editor);
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
            QWidget::focusNextPrevChild(next);
            return true;
        }
        return QTableView::eventFilter(watched, event);
    }

    // A group heading is painted across the whole row, wider than the cells
    // the view repaints for a change of the current row or of the focus: its
    // whole row is repainted, so the selection's colour never stays behind.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        QTableView::currentChanged(current, previous);
        RepaintGroupRow(previous);
        RepaintGroupRow(current);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        QTableView::focusInEvent(event);
        RepaintGroupRow(currentIndex());
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QTableView::focusOutEvent(event);
        RepaintGroupRow(currentIndex());
    }

    void RepaintGroupRow(const QModelIndex &index)
    {
        GridGroupingModel *grouping = Grouping();
        // Safe to call with any index: an invalid one, such as the previous index when there was
        // no current cell, is ignored, as is everything while the grid is not grouped.
        if (!grouping || !index.isValid() || index.model() != grouping || !grouping->IsGroupRow(index.row()))
            return;
        viewport()->update(QRect(0, rowViewportPosition(index.row()), viewport()->width(), rowHeight(index.row())));
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Ctrl+Tab leaves the grid from any cell, Ctrl+Shift+Tab backwards.
        if (IsCtrlTab(event)) {
            QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab);
            return;
        }
        GridGroupingModel *grouping = Grouping();
        const int row = currentIndex().row();
        if (grouping && grouping->IsGroupRow(row)) {
            // The keys handled here return at once, so the view does not also move the current
            // cell or start an edit. Right and plus open, left and minus close, Enter switches;
            // the rest falls through to the view.
            switch (event->key()) {
            case Qt::Key_Right:
            case Qt::Key_Plus:
                grouping->SetExpanded(row, true);
                return;
            case Qt::Key_Left:
            case Qt::Key_Minus:
                grouping->SetExpanded(row, false);
                return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                Toggle(row);
                return;
            default:
                break;
            }
        }
        QTableView::keyPressEvent(event);
    }

private:
    static bool IsCtrlTab(const QKeyEvent *key)
    {
        // Shift+Tab usually arrives as a key of its own, Backtab, so both are accepted. Callers
        // then tell the direction by testing for Key_Tab.
        return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (key->modifiers() & Qt::ControlModifier);
    }

    // Whether Tab (Shift+Tab) from the current cell would go round to the
    // grid's other end, or nowhere.
    bool TabWraps(bool next)
    {
        const QModelIndex current = currentIndex();
        // Without a current cell there is nothing to go round from, so the table handles the key
        // itself.
        if (!current.isValid())
            return false;
        // This only works out where the key would lead; the current cell stays as it is.
        const QModelIndex to = moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier);
        if (!to.isValid() || to == current)
            return true;
        const auto place = [this](const QModelIndex &index) {
            // Places are compared by row and then by column as they appear on the screen, because
            // the user can move columns and the model's numbers would then mislead.
            return std::pair(verticalHeader()->visualIndex(index.row()),
                             horizontalHeader()->visualIndex(index.column()));
        };
        // Going forward must lead to a later place. From the last cell (9, 4) Tab leads to (0, 0),
        // which is not later, so it counts as going round; Shift+Tab is judged the other way
        // about.
        return next ? place(to) <= place(current) : place(to) >= place(current);
    }

    // Owned by the view as its child.
    CellsAbovePreviewDelegate *cellsAbovePreview;
    bool painting = false;
};

// The values a sort compares, each read from the source once per sort: a
// sort makes many comparisons of each row, and a cell may be worked out
// whenever it is read. They answer as a one-column model, so that the
// proxy's own comparison reads them.
class SortValues : public QAbstractListModel {
public:
    // An index whose data is the cell's value in the role.
    QModelIndex Of(const QModelIndex &cell, int role)
    {
        // The cache holds one column in one role of one model. A request for anything else empties
        // it, so alternating between two columns would lose its whole benefit.
        if (cell.model() != m_source || cell.column() != m_column || role != m_role) {
            Forget();
            m_source = cell.model();
            m_column = cell.column();
            m_role = role;
        }
        const auto row = std::size_t(cell.row());
        if (row >= m_values.size()) {
            // The arrays grow to the highest row asked for so far, and the rows between are marked
            // as not read.
            m_values.resize(row + 1);
            m_read.resize(row + 1);
        }
        // A separate flag is needed because an invalid value is a proper cell content and could
        // not be told from a cell not read yet.
        if (!m_read[row]) {
            m_values[row] = cell.data(role);
            m_read[row] = true;
        }
        // The index belongs to this model, so reading its data comes back to data() below. It is
        // good only until the next Forget, after which the row may no longer be held.
        return createIndex(cell.row(), 0);
    }
    // The source changed: every value is read again.
    void Forget()
    {
        m_values.clear();
        m_read.clear();
        m_source = nullptr;
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_values.size());
    }
    QVariant data(const QModelIndex &index, int = Qt::DisplayRole) const override
    {
        // The role is ignored, since the value was fetched in the wanted role when it was cached.
        return m_values.at(std::size_t(index.row()));
    }

private:
    const QAbstractItemModel *m_source = nullptr;
    int m_column = -1;
    int m_role = -1;
    std::vector<QVariant> m_values;
    std::vector<bool> m_read;
};

// The sort proxy filters its rows by the grid's criteria.
class GridSortProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Called with row numbers of the source model, not of the proxy. When it is not set all rows
    // pass.
    std::function<bool(int)> accepts;
    // Gets both source rows, the column and the order already found, and has the last word on the
    // result.
    DataGrid::CompareHook compare;
    // When set it replaces the comparison by column entirely, and the compare hook is not asked.
    DataGrid::RowOrder rowOrder;
    void Refilter() { invalidateFilter(); }
    void Resort() { invalidate(); }

    void setSourceModel(QAbstractItemModel *source) override
    {
        // The old model may live on after it is replaced, and its signals would otherwise keep
        // clearing values that now come from the new one.
        for (const QMetaObject::Connection &connection : std::as_const(m_forgetting))
            disconnect(connection);
        m_forgetting.clear();
        m_values.Forget();
        // Connected before the proxy's own handlers: the values are read
        // anew before it sorts the changed rows.
        if (source) {
            const auto forget = [this] { m_values.Forget(); };
            m_forgetting << connect(source, &QAbstractItemModel::dataChanged, this, forget)
                         << connect(source, &QAbstractItemModel::rowsInserted, this, forget)
                         << connect(source, &QAbstractItemModel::rowsRemoved, this, forget)
                         << connect(source, &QAbstractItemModel::rowsMoved, this, forget)
                         << connect(source, &QAbstractItemModel::columnsInserted, this, forget)
                         << connect(source, &QAbstractItemModel::columnsRemoved, this, forget)
                         << connect(source, &QAbstractItemModel::columnsMoved, this, forget)
                         << connect(source, &QAbstractItemModel::layoutChanged, this, forget)
                         << connect(source, &QAbstractItemModel::modelReset, this, forget);
        }
        QSortFilterProxyModel::setSourceModel(source);
    }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        if (rowOrder)
            return rowOrder(left.row(), right.row()) < 0;
        // Rows under a parent are compared as they are.
        const bool flat = !left.parent().isValid() && !right.parent().isValid();
        // Both indexes come from the same column and role, so fetching the second one cannot empty
        // the cache and spoil the first.
        const QModelIndex a = flat ? m_values.Of(left, sortRole()) : left;
        const QModelIndex b = flat ? m_values.Of(right, sortRole()) : right;
        if (!compare)
            return QSortFilterProxyModel::lessThan(a, b);
        // The base class answers just less or not less, so it is asked both ways to tell equal
        // from greater. A hook that returns this number unchanged keeps the ordinary order.
        const int order = QSortFilterProxyModel::lessThan(a, b)   ? -1
                          : QSortFilterProxyModel::lessThan(b, a) ? 1
                                                                  : 0;
        return compare(left.row(), right.row(), left.column(), order) < 0;
    }

    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        // Rows under a parent pass unasked; the criteria apply to top-level rows.
        return sourceParent.isValid() || !accepts || accepts(sourceRow);
    }

private:
    mutable SortValues m_values;
    QList<QMetaObject::Connection> m_forgetting;
};

int CompareTexts(const QString &a, const QString &b)
{
    // Number order has the first say; the locale's text order is used where no number order can be
    // given.
    if (const std::optional<int> order = CompareAsNumbers(a, b))
        return *order;
    return QString::localeAwareCompare(a, b);
}

const char *SummaryName(SummaryKind kind)
{
    // These names are written into saved layouts. Renaming one makes ApplyLayout refuse any stored
    // layout that uses the old name.
    switch (kind) {
    case SummaryKind::None:
        return "none";
    case SummaryKind::Sum:
        return "sum";
    case SummaryKind::Count:
        return "count";
    case SummaryKind::Min:
        return "min";
    case SummaryKind::Max:
        return "max";
    case SummaryKind::Average:
        return "average";
    }
    return "none";
}

std::optional<SummaryKind> SummaryFromName(const QString &name)
{
    // A new kind has to be added to this list as well as to SummaryName, or a layout saved with it
    // cannot be read back. An unknown name gives no value, which the caller treats as a damaged
    // entry.
    for (SummaryKind kind : {SummaryKind::None, SummaryKind::Sum, SummaryKind::Count, SummaryKind::Min,
                             SummaryKind::Max, SummaryKind::Average}) {
        if (name == QLatin1String(SummaryName(kind)))
            return kind;
    }
    return std::nullopt;
}

QString DefaultSummaryText(SummaryKind kind, double value)
{
    // Whole numbers are shown without decimals: 12 gives "12" and 12.5 gives "12.50". The limit of
    // 1e15 keeps the conversion to a 64-bit integer within range; larger values take the line
    // below.
    if (kind == SummaryKind::Count || (std::floor(value) == value && std::fabs(value) < 1e15))
        return QString::number(qint64(value));
    return QString::number(value, 'f', 2);
}

} // namespace

QString GridItemDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        // A time of exactly midnight is taken to mean a plain date and is left out. A value that
        // really means midnight is therefore shown without its time too.
        if (when.isValid() && when.time() == QTime(0, 0))
            return locale.toString(when.date(), QLocale::ShortFormat);
    }
    return QStyledItemDelegate::displayText(value, locale);
}

void GridItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The box says it all; "true" or "false" beside it would say it again.
    if ((option->features & QStyleOptionViewItem::HasCheckIndicator)
        && index.data(Qt::DisplayRole).typeId() == QMetaType::Bool) {
        option->text.clear();
        option->features &= ~QStyleOptionViewItem::HasDisplay;
    }
}

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent), m_proxy(new GridSortProxy(this)), m_grouping(new GridGroupingModel(this)),
      m_view(new GridTableView), m_footer(nullptr)
{
    // The footer is built on the view, so it is made here, once the view exists.
    m_footer = new GridFooter(m_view);

    m_groupByBox = new QFrame;
    m_groupByBox->setObjectName(QStringLiteral("GroupByBox"));
    static_cast<QFrame *>(m_groupByBox)->setFrameShape(QFrame::StyledPanel);
    m_groupByBox->setBackgroundRole(QPalette::Mid);
    m_groupByBox->setAutoFillBackground(true);
    auto *boxLayout = new QHBoxLayout(m_groupByBox);
    boxLayout->setContentsMargins(6, 4, 6, 4);
    m_groupByHint = new QLabel(QStringLiteral("Drag a column header here to group by that column"));
    m_groupByHint->setObjectName(QStringLiteral("GroupByBoxText"));
    m_groupByHint->setForegroundRole(QPalette::Light);
    boxLayout->addWidget(m_groupByHint);
    // The hint and this stretch stay at the end of the row; UpdateGroupByBox inserts its chips in
    // front of them.
    boxLayout->addStretch(1);
    m_groupByBox->hide();

    m_filterBar = new QFrame;
    m_filterBar->setObjectName(QStringLiteral("FilterBar"));
    static_cast<QFrame *>(m_filterBar)->setFrameShape(QFrame::StyledPanel);
    auto *barLayout = new QHBoxLayout(m_filterBar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    auto *clearButton = new QToolButton;
    clearButton->setObjectName(QStringLiteral("FilterClearButton"));
    clearButton->setText(QStringLiteral("\u00D7"));
    clearButton->setToolTip(QStringLiteral("Clear Filter"));
    clearButton->setAutoRaise(true);
    connect(clearButton, &QToolButton::clicked, this, &DataGrid::ClearFilter);
    m_filterCheck = new QCheckBox;
    m_filterCheck->setObjectName(QStringLiteral("FilterActiveCheck"));
    m_filterCheck->setToolTip(QStringLiteral("Switch the filter off and on"));
    // The clicked signal comes from the user only. UpdateFilterBar sets the check mark itself, and
    // with toggled that would call back into SetFilterActive.
    connect(m_filterCheck, &QCheckBox::clicked, this, &DataGrid::SetFilterActive);
    m_filterLabel = new QLabel;
    m_filterLabel->setObjectName(QStringLiteral("FilterText"));
    // The label's own width is ignored, so a long filter text cannot force the grid to be wider.
    // The tooltip carries the full text.
    m_filterLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    barLayout->addWidget(clearButton);
    barLayout->addWidget(m_filterCheck);
    barLayout->addWidget(m_filterLabel, 1);
    m_filterBar->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupByBox);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_filterBar);
    m_footer->hide();

    static_cast<GridSortProxy *>(m_proxy)->accepts = [this](int sourceRow) { return AcceptsRow(sourceRow); };
    // The grouping model sits on top of the proxy, so its source rows are proxy rows. Code that
    // wants rows of the real model has to map once more.
    m_grouping->SetSourceModel(m_proxy);
    m_view->setObjectName(QStringLiteral("GridView"));
    m_view->setItemDelegate(new GridItemDelegate(m_view));
    static_cast<GridTableView *>(m_view)->emptyText = [this] { return EmptyText(); };
    m_proxy->setSortLocaleAware(true);
    m_proxy->setDynamicSortFilter(true);
    m_view->setModel(m_grouping);
    m_view->setSortingEnabled(true);
    // Switching sorting on sorts at once by the header's current section. Column -1 takes that
    // back, so that a new grid shows the model's own order.
    m_view->sortByColumn(-1, Qt::AscendingOrder);
    m_view->verticalHeader()->hide();
    // A cell is one line, cut short with an ellipsis; rows keep one height.
    m_view->setWordWrap(false);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Viewport and view are both watched: resizing and right clicks arrive at the viewport, while
    // a context menu asked for by the keyboard goes to the view, which has the focus.
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    // The keys go to the rows: focusing the grid focuses its view.
    setFocusProxy(m_view);

    QHeaderView *header = m_view->horizontalHeader();
    header->setSectionsMovable(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, &DataGrid::ShowHeaderMenu);
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // A column the user sizes keeps that share of the width.
        if (m_autoWidth && size > 0 && !m_view->horizontalHeader()->isSectionHidden(column)
            && !m_view->horizontalHeader()->property("autoSizing").toBool()) {
            // The autoSizing property is set while ApplyAutoWidth does its own resizing. Without
            // that test each automatic width would be stored as the user's wish, and the columns
            // would drift from their design.
            m_designWidths.insert(column, size);
            // Put off to the event loop, so that other sections are not resized from inside the
            // header's own signal.
            QTimer::singleShot(0, this, [this] { ApplyAutoWidth(); });
        }
    });

    // One change can raise several of these signals. ScheduleSummaries folds them into a single
    // calculation.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DataGrid::ScheduleSummaries);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &DataGrid::ScheduleSummaries);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &DataGrid::ScheduleSummaries);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &DataGrid::ScheduleSummaries);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, &DataGrid::ScheduleSummaries);
    connect(m_proxy, &QAbstractItemModel::columnsInserted, this, &DataGrid::ScheduleSummaries);
    connect(m_proxy, &QAbstractItemModel::columnsRemoved, this, &DataGrid::ScheduleSummaries);
    connect(m_grouping, &QAbstractItemModel::layoutChanged, this, [this] {
        // UpdateSummaries sets this flag when it finds a change still under way. Taking and
        // clearing it in one step lets the held calculation start once and leaves ordinary layout
        // changes alone.
        if (std::exchange(m_summariesHeld, false))
            ScheduleSummaries();
    });
}

void DataGrid::SetModel(QAbstractItemModel *model)
{
    // Stored before the proxy gets its source, because AcceptsRow reads this pointer and the proxy
    // may start to filter as soon as it has rows.
    m_model = model;
    m_proxy->setSourceModel(model);
    // The remembered default describes the columns of the former model; the next RestoreLayout
    // captures a new one.
    m_defaultLayout.reset();
    // The criteria are held by column name and have to be matched again to the new model's column
    // numbers.
    ApplyFilter();
    UpdateGroupByBox();
    UpdateSummaries();
}

int DataGrid::SourceRow(int viewRow) const
{
    // This gives a proxy row, as the proxy is the grouping model's source. It is negative for a
    // row with no record behind it, and the caller then gets -1.
    const int proxyRow = m_grouping->SourceRowOf(viewRow);
    if (proxyRow < 0)
        return -1;
    return m_proxy->mapToSource(m_proxy->index(proxyRow, 0)).row();
}

int DataGrid::ViewRow(int sourceRow) const
{
    // A row that the filter hides has no place in the proxy, so the mapped index is invalid and
    // the answer is -1.
    const QModelIndex proxied = m_proxy->mapFromSource(m_proxy->sourceModel()->index(sourceRow, 0));
    return proxied.isValid() ? m_grouping->RowOfSource(proxied.row()) : -1;
}

void DataGrid::SetValueRole(int role)
{
    m_valueRole = role;
    // Sorting, grouping, filtering and summaries share this role, so a cell is ordered, grouped
    // and summed by the same value even when its displayed text differs.
    m_proxy->setSortRole(role);
    m_grouping->SetValueRole(role);
    UpdateSummaries();
}

void DataGrid::SetSummary(int column, SummaryKind kind)
{
    // No entry is kept for None, so an empty map means that there is nothing at all to work out.
    if (kind == SummaryKind::None)
        m_summaries.remove(column);
    else
        m_summaries.insert(column, kind);
    UpdateSummaries();
}

std::optional<double> DataGrid::SummaryValue(int column) const
{
    return SummaryOfSourceRows(column, ShownSourceRows());
}

QList<int> DataGrid::ShownSourceRows() const
{
    QList<int> rows;
    if (!m_model)
        return rows;
    const int count = m_proxy->rowCount();
    rows.reserve(count);
    // Every row shown: in the model's order, which sums the same.
    if (count == m_model->rowCount()) {
        for (int row = 0; row < count; ++row)
            rows << row;
        return rows;
    }
    for (int row = 0; row < count; ++row)
        rows << m_proxy->mapToSource(m_proxy->index(row, 0)).row();
    return rows;
}

std::optional<double> DataGrid::SummaryOfProxyRows(int column, const QList<int> &proxyRows) const
{
    QList<int> rows;
    rows.reserve(proxyRows.size());
    // Proxy rows change with each sort or filter, so they are mapped at the moment of use and not
    // stored.
    for (int row : proxyRows)
        rows << m_proxy->mapToSource(m_proxy->index(row, 0)).row();
    return SummaryOfSourceRows(column, rows);
}

// Read from the model itself: through the proxy each cell would be mapped again.
std::optional<double> DataGrid::SummaryOfSourceRows(int column, const QList<int> &sourceRows) const
{
    const SummaryKind kind = Summary(column);
    if (kind == SummaryKind::None)
        return std::nullopt;
    int count = 0;
    int numbers = 0;
    double sum = 0;
    double minimum = 0;
    double maximum = 0;
    for (int row : m_model ? sourceRows : QList<int>()) {
        const QVariant value = m_model->index(row, column).data(m_valueRole);
        // Empty cells take no part in anything, not even in the count.
        if (!value.isValid() || value.isNull())
            continue;
        // The count includes cells that hold text, while the other kinds use numbers alone. For 4,
        // "abc", an empty cell and 10 the count is 3, the sum 14, the minimum 4 and the average 7.
        ++count;
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            continue;
        // The first number found sets both limits. Starting from the initial 0 instead would give
        // a minimum of 0 for the values 4 and 10.
        minimum = numbers == 0 ? number : std::min(minimum, number);
        maximum = numbers == 0 ? number : std::max(maximum, number);
        sum += number;
        ++numbers;
    }
    switch (kind) {
    case SummaryKind::Count:
        return count;
    case SummaryKind::Sum:
        // Without any number there is no result, and the footer stays blank instead of showing a 0
        // that nobody entered. A count of 0, in contrast, is a real answer.
        return numbers ? std::optional<double>(sum) : std::nullopt;
    case SummaryKind::Min:
        return numbers ? std::optional<double>(minimum) : std::nullopt;
    case SummaryKind::Max:
        return numbers ? std::optional<double>(maximum) : std::nullopt;
    case SummaryKind::Average:
        return numbers ? std::optional<double>(sum / numbers) : std::nullopt;
    case SummaryKind::None:
        break;
    }
    return std::nullopt;
}

QString DataGrid::SummaryTextOfViewRows(int column, const QList<int> &viewRows) const
{
    QList<int> rows;
    for (int viewRow : viewRows)
        if (const int proxyRow = m_grouping->SourceRowOf(viewRow); proxyRow >= 0)
            rows << proxyRow;
    return FormatSummary(column, SummaryOfProxyRows(column, rows));
}

QString DataGrid::SummaryTextOfProxyRows(int column, const QList<int> &proxyRows) const
{
    return FormatSummary(column, SummaryOfProxyRows(column, proxyRows));
}

QString DataGrid::SummaryText(int column) const
{
    return FormatSummary(column, SummaryValue(column));
}

QString DataGrid::FormatSummary(int column, const std::optional<double> &value) const
{
    if (!value)
        return QString();
    const SummaryKind kind = Summary(column);
    if (m_formatter) {
        const QString text = m_formatter(column, kind, *value);
        // A null string from the formatter means that it has no opinion, and the default text is
        // used. An empty string that is not null is taken as its answer and shows nothing.
        if (!text.isNull())
            return text;
    }
    return DefaultSummaryText(kind, *value);
}

void DataGrid::SetSummaryFormatter(SummaryFormatter formatter)
{
    m_formatter = std::move(formatter);
    UpdateSummaries();
}

void DataGrid::SetFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
}

bool DataGrid::IsFooterVisible() const
{
    // Asks whether the footer was hidden on purpose. Testing for visibility would say no for a
    // grid whose window is not on the screen yet.
    return !m_footer->isHidden();
}

void DataGrid::SetEmptyText(const QString &text)
{
    m_emptyText = text;
    m_view->viewport()->update();
}

QString DataGrid::EmptyText() const
{
    // The grid's own text counts as soon as it has been set, even when it is empty, which is how a
    // grid can show no text at all.
    return m_emptyText.value_or(g_defaultEmptyText);
}

void DataGrid::SetDefaultEmptyText(const QString &text)
{
    g_defaultEmptyText = text;
}

QString DataGrid::DefaultEmptyText()
{
    return g_defaultEmptyText;
}

void DataGrid::SetPopupMenu(QMenu *menu)
{
    m_popupMenu = menu;
}

void DataGrid::SetEditable(bool editable)
{
    m_view->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                             | QAbstractItemView::AnyKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
}

void DataGrid::SetRowSelect(bool rowSelect)
{
    m_view->setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void DataGrid::SetGridLines(GridLines lines)
{
    // Qt's own grid has lines in both directions or none, so it is off for the horizontal style
    // and GridTableView draws those lines itself.
    m_view->setShowGrid(lines == GridLines::Both);
    static_cast<GridTableView *>(m_view)->horizontalLinesOnly = lines == GridLines::Horizontal;
    m_view->viewport()->update();
}

void DataGrid::SetColumnAutoWidth(bool autoWidth)
{
    m_autoWidth = autoWidth;
    // Columns whose captions do not fit side by side scroll sideways.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ApplyAutoWidth();
}

void DataGrid::SetCustomization(bool allowed)
{
    m_customization = allowed;
    // The same switch also decides whether the header menu offers the list of columns to show and
    // hide.
    m_view->horizontalHeader()->setSectionsMovable(allowed);
}

void DataGrid::SetSortingEnabled(bool enabled)
{
    m_view->setSortingEnabled(enabled);
    // Switching sorting off leaves the rows in their last order, so the proxy is told to return to
    // the model's own order.
    if (!enabled)
        m_proxy->sort(-1);
}

void DataGrid::SortByColumn(int column, Qt::SortOrder order)
{
    m_view->sortByColumn(column, order);
    // Leaves the proxy with no sort column, which LayoutObject tests when it decides whether to
    // store a sort.
    if (column < 0)
        m_proxy->sort(-1);
}

void DataGrid::SetCompareHook(CompareHook hook)
{
    static_cast<GridSortProxy *>(m_proxy)->compare = std::move(hook);
    Resort();
}

void DataGrid::SetRowOrder(RowOrder order)
{
    static_cast<GridSortProxy *>(m_proxy)->rowOrder = std::move(order);
    Resort();
}

void DataGrid::Resort()
{
    // The proxy rearranges its rows inside this bracket, so the grouping model can treat it as one
    // change.
    m_grouping->BeginChange();
    static_cast<GridSortProxy *>(m_proxy)->Resort();
    m_grouping->EndChange();
}

void DataGrid::SetPreviewColumn(int column)
{
    auto *view = static_cast<GridTableView *>(m_view);
    QHeaderView *rows = m_view->verticalHeader();
    // The height without a preview is remembered once, with 0 meaning not yet. With a plain height
    // of 24 and a preview of 18 every call gives 42; starting from the current height, a second
    // call would give 60.
    if (m_plainRowHeight == 0)
        m_plainRowHeight = rows->defaultSectionSize();
    // The column that served as the preview before becomes an ordinary visible column again.
    if (m_previewColumn >= 0 && m_previewColumn != column)
        m_view->setColumnHidden(m_previewColumn, false);
    m_previewColumn = column;
    view->previewColumn = column;
    // One line of text with 4 pixels of air; without a preview the height must be 0, since the row
    // height and CellsRect use it in either case.
    view->previewHeight = column >= 0 ? m_view->fontMetrics().height() + 4 : 0;
    rows->setDefaultSectionSize(m_plainRowHeight + view->previewHeight);
    // The column is hidden as a column because PaintPreviews draws its content across the full
    // row.
    if (column >= 0)
        m_view->setColumnHidden(column, true);
    ApplyAutoWidth();
    m_view->viewport()->update();
}

QRect DataGrid::CellsRect(const QRect &rowRect) const
{
    const int preview = static_cast<GridTableView *>(m_view)->previewHeight;
    return rowRect.adjusted(0, 0, 0, -preview);
}

QRect DataGrid::PreviewRect(int viewRow) const
{
    // Headings and rows out of range have no strip, which is told by an empty rectangle.
    if (m_previewColumn < 0 || viewRow < 0 || viewRow >= m_view->model()->rowCount() || IsGroupRow(viewRow))
        return QRect();
    return static_cast<GridTableView *>(m_view)->PreviewStrip(viewRow);
}

QString DataGrid::SelectedRowsText() const
{
    const QAbstractItemModel *shown = m_view->model();
    QItemSelectionModel *selection = m_view->selectionModel();
    if (!shown || !selection)
        return QString();
    QList<int> columns;
    const QHeaderView *header = m_view->horizontalHeader();
    // Columns are taken in the order the user sees, which differs from the model's order once a
    // header has been moved.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns << logical;
    }
    // The preview column is hidden in the header and so was passed over above; its text is added
    // as the last field.
    if (m_previewColumn >= 0)
        columns << m_previewColumn;
    QStringList lines;
    for (int row = 0; row < shown->rowCount(); ++row) {
        // The same rule as in painting decides which rows are selected, so the copied text matches
        // the highlighted rows. Headings are left out.
        if (IsGroupRow(row) || !static_cast<GridTableView *>(m_view)->IsRowSelected(row))
            continue;
        QStringList cells;
        for (int column : std::as_const(columns))
            cells << shown->index(row, column).data().toString();
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n');
}

void DataGrid::CopySelectedRows() const
{
    QGuiApplication::clipboard()->setText(SelectedRowsText());
}

void DataGrid::SetColumnVisible(int column, bool visible)
{
    // The preview column never shows as a column.
    m_view->setColumnHidden(column, !visible || column == m_previewColumn);
    ApplyAutoWidth();
    m_footer->update();
}

bool DataGrid::IsColumnVisible(int column) const
{
    return !m_view->isColumnHidden(column);
}

void DataGrid::SetColumnShowsValuesWhole(int column)
{
    // The connections are made with the first such column only. After that the set is not empty,
    // and further columns join it without connecting again.
    if (m_wholeValueColumns.isEmpty()) {
        const auto measure = [this] {
            // Many rows may arrive in a burst, and measuring reads cells, so the work waits for
            // the event loop.
            if (m_autoWidth)
                QTimer::singleShot(0, this, [this] { ApplyAutoWidth(); });
        };
        connect(m_proxy, &QAbstractItemModel::dataChanged, this, measure);
        connect(m_proxy, &QAbstractItemModel::rowsInserted, this, measure);
        connect(m_proxy, &QAbstractItemModel::modelReset, this, measure);
    }
    m_wholeValueColumns.insert(column);
    ApplyAutoWidth();
}

void DataGrid::SetColumnWidth(int column, int width)
{
    // With automatic widths this number is a share and not a size in pixels: designs of 100 and
    // 200 divide the space one to two.
    m_designWidths.insert(column, width);
    if (m_autoWidth)
        ApplyAutoWidth();
    else
        m_view->setColumnWidth(column, width);
}

int DataGrid::ColumnWidth(int column) const
{
    // The design width is returned here, not the width on the screen. Layouts save this value, so
    // they do not depend on how wide the window happened to be.
    if (m_autoWidth && m_designWidths.contains(column))
        return m_designWidths.value(column);
    return m_view->columnWidth(column);
}

QString DataGrid::ColumnName(int column) const
{
    // The name identifies a column in layouts and filters. A model that gives none is known by its
    // caption, and then a changed caption makes stored layouts and filters miss the column.
    const QVariant name = m_proxy->headerData(column, Qt::Horizontal, ColumnNameRole);
    if (name.isValid() && !name.toString().isEmpty())
        return name.toString();
    return m_proxy->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString DataGrid::ColumnCaption(int column) const
{
    const QString caption = m_proxy->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return caption.isEmpty() ? ColumnName(column) : caption;
}

QString DataGrid::ValueText(int column, const QVariant &value) const
{
    // The column's own delegate comes first, then the view's, so the text formed here matches what
    // the cell shows.
    QAbstractItemDelegate *delegate = m_view->itemDelegateForColumn(column);
    if (!delegate)
        delegate = m_view->itemDelegate();
    if (auto *styled = qobject_cast<QStyledItemDelegate *>(delegate))
        return styled->displayText(value, m_view->locale());
    return value.toString();
}

QString DataGrid::CellText(int proxyRow, int column) const
{
    return ValueText(column, m_proxy->index(proxyRow, column).data(Qt::DisplayRole));
}

int DataGrid::ColumnByName(const QString &name) const
{
    // The first match wins, so of two columns with the same name only the first can be found in
    // layouts and filters.
    for (int column = 0; column < m_proxy->columnCount(); ++column) {
        if (ColumnName(column) == name)
            return column;
    }
    return -1;
}

QJsonObject DataGrid::LayoutObject(const QString &revision) const
{
    const QHeaderView *header = m_view->horizontalHeader();
    QJsonArray columns;
    for (int column = 0; column < m_proxy->columnCount(); ++column) {
        QJsonObject entry;
        entry.insert(QStringLiteral("name"), ColumnName(column));
        entry.insert(QStringLiteral("visible"), IsColumnVisible(column));
        entry.insert(QStringLiteral("width"), ColumnWidth(column));
        // The place on the screen, which ApplyLayout sorts by; the order of the entries themselves
        // is the model's.
        entry.insert(QStringLiteral("position"), header->visualIndex(column));
        entry.insert(QStringLiteral("summary"), QString::fromLatin1(SummaryName(Summary(column))));
        columns.append(entry);
    }
    QJsonObject layout;
    layout.insert(QStringLiteral("revision"), revision);
    layout.insert(QStringLiteral("columns"), columns);
    const int sortColumn = header->sortIndicatorSection();
    // The header can keep a sort mark although the rows are unsorted, so the proxy must have a
    // sort column too. A layout without this part puts the rows back in the model's order when it
    // is applied.
    if (m_view->isSortingEnabled() && sortColumn >= 0 && sortColumn < m_proxy->columnCount()
        && m_proxy->sortColumn() >= 0) {
        QJsonObject sort;
        sort.insert(QStringLiteral("column"), ColumnName(sortColumn));
        sort.insert(QStringLiteral("order"), header->sortIndicatorOrder() == Qt::AscendingOrder
                                                 ? QStringLiteral("ascending")
                                                 : QStringLiteral("descending"));
        layout.insert(QStringLiteral("sort"), sort);
    }
    QJsonArray grouping;
    for (int column : GroupedColumns())
        grouping.append(ColumnName(column));
    layout.insert(QStringLiteral("grouping"), grouping);
    // Stores what was chosen, not whether the box is visible now, so switching grouping off for a
    // while does not lose the choice.
    layout.insert(QStringLiteral("groupByBox"), m_groupByBoxShown);
    layout.insert(QStringLiteral("filter"), m_filter.ToJson());
    return layout;
}

QByteArray DataGrid::SaveLayout(const QString &revision) const
{
    return QJsonDocument(LayoutObject(revision)).toJson(QJsonDocument::Indented);
}

bool DataGrid::SaveLayoutToFile(const QString &fileName, const QString &revision, QString *error) const
{
    return WriteFileAtomically(fileName, SaveLayout(revision), error);
}

LayoutRestore DataGrid::RestoreLayoutFromFile(const QString &fileName, const QString &revision, QString *error)
{
    QByteArray contents;
    QString reason;
    switch (ReadUserFile(fileName, &contents, &reason)) {
    case UserFileRead::Missing:
        // A missing file is the normal case before a layout was ever saved, so no error text is
        // set.
        return LayoutRestore::NoFile;
    case UserFileRead::Failed:
        if (error)
            *error = QStringLiteral("Cannot read the grid layout \"%1\": %2").arg(fileName, reason);
        return LayoutRestore::Unreadable;
    case UserFileRead::Read:
        break;
    }
    const LayoutRestore result = RestoreLayout(contents, revision, error);
    // The reason was put into the same string by RestoreLayout, so it is wrapped here with the
    // file name.
    if (result == LayoutRestore::Unreadable && error)
        *error = QStringLiteral("The grid layout \"%1\" is damaged: %2").arg(fileName, *error);
    return result;
}

LayoutRestore DataGrid::RestoreLayout(const QByteArray &data, const QString &revision, QString *error)
{
    // Taken before the first layout is applied, so it holds the grid as the program set it up.
    // Later calls keep it, and ResetLayout leads back to that state and not to an earlier user
    // layout.
    if (!m_defaultLayout)
        CaptureDefaultLayout();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                   : QStringLiteral("not a layout");
        return LayoutRestore::Unreadable;
    }
    const QJsonObject layout = document.object();
    const QString stored = layout.value(QStringLiteral("revision")).toString();
    // Revisions are compared without regard to case, and only when both sides have one. A stored
    // "a2" fits "A2", while "A1" does not and brings the default layout back.
    if (!revision.isEmpty() && !stored.isEmpty() && stored.compare(revision, Qt::CaseInsensitive) != 0) {
        ResetLayout();
        return LayoutRestore::RevisionChanged;
    }
    if (!ApplyLayout(layout, error))
        return LayoutRestore::Unreadable;
    return LayoutRestore::Restored;
}

bool DataGrid::ApplyLayout(const QJsonObject &layout, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Everything is read into local values first. The grid is not touched until the last test has
    // passed, so a refused layout leaves it as it was.
    const QJsonValue columnsValue = layout.value(QStringLiteral("columns"));
    if (!columnsValue.isArray())
        return fail(QStringLiteral("no column list"));
    struct Column {
        int column;
        bool visible;
        int width;
        int position;
        SummaryKind summary;
    };
    QList<Column> columns;
    for (const QJsonValue &value : columnsValue.toArray()) {
        const QJsonObject entry = value.toObject();
        const QJsonValue name = entry.value(QStringLiteral("name"));
        const QJsonValue width = entry.value(QStringLiteral("width"));
        const QJsonValue position = entry.value(QStringLiteral("position"));
        // An entry without a summary counts as none, while an unknown summary name makes the whole
        // layout fail.
        const std::optional<SummaryKind> summary
            = SummaryFromName(entry.value(QStringLiteral("summary")).toString(QStringLiteral("none")));
        if (!value.isObject() || !name.isString() || !entry.value(QStringLiteral("visible")).isBool()
            || !width.isDouble() || width.toInt() < 0 || !position.isDouble() || !summary)
            return fail(QStringLiteral("a column entry is incomplete"));
        const int column = ColumnByName(name.toString());
        // The grid may have lost a column since the layout was saved; that is no reason to refuse
        // the rest.
        if (column < 0)
            continue;  // a column the grid no longer has
        columns.append({column, entry.value(QStringLiteral("visible")).toBool(), width.toInt(), position.toInt(),
                        *summary});
    }
    std::optional<std::pair<int, Qt::SortOrder>> sort;
    if (layout.contains(QStringLiteral("sort"))) {
        const QJsonObject sortObject = layout.value(QStringLiteral("sort")).toObject();
        const int column = ColumnByName(sortObject.value(QStringLiteral("column")).toString());
        // A sort by a column that is gone is dropped, and any order other than "descending" is
        // read as ascending.
        if (column >= 0)
            sort = {column, sortObject.value(QStringLiteral("order")).toString() == QLatin1String("descending")
                                ? Qt::DescendingOrder
                                : Qt::AscendingOrder};
    }

    GridFilter filter;
    if (layout.contains(QStringLiteral("filter"))) {
        if (!layout.value(QStringLiteral("filter")).isObject())
            return fail(QStringLiteral("the filter is not an object"));
        // An Exception thrown for a bad filter becomes a refusal with its message, still before
        // anything has changed.
        try {
            filter = GridFilter::FromJson(layout.value(QStringLiteral("filter")).toObject());
        } catch (const Exception &e) {
            return fail(e.Message());
        }
    }
    QList<int> grouping;
    // A layout without this list ends with no grouping. Names that are unknown or given twice are
    // left out.
    for (const QJsonValue &value : layout.value(QStringLiteral("grouping")).toArray()) {
        if (!value.isString())
            return fail(QStringLiteral("a grouped column is not a name"));
        const int column = ColumnByName(value.toString());
        if (column >= 0 && !grouping.contains(column))
            grouping << column;
    }

    QHeaderView *header = m_view->horizontalHeader();
    // Sections are placed from left to right, so a later move does not disturb one already placed.
    // Gaps left by lost columns close up: saved positions 0, 2 and 5 become 0, 1 and 2, and
    // columns the layout does not know end up to their right.
    std::sort(columns.begin(), columns.end(), [](const Column &a, const Column &b) { return a.position < b.position; });
    int visual = 0;
    for (const Column &column : std::as_const(columns)) {
        header->moveSection(header->visualIndex(column.column), qMin(visual++, header->count() - 1));
        m_view->setColumnHidden(column.column, !column.visible || column.column == m_previewColumn);
        m_designWidths.insert(column.column, column.width);
        // With automatic widths the stored number is only a share, and ApplyAutoWidth below turns
        // the shares into pixels.
        if (!m_autoWidth)
            m_view->setColumnWidth(column.column, column.width);
        if (column.summary == SummaryKind::None)
            m_summaries.remove(column.column);
        else
            m_summaries.insert(column.column, column.summary);
    }
    if (sort)
        m_view->sortByColumn(sort->first, sort->second);
    else
        SortByColumn(-1, Qt::AscendingOrder);
    // Set before ApplyGrouping, which refreshes the box from this flag even when the grouping
    // itself stays the same.
    m_groupByBoxShown = layout.value(QStringLiteral("groupByBox")).toBool(false);
    ApplyGrouping(grouping);
    SetFilter(filter);
    ApplyAutoWidth();
    UpdateSummaries();
    return true;
}

void DataGrid::CaptureDefaultLayout()
{
    // The revision stays empty because ResetLayout passes the object straight to ApplyLayout,
    // which does not look at it.
    m_defaultLayout = LayoutObject(QString());
}

void DataGrid::ResetLayout()
{
    if (m_defaultLayout)
        ApplyLayout(*m_defaultLayout, nullptr);
}

void DataGrid::ScheduleSummaries()
{
    // A calculation is already waiting in the event loop and will see this change as well.
    if (m_summariesPending)
        return;
    m_summariesPending = true;
    QTimer::singleShot(0, this, [this] { UpdateSummaries(); });
    m_view->viewport()->update();
}

void DataGrid::UpdateSummaries()
{
    // Cleared first, also on a direct call, so that a change arriving from now on can schedule a
    // new calculation.
    m_summariesPending = false;
    // Rows added in one change (a search that lets events through as it
    // fills the grid) are summed once, when the change ends.
    if (m_grouping->IsChanging()) {
        // The grouping model's next layoutChanged picks this up and schedules the calculation
        // again. Without the flag the footer would keep its old figures after a long change.
        m_summariesHeld = true;
        return;
    }
    // All texts go first, so a column whose summary was taken away does not keep its last figure.
    m_footer->ClearTexts();
    if (m_summaries.isEmpty())
        return;
    // The list of rows is built once and shared by all the columns, as mapping rows through the
    // proxy is the costly part.
    const QList<int> rows = ShownSourceRows();
    for (auto it = m_summaries.cbegin(); it != m_summaries.cend(); ++it)
        m_footer->SetCellText(it.key(), FormatSummary(it.key(), SummaryOfSourceRows(it.key(), rows)));
}

void DataGrid::ApplyAutoWidth()
{
    if (!m_autoWidth)
        return;
    QHeaderView *header = m_view->horizontalHeader();
    QList<int> visible;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        // A column nobody has sized takes its present width as its design, and keeps it from then
        // on.
        if (!m_designWidths.contains(column))
            m_designWidths.insert(column, header->sectionSize(column));
        visible << column;
    }
    const int available = m_view->viewport()->width();
    // Before the view has a size there is nothing to share; the resize event calls this again.
    if (visible.isEmpty() || available <= 0)
        return;
    QList<int> designs, floors;
    for (int column : std::as_const(visible)) {
        // At least 1, so that a column with a stored width of 0 still has a share and the sum used
        // as divisor is not 0.
        designs << qMax(1, m_designWidths.value(column));
        int floor = qMax(header->minimumSectionSize(), header->sectionSizeHint(column));
        // The call goes through the base class because the table view narrows the access to this
        // method. The column is then never shared below what its contents ask for.
        if (m_wholeValueColumns.contains(column))
            floor = qMax(floor, static_cast<const QAbstractItemView *>(m_view)->sizeHintForColumn(column));
        floors << floor;
    }
    const QList<int> widths = ShareWidth(available, designs, floors);
    // Tells the sectionResized handler that the following changes are not the user's, so it does
    // not store them as design widths.
    header->setProperty("autoSizing", true);
    for (int i = 0; i < visible.size(); ++i)
        header->resizeSection(visible.at(i), qMax(header->minimumSectionSize(), widths.at(i)));
    header->setProperty("autoSizing", false);
}

QList<int> DataGrid::ShareWidth(int available, const QList<int> &designs, const QList<int> &floors)
{
    const qsizetype count = designs.size();
    QList<int> widths(count, 0);
    if (count == 0)
        return widths;
    // A column whose share would cut its caption keeps the caption's width
    // and the others share the rest. When the captions do not fit side by
    // side, each column keeps its own width, never below its caption, and
    // the grid scrolls.
    QList<bool> atFloor(count, false);
    int floorSum = 0;
    for (int floor : floors)
        floorSum += floor;
    // With 100 available and floors of 60 and 70, designs of 80 and 50 give 80 and 70, which is
    // wider than the view and brings up the scroll bar.
    if (floorSum > available) {
        for (qsizetype i = 0; i < count; ++i)
            widths[i] = qMax(floors.at(i), designs.at(i));
        return widths;
    }
    // Holding one column at its floor leaves less for the others, so the test is repeated until a
    // pass changes nothing. With 300 available, designs 50, 100, 150 and floors 80, 90, 40, the
    // first pass holds column one, the second column two (220 * 100 / 250 = 88), and the result is
    // 80, 90, 130. Each further pass needs a newly held column, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        int rest = available;
        double share = 0;
        for (qsizetype i = 0; i < count; ++i) {
            if (atFloor.at(i))
                rest -= floors.at(i);
            else
                share += designs.at(i);
        }
        // Compared with the rest and share from the start of the pass, so the result does not
        // depend on the order of the columns.
        for (qsizetype i = 0; i < count && share > 0; ++i) {
            if (!atFloor.at(i) && rest * designs.at(i) / share < floors.at(i)) {
                atFloor[i] = true;
                changed = true;
            }
        }
    }
    int rest = available;
    double share = 0;
    qsizetype last = -1;
    for (qsizetype i = 0; i < count; ++i) {
        if (atFloor.at(i)) {
            widths[i] = floors.at(i);
            rest -= floors.at(i);
        } else {
            share += designs.at(i);
            last = i;
        }
    }
    int used = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (atFloor.at(i))
            continue;
        // Shares are cut to whole pixels, and the last free column takes what remains so the
        // widths add up exactly. Three equal designs in 100 pixels become 33, 33 and 34.
        widths[i] = i == last ? rest - used : int(rest * designs.at(i) / share);
        used += widths.at(i);
    }
    return widths;
}

QMenu *DataGrid::CreateHeaderMenu(int column)
{
    auto *menu = new QMenu(this);
    // A click beside the last header gives column -1. The menu then has just the entries that
    // concern the whole grid.
    const bool isColumn = column >= 0 && column < m_proxy->columnCount();
    if (isColumn && m_groupingEnabled) {
        if (GroupedColumns().contains(column))
            connect(menu->addAction(QStringLiteral("Remove from Grouping")), &QAction::triggered, this,
                    [this, column] { UngroupColumn(column); });
        else
            connect(menu->addAction(QStringLiteral("Group By This Column")), &QAction::triggered, this,
                    [this, column] { GroupByColumn(column); });
    }
    if (m_groupingEnabled) {
        QAction *box = menu->addAction(QStringLiteral("Group By Box"));
        box->setCheckable(true);
        // The state is set before toggled is connected, so building the menu does not itself
        // switch the box. The column entries below follow the same order.
        box->setChecked(IsGroupByBoxVisible());
        connect(box, &QAction::toggled, this, &DataGrid::SetGroupByBoxVisible);
    }
    if (isColumn && m_filterEnabled) {
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("Filter...")), &QAction::triggered, this,
                [this, column] { OpenFilterPopup(column); });
        // Clearing is done by sending the column a filter without values or condition, as the
        // Clear button of the popup does.
        if (m_filter.Column(ColumnName(column)))
            connect(menu->addAction(QStringLiteral("Clear Column Filter")), &QAction::triggered, this,
                    [this, column] { SetColumnFilter({ColumnName(column), {}, std::nullopt}); });
    }
    if (m_customization) {
        if (!menu->isEmpty())
            menu->addSeparator();
        for (int each = 0; each < m_proxy->columnCount(); ++each) {
            // The preview column cannot be shown as a column, and the model can exempt others
            // through its header data.
            if (each == m_previewColumn || m_proxy->headerData(each, Qt::Horizontal, NotCustomizableRole).toBool())
                continue;
            QAction *action = menu->addAction(ColumnCaption(each));
            action->setCheckable(true);
            action->setChecked(IsColumnVisible(each));
            connect(action, &QAction::toggled, this, [this, each](bool on) { SetColumnVisible(each, on); });
        }
    }
    return menu;
}

void DataGrid::ShowHeaderMenu(const QPoint &position)
{
    QHeaderView *header = m_view->horizontalHeader();
    QMenu *menu = CreateHeaderMenu(header->logicalIndexAt(position));
    // An empty menu would never open and so never close, and deletion on closing would not reach
    // it.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(header->mapToGlobal(position));
}

// Filtering -------------------------------------------------------------------

void DataGrid::SetFilterEnabled(bool enabled)
{
    // This governs what the user is offered: the header menu entries and the controls in the
    // filter bar. A filter set by the program goes on working.
    m_filterEnabled = enabled;
    UpdateFilterBar();
}

void DataGrid::SetFilter(const GridFilter &filter)
{
    m_filter = filter;
    ApplyFilter();
}

void DataGrid::SetColumnFilter(const ColumnFilter &filter)
{
    m_filter.SetColumn(filter);
    ApplyFilter();
}

void DataGrid::ClearFilter()
{
    m_filter.Clear();
    ApplyFilter();
}

void DataGrid::SetFilterActive(bool active)
{
    // The criteria are kept while they are switched off, so the same call brings them back.
    m_filter.SetEnabled(active);
    ApplyFilter();
}

void DataGrid::RestoreFilter(const QByteArray &data)
{
    SetFilter(GridFilter::Restore(data));
}

void DataGrid::ApplyFilter()
{
    // Criteria are held by name; this list pairs them with column numbers once, so that AcceptsRow
    // need not search for names on each row. A name the model lacks is skipped here but stays in
    // the filter, and takes effect when a model with that column is set.
    m_activeFilter.clear();
    if (m_filter.IsActive()) {
        for (const ColumnFilter &filter : m_filter.Columns()) {
            const int column = ColumnByName(filter.column);
            if (column >= 0)
                m_activeFilter.append({column, filter});
        }
    }
    // One rebuild of the group rows for the whole change.
    m_grouping->BeginChange();
    static_cast<GridSortProxy *>(m_proxy)->Refilter();
    m_grouping->EndChange();
    UpdateFilterBar();
    ScheduleSummaries();
}

bool DataGrid::AcceptsRow(int sourceRow) const
{
    if (!m_model)
        return true;
    // A row must match the criteria of all filtered columns; the first one that fails decides. An
    // empty list lets all rows through.
    for (const auto &[column, filter] : m_activeFilter) {
        // The source model is read directly, because the proxy is only now deciding whether this
        // row gets a place in it.
        const QModelIndex index = m_model->index(sourceRow, column);
        if (!GridFilter::Matches(filter, index.data(Qt::DisplayRole).toString(), index.data(m_valueRole)))
            return false;
    }
    return true;
}

void DataGrid::UpdateFilterBar()
{
    // The bar depends on whether there are criteria, not on whether they are in force. If it
    // vanished when switched off, the user could not switch the filter on again.
    m_filterBar->setVisible(!m_filter.IsEmpty());
    m_filterCheck->setChecked(m_filter.IsEnabled());
    m_filterCheck->setVisible(m_filterEnabled);
    m_filterBar->findChild<QToolButton *>(QStringLiteral("FilterClearButton"))->setVisible(m_filterEnabled);
    const QString text = FilterText();
    m_filterLabel->setText(text);
    m_filterLabel->setToolTip(text);
    m_filterLabel->setEnabled(m_filter.IsEnabled());
}

QString DataGrid::FilterText() const
{
    // Filled per column when first needed and gone after this call. Building one column's map
    // reads all of its rows, and a filter may name several values of the same column.
    QHash<QString, QHash<QString, QString>> shown;
    const auto shownOf = [this, &shown](const QString &name) -> const QHash<QString, QString> & {
        auto found = shown.find(name);
        if (found == shown.end())
            found = shown.insert(name, ShownValues(ColumnByName(name)));
        return *found;
    };
    return m_filter.Text(
        [this](const QString &name) {
            const int column = ColumnByName(name);
            return column >= 0 ? ColumnCaption(column) : name;
        },
        [this, &shownOf](const QString &name, const QString &value) { return shownOf(name).value(value, value); },
        [this](const QString &name, const QString &operand) {
            // An operand that reads as the column's type shows as its cells do.
            const int column = ColumnByName(name);
            if (column < 0 || !m_model)
                return operand;
            // The first cell with a value tells the type of the column, and the loop returns there
            // in either case. Text columns, and operands that do not convert, show what was typed.
            for (int row = 0; row < m_model->rowCount(); ++row) {
                const QVariant sample = m_model->index(row, column).data(Qt::DisplayRole);
                if (!sample.isValid() || sample.isNull())
                    continue;
                const QMetaType type = sample.metaType();
                const bool typed = type.id() == QMetaType::Double || type.id() == QMetaType::Int
                                   || type.id() == QMetaType::LongLong || type.id() == QMetaType::QDate
                                   || type.id() == QMetaType::QDateTime;
                QVariant converted(operand.trimmed());
                if (!typed || !converted.convert(type))
                    return operand;
                return ValueText(column, converted);
            }
            return operand;
        });
}

QHash<QString, QString> DataGrid::ShownValues(int column) const
{
    QHash<QString, QString> shown;
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return shown;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QVariant value = m_model->index(row, column).data(Qt::DisplayRole);
        const QString text = value.toString();
        // The raw text is the key, since filters compare by it. Where several cells share a raw
        // text, the first decides how it is shown.
        if (!shown.contains(text))
            shown.insert(text, ValueText(column, value));
    }
    return shown;
}

QStringList DataGrid::ColumnValues(int column) const
{
    QStringList values;
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return values;
    QSet<QString> seen;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QString text = m_model->index(row, column).data(Qt::DisplayRole).toString();
        // The set answers quickly whether a text was seen, while the list is what gets sorted and
        // returned.
        if (!seen.contains(text)) {
            seen.insert(text);
            values << text;
        }
    }
    std::sort(values.begin(), values.end(), [](const QString &a, const QString &b) { return CompareTexts(a, b) < 0; });
    // The hook gets the finished, sorted list and may change it in place; what it leaves is what
    // the filter popup offers.
    if (m_filterValuesHook)
        m_filterValuesHook(column, values);
    return values;
}

void DataGrid::SetFilterValuesHook(FilterValuesHook hook)
{
    m_filterValuesHook = std::move(hook);
}

QWidget *DataGrid::OpenFilterPopup(int column)
{
    if (column < 0 || column >= m_proxy->columnCount())
        return nullptr;
    const QString name = ColumnName(column);
    // Points into the grid's filter and is used only while the popup is being filled. The handlers
    // below do not capture it, because SetColumnFilter changes the filter it points into.
    const ColumnFilter *current = m_filter.Column(name);

    auto *popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("FilterPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(popup);
    layout->addWidget(new QLabel(QStringLiteral("Show rows where %1 is any of:").arg(ColumnCaption(column))));
    auto *values = new QListWidget;
    values->setObjectName(QStringLiteral("FilterValues"));
    const QHash<QString, QString> shown = ShownValues(column);
    for (const QString &value : ColumnValues(column)) {
        const QString text = shown.value(value, value);
        auto *item = new QListWidgetItem(text.isEmpty() ? QStringLiteral("(Blanks)") : text, values);
        // The item shows the formatted text, but the filter has to be given the raw one, so that
        // is kept beside it.
        item->setData(Qt::UserRole, value);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(current && current->values.contains(value) ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(values);
    layout->addWidget(new QLabel(QStringLiteral("and whose value:")));
    auto *conditionRow = new QHBoxLayout;
    auto *op = new QComboBox;
    op->setObjectName(QStringLiteral("FilterOperator"));
    // The data -1 stands for no condition. The operators carry their own numbers, and the tests
    // for 0 or more below rely on none of those being negative.
    op->addItem(QStringLiteral("(any value)"), -1);
    for (FilterOperator each : {FilterOperator::Equals, FilterOperator::NotEquals, FilterOperator::Contains,
                                FilterOperator::BeginsWith, FilterOperator::Greater, FilterOperator::Less})
        op->addItem(GridFilter::OperatorText(each), int(each));
    auto *operand = new QLineEdit;
    operand->setObjectName(QStringLiteral("FilterOperand"));
    if (current && current->condition) {
        op->setCurrentIndex(op->findData(int(current->condition->op)));
        operand->setText(current->condition->operand);
    }
    // Set once by hand, because the connection below reports later changes only and the current
    // choice was made before it existed.
    operand->setEnabled(op->currentData().toInt() >= 0);
    connect(op, &QComboBox::currentIndexChanged, operand,
            [op, operand] { operand->setEnabled(op->currentData().toInt() >= 0); });
    conditionRow->addWidget(op);
    conditionRow->addWidget(operand, 1);
    layout->addLayout(conditionRow);
    auto *buttons = new QHBoxLayout;
    auto *clear = new QPushButton(QStringLiteral("Clear"));
    clear->setObjectName(QStringLiteral("FilterClear"));
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("FilterOk"));
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(clear);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    connect(clear, &QPushButton::clicked, popup, [this, popup, name] {
        SetColumnFilter({name, {}, std::nullopt});
        popup->close();
    });
    connect(ok, &QPushButton::clicked, popup, [this, popup, name, values, op, operand] {
        // Built from nothing instead of from the old filter, so a value the user has unchecked
        // does not linger.
        ColumnFilter filter{name, {}, std::nullopt};
        for (int row = 0; row < values->count(); ++row) {
            if (values->item(row)->checkState() == Qt::Checked)
                filter.values << values->item(row)->data(Qt::UserRole).toString();
        }
        if (op->currentData().toInt() >= 0)
            filter.condition = FilterCondition{FilterOperator(op->currentData().toInt()), operand->text()};
        SetColumnFilter(filter);
        popup->close();
    });

    QHeaderView *header = m_view->horizontalHeader();
    QPoint at = header->mapToGlobal(QPoint(header->sectionViewportPosition(column), header->height()));
    // The whole popup stays on the screen.
    if (const QScreen *screen = QGuiApplication::screenAt(at) ? QGuiApplication::screenAt(at) : this->screen()) {
        const QRect area = screen->availableGeometry();
        // The size is limited to the screen before the position is clamped; otherwise the upper
        // bound could fall below the lower one, which std::clamp does not allow.
        const QSize size = popup->sizeHint().boundedTo(area.size());
        popup->resize(size);
        // On an area from 0 to 1919 a popup 300 wide starts at 1620 at most, so a column at 1800
        // still gets a popup that is fully visible.
        at.setX(std::clamp(at.x(), area.left(), area.right() + 1 - size.width()));
        at.setY(std::clamp(at.y(), area.top(), area.bottom() + 1 - size.height()));
    }
    popup->move(at);
    popup->show();
    return popup;
}

// Grouping --------------------------------------------------------------------

void DataGrid::SetGroupingEnabled(bool enabled)
{
    // Columns already grouped stay grouped; what goes is the box and the entries in the header
    // menu.
    m_groupingEnabled = enabled;
    UpdateGroupByBox();
}

void DataGrid::SetGroupByBoxVisible(bool visible)
{
    m_groupByBoxShown = visible;
    UpdateGroupByBox();
}

bool DataGrid::IsGroupByBoxVisible() const
{
    return m_groupingEnabled && m_groupByBoxShown;
}

void DataGrid::GroupByColumn(int column, int position)
{
    QList<int> columns = GroupedColumns();
    if (column < 0 || column >= m_proxy->columnCount() || columns.contains(column))
        return;
    // A negative position or one past the end appends. With columns 3 and 5 grouped, adding 7 at
    // position 1 gives 3, 7, 5, so 7 becomes the middle level.
    columns.insert(position < 0 || position > columns.size() ? columns.size() : position, column);
    // The box shows the grouping, which is also where it is undone.
    m_groupByBoxShown = true;
    ApplyGrouping(columns);
}

void DataGrid::UngroupColumn(int column)
{
    QList<int> columns = GroupedColumns();
    if (columns.removeAll(column) > 0)
        ApplyGrouping(columns);
}

void DataGrid::ClearGrouping()
{
    ApplyGrouping({});
}

QList<int> DataGrid::GroupedColumns() const
{
    return m_grouping->GroupColumns();
}

bool DataGrid::IsGroupRow(int viewRow) const
{
    return m_grouping->IsGroupRow(viewRow);
}

bool DataGrid::IsGroupExpanded(int viewRow) const
{
    return m_grouping->IsExpanded(viewRow);
}

void DataGrid::SetGroupExpanded(int viewRow, bool expanded, bool recursive)
{
    m_grouping->SetExpanded(viewRow, expanded, recursive);
}

void DataGrid::SetAllGroupsExpanded(bool expanded)
{
    m_grouping->SetAllExpanded(expanded);
}

void DataGrid::ApplyGrouping(const QList<int> &columns)
{
    // The same list again does not rebuild the groups. The box is refreshed in any case, since its
    // own visibility may have changed without the grouping.
    if (columns != GroupedColumns())
        m_grouping->SetGroupColumns(columns);
    UpdateGroupByBox();
    m_view->viewport()->update();
}

void DataGrid::UpdateGroupByBox()
{
    const QList<QWidget *> chips = m_groupByBox->findChildren<QWidget *>(QStringLiteral("GroupChip"));
    for (QWidget *chip : chips)
        delete chip;
    const QList<int> columns = GroupedColumns();
    auto *layout = static_cast<QHBoxLayout *>(m_groupByBox->layout());
    for (int i = 0; i < columns.size(); ++i) {
        const int column = columns.at(i);
        auto *chip = new QFrame;
        chip->setObjectName(QStringLiteral("GroupChip"));
        chip->setFrameShape(QFrame::StyledPanel);
        chip->setBackgroundRole(QPalette::Button);
        chip->setAutoFillBackground(true);
        auto *chipLayout = new QHBoxLayout(chip);
        chipLayout->setContentsMargins(6, 1, 1, 1);
        chipLayout->setSpacing(2);
        chipLayout->addWidget(new QLabel(ColumnCaption(column)));
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("UngroupButton"));
        remove->setText(QStringLiteral("\u00D7"));
        remove->setToolTip(QStringLiteral("Remove from Grouping"));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, column] { UngroupColumn(column); });
        chipLayout->addWidget(remove);
        // Nested groups step down to the right.
        chip->setContentsMargins(0, i * 2, 0, 0);
        // The chip's index is its grouping level, and the hint and the stretch are pushed along
        // behind the chips.
        layout->insertWidget(i, chip);
    }
    m_groupByHint->setVisible(columns.isEmpty());
    m_groupByBox->setVisible(IsGroupByBoxVisible());
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Only these reach the grid. Others come also while the view is being
    // destroyed, when its parts may no longer be asked.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Resize:
    case QEvent::ContextMenu:
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    // A header dragged onto the group-by box groups by its column.
    QHeaderView *header = m_view->horizontalHeader();
    if (watched == header->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // Another button, or a press beyond the last header, is recorded as -1, so the release
            // that follows is not taken for a drop.
            m_pressedSection = mouse->button() == Qt::LeftButton ? header->logicalIndexAt(mouse->position().toPoint())
                                                                 : -1;
            // The header moves the section itself during a drag, so its place has to be noted at
            // the press to be put back after a drop on the box.
            m_pressedVisual = m_pressedSection >= 0 ? header->visualIndex(m_pressedSection) : -1;
        } else if (event->type() == QEvent::MouseButtonRelease && m_pressedSection >= 0) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const int section = m_pressedSection;
            const int visual = m_pressedVisual;
            // Forgotten at each left or other release, wherever it happens, so an old press cannot
            // group a column later.
            m_pressedSection = -1;
            if (IsGroupByBoxVisible()
                && m_groupByBox->rect().contains(m_groupByBox->mapFromGlobal(mouse->globalPosition().toPoint()))) {
                // This filter runs before the header sees the release. Waiting for the event loop
                // lets the header finish its drag first; only then is the column moved back to
                // where it was and grouped.
                QTimer::singleShot(0, this, [this, section, visual] {
                    QHeaderView *header = m_view->horizontalHeader();
                    header->moveSection(header->visualIndex(section), visual);
                    GroupByColumn(section);
                });
            }
        }
        // The event is passed on, so that sorting by a click, resizing and moving sections go on
        // working.
        return QWidget::eventFilter(watched, event);
    }
    // The view has yet to handle this resize itself, so the new width is shared out afterwards.
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { ApplyAutoWidth(); });
    if ((watched == m_view || watched == m_view->viewport()) && event->type() == QEvent::ContextMenu) {
        const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        // The signal goes out before the menu opens, so that a directly connected receiver can
        // adapt the menu to the current row first.
        emit PopupMenuRequested(menuEvent->globalPos());
        if (m_popupMenu)
            m_popupMenu->popup(menuEvent->globalPos());
        // The event ends here, whether a menu is set or not, and the view does no handling of its
        // own.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korv

/*
 * Shows one group of attributes as a grid under a header that folds it away. LoadGroup opens the
 * data tables and BuildGrid turns them into columns, rows and cells, in that order, joined by two
 * maps from table ids to model positions. The cells keep attribute ids, and the model looks up the
 * text each time it is asked, so the grid holds no copy of the values. Changes of size are not
 * handled on the spot: RequestResize posts a message to the main window for the enclosing info
 * frame, and AdjustHeight works out the height from the rows.
 */
#include "fTabularGroup.h"

#include "dmDataAbstract.h"
#include "fMain.h"
#include "fTabularInfo.h"
#include "kxAttributeStructure.h"
#include "qelMiscFuncs.h"
#include "uApplicationServices.h"
#include "uAttributeRows.h"
#include "uBrowserState.h"
#include "widgets/DataGrid.h"
#include "PrivateMessage.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace korv {
namespace {

// The order column is a hidden sort key, the caption column names the row, and the table's own
// columns start at 2.
constexpr int OrderColumn = 0;
constexpr int CaptionColumn = 1;
constexpr int FirstValueColumn = 2;

// The result can be null for an id the structure does not hold, so callers test it.
TkxAttribute *FindAttribute(int attributeId)
{
    return BrowserState()->GetAttributeStructure()->Categories()->FindAttribute(attributeId);
}

// A null attribute or an unknown type counts as not an image. The type name is compared without
// regard to case.
bool IsImageAttribute(const TkxAttribute *attribute)
{
    const TkxAttributeType *type = attribute ? BrowserState()->FindAttributeType(attribute->AttributeTypeId) : nullptr;
    return type && type->AttributeType.compare(QStringLiteral("Image"), Qt::CaseInsensitive) == 0;
}

} // namespace

// --- TTabularCellModel ----------------------------------------------------------

TkxAttribute *TTabularCellModel::AttributeOf(const QModelIndex &index) const
{
    if (index.column() < FirstValueColumn)
        return nullptr;
    // Reads the id straight from the base class, past the data() override, which itself calls this
    // method.
    const QVariant id = QStandardItemModel::data(index, AttributeIdRole);
    // A cell without an id holds fixed text and yields null, as does an id that the structure does
    // not know.
    return id.isValid() ? FindAttribute(id.toInt()) : nullptr;
}

bool TTabularCellModel::IsImageCell(const QModelIndex &index) const
{
    return IsImageAttribute(AttributeOf(index));
}

// Display text and colours are worked out on each request, so a repaint is enough to show a
// changed attribute value.
QVariant TTabularCellModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (index.column() >= FirstValueColumn) {
        if (role == Qt::DisplayRole) {
            // Only cells that name an attribute are looked up: a fixed text
            // that reads like an id stays a text.
            if (const TkxAttribute *attribute = AttributeOf(index))
                return BrowserState()->GetAttributeDisplayText(attribute);
            // Without a found attribute the stored text shows: the fixed text, or the id's digits
            // if the id is unknown, such as "215" for attribute 215.
            return QStandardItemModel::data(index, StoredTextRole);
        }
        if (role == Qt::ForegroundRole && IsImageCell(index))
            return QBrush(ApplicationServices()->GetAccentColor());
    } else if (index.column() == CaptionColumn) {
        // Paints captions in button colours so that they look like row headers.
        if (role == Qt::BackgroundRole)
            return QApplication::palette().brush(QPalette::Button);
        if (role == Qt::ForegroundRole)
            return QApplication::palette().brush(QPalette::ButtonText);
    }
    return QStandardItemModel::data(index, role);
}

// --- TTabularGroupFrame ---------------------------------------------------------

TTabularGroupFrame::TTabularGroupFrame(QWidget *parent)
    : QFrame(parent), m_headerPanel(new QFrame(this)), m_expandButton(new QToolButton(m_headerPanel)),
      m_headerLabel(new QLabel(m_headerPanel)), m_grid(new DataGrid(this)), m_cells(new TTabularCellModel(this))
{
    setObjectName(QStringLiteral("TabularGroupFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_headerPanel->setObjectName(QStringLiteral("HeaderPanel"));
    m_headerPanel->setFixedHeight(HeaderHeight);
    m_headerPanel->setAutoFillBackground(true);
    m_headerPanel->setBackgroundRole(QPalette::Button);
    m_headerPanel->setFrameShape(QFrame::StyledPanel);
    m_headerPanel->installEventFilter(this);
    m_expandButton->setObjectName(QStringLiteral("ExpandButton"));
    m_expandButton->setCheckable(true);
    // Checked before the signal is connected, so the handler does not run during construction; the
    // arrow is set by hand to match.
    m_expandButton->setChecked(true);
    m_expandButton->setAutoRaise(true);
    m_expandButton->setArrowType(Qt::DownArrow);
    m_expandButton->setGeometry(6, (HeaderHeight - 13) / 2, 13, 13);
    // The text starts right of the button, which ends at 6 + 13 = 19. The fixed width spares
    // resizing the label along with the frame.
    m_headerLabel->setGeometry(24, 0, 2000, HeaderHeight);
    QFont bold = m_headerLabel->font();
    bold.setBold(true);
    m_headerLabel->setFont(bold);
    // Lets a double click on the text fall through to the header panel, where the event filter
    // folds the group.
    m_headerLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Serves clicks on the button and SetExpanded alike, so the arrow, the grid and the height
    // cannot drift apart.
    connect(m_expandButton, &QToolButton::toggled, this, [this](bool expanded) {
        m_expandButton->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
        m_grid->setVisible(expanded);
        RequestResize();
    });
    layout->addWidget(m_headerPanel);

    m_grid->setObjectName(QStringLiteral("TabularGrid"));
    m_grid->SetModel(m_cells);
    m_grid->SetFilterEnabled(false);
    m_grid->SetGroupingEnabled(false);
    m_grid->SetCustomization(false);
    m_grid->SetGroupByBoxVisible(false);
    m_grid->SetEditable(false);
    // The user cannot re-sort; BuildGrid sorts by the order column itself.
    m_grid->SetSortingEnabled(false);
    m_grid->SetEmptyText(QString());
    QTableView *view = m_grid->View();
    // The frame grows to hold its rows, so the grid does not scroll by bars of its own.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setTabKeyNavigation(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->horizontalHeader()->setSectionsMovable(false);
    // Three objects are watched because the events arrive at different places: focus at the view,
    // mouse releases at its viewport and resizing at the grid.
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);
    // A Qt view gets a new selection model along with its model, so this connection has to come
    // after SetModel.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { emit FocusedCellChanged(this); });
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { RequestResize(); });
    connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // The view's row numbers follow the sort order, so the row is translated before the cell
        // is looked up in m_cells. A negative result means no record, and the click is dropped.
        const int sourceRow = m_grid->SourceRow(index.row());
        if (sourceRow >= 0)
            emit CellClicked(this, m_cells->index(sourceRow, index.column()));
    });
    layout->addWidget(m_grid, 1);
    // Stays disabled until LoadGroup has found a group.
    m_grid->setEnabled(false);
}

TTabularGroupFrame::~TTabularGroupFrame() = default;

// The button's checked state is the sole record of whether the group is open.
bool TTabularGroupFrame::IsExpanded() const
{
    return m_expandButton->isChecked();
}

void TTabularGroupFrame::SetExpanded(bool expanded)
{
    // Qt emits toggled on a real change only, so setting the current state again has no effect.
    m_expandButton->setChecked(expanded);
}

int TTabularGroupFrame::RecordCount() const
{
    return m_cells->rowCount();
}

// The caption column is counted, so a result of 2 means one value column.
int TTabularGroupFrame::VisibleColumnCount() const
{
    int count = 0;
    for (int column = 0; column < m_cells->columnCount(); ++column)
        if (m_grid->IsColumnVisible(column))
            ++count;
    return count;
}

// Needs an open group table with a record in it; otherwise the grid is disabled and nothing is
// rebuilt. The three detail tables are opened here if they are not yet active.
void TTabularGroupFrame::LoadGroup()
{
    TDataAbstractData *tables = DataAbstractData();
    TDADataTable *groups = tables ? tables->HorizontalGroupTable() : nullptr;
    if (!groups || !groups->Active() || groups->IsEmpty()) {
        m_grid->setEnabled(false);
        return;
    }
    for (TDADataTable *table :
         {tables->HorizontalColumnTable(), tables->HorizontalRowTable(), tables->HorizontalCellTable()}) {
        if (!table->Active())
            table->Open();
    }
    m_headerLabel->setText(groups->AsString(groups->FieldByName(QStringLiteral("Caption"))));
    if (!tables->HorizontalColumnTable()->IsEmpty() && !tables->HorizontalRowTable()->IsEmpty())
        BuildGrid();
    m_grid->setEnabled(true);
}

// Works for rows and columns alike, as the field name says which id to compare. Fixed texts,
// unknown attributes and attributes with empty display text do not count. It scans all cells for
// each id and stops at the first match.
bool TTabularGroupFrame::HasNonBlankCell(TDADataTable *cells, const QString &field, int id) const
{
    const int idField = cells->FieldByName(field);
    const int attributeField = cells->FieldByName(QStringLiteral("AttributeId"));
    for (int row = 0; row < cells->RecordCount(); ++row) {
        if (cells->ViewValue(row, idField).toInt() != id)
            continue;
        const QVariant attributeId = cells->ViewValue(row, attributeField);
        if (!attributeId.isValid())
            continue;
        const TkxAttribute *attribute = FindAttribute(attributeId.toInt());
        if (attribute && !BrowserState()->GetAttributeDisplayText(attribute).isEmpty())
            return true;
    }
    return false;
}

// Columns come before rows, because each row gets one item per column, and cells come last,
// because they need both maps. Blanks are removed after filling, when the texts can be read.
void TTabularGroupFrame::BuildGrid()
{
    TDataAbstractData *tables = DataAbstractData();
    {
        BusyCursorScope busy;
        m_grid->SetColumnAutoWidth(false);
        // Painting is held back during the build and must be switched on again on both ways out,
        // or the grid would stay frozen after an exception.
        m_grid->setUpdatesEnabled(false);
        try {
            m_cells->clear();
            BuildColumns(tables->HorizontalColumnTable(), tables->HorizontalCellTable());
            BuildRows(tables->HorizontalRowTable(), tables->HorizontalCellTable());
            FillCells(tables->HorizontalCellTable());
            for (int column = 0; column < m_cells->columnCount(); ++column) {
                m_grid->SetColumnVisible(column, column != OrderColumn);
                const QVariant width = m_cells->headerData(column, Qt::Horizontal, TTabularCellModel::HintWidthRole);
                if (width.isValid())
                    m_grid->SetColumnWidth(column, width.toInt());
            }
            // The rows were appended in table order; this puts them in the order given by their
            // sort key.
            m_grid->SortByColumn(OrderColumn, Qt::AscendingOrder);
        } catch (...) {
            m_grid->setUpdatesEnabled(true);
            throw;
        }
        m_grid->setUpdatesEnabled(true);
    }
    if (BrowserState()->HideBlankValues())
        RemoveBlanks();
    else
        setVisible(true);
    RequestResize();
    BestFit();
    // More than one visible column means at least one value column besides the caption, so there
    // is a cell to focus.
    if (RecordCount() > 0 && VisibleColumnCount() > 1)
        FocusFirstCell();
}

// With blanks hidden, a column without a filled attribute is left out and gets no map entry, which
// makes FillCells skip its cells. For ids 10, 11 and 12 with 11 blank, the map holds 10 at column
// 2 and 12 at column 3.
void TTabularGroupFrame::BuildColumns(TDADataTable *columns, TDADataTable *cells)
{
    m_columnMap.clear();
    m_cells->setColumnCount(FirstValueColumn);
    m_cells->setHeaderData(OrderColumn, Qt::Horizontal, QStringLiteral("Order"));
    m_cells->setHeaderData(CaptionColumn, Qt::Horizontal, QString());
    const bool hideBlanks = BrowserState()->HideBlankValues();
    const int idField = columns->FieldByName(QStringLiteral("ColumnId"));
    const int captionField = columns->FieldByName(QStringLiteral("Caption"));
    const int hintField = columns->FieldByName(QStringLiteral("WidthHint"));
    for (int row = 0; row < columns->RecordCount(); ++row) {
        const int columnId = columns->ViewValue(row, idField).toInt();
        if (hideBlanks && !HasNonBlankCell(cells, QStringLiteral("ColumnId"), columnId))
            continue;
        const int column = m_cells->columnCount();
        m_cells->setColumnCount(column + 1);
        m_cells->setHeaderData(column, Qt::Horizontal, columns->ViewValue(row, captionField).toString());
        // The width is parked in the header under its own role until BuildGrid applies it to the
        // grid.
        m_cells->setHeaderData(column, Qt::Horizontal, TabularColumnWidth(columns->ViewValue(row, hintField).toInt()),
                               TTabularCellModel::HintWidthRole);
        m_columnMap.insert(columnId, column);
    }
}

void TTabularGroupFrame::BuildRows(TDADataTable *rows, TDADataTable *cells)
{
    m_rowMap.clear();
    const int idField = rows->FieldByName(QStringLiteral("RowId"));
    const int captionField = rows->FieldByName(QStringLiteral("Caption"));
    const int orderField = rows->FieldByName(QStringLiteral("Order"));
    for (int row = 0; row < rows->RecordCount(); ++row) {
        const int rowId = rows->ViewValue(row, idField).toInt();
        // A row of fixed texts or blank attributes only never shows.
        if (!HasNonBlankCell(cells, QStringLiteral("RowId"), rowId))
            continue;
        QList<QStandardItem *> items;
        auto *order = new QStandardItem;
        // Stored as a number, not text, so that 10 sorts after 9.
        order->setData(double(TabularRowOrder(rows->ViewValue(row, orderField).toInt())), Qt::DisplayRole);
        items << order << new QStandardItem(rows->ViewValue(row, captionField).toString());
        // Each value column gets an empty item, because FillCells uses the item at a position
        // without testing for null.
        for (int column = FirstValueColumn; column < m_cells->columnCount(); ++column)
            items << new QStandardItem;
        for (QStandardItem *item : std::as_const(items))
            item->setEditable(false);
        m_cells->appendRow(items);
        // The positions are valid for FillCells, which runs next. RemoveBlanks does not update the
        // map when it deletes rows.
        m_rowMap.insert(rowId, m_cells->rowCount() - 1);
    }
}

void TTabularGroupFrame::FillCells(TDADataTable *cells)
{
    const int columnField = cells->FieldByName(QStringLiteral("ColumnId"));
    const int rowField = cells->FieldByName(QStringLiteral("RowId"));
    const int attributeField = cells->FieldByName(QStringLiteral("AttributeId"));
    const int textField = cells->FieldByName(QStringLiteral("StaticText"));
    for (int row = 0; row < cells->RecordCount(); ++row) {
        const auto column = m_columnMap.constFind(cells->ViewValue(row, columnField).toInt());
        const auto record = m_rowMap.constFind(cells->ViewValue(row, rowField).toInt());
        // The cell belongs to a row or column that was left out as blank.
        if (column == m_columnMap.cend() || record == m_rowMap.cend())
            continue;
        QStandardItem *item = m_cells->item(*record, *column);
        const QVariant attributeId = cells->ViewValue(row, attributeField);
        // A valid attribute id wins over the fixed text. Its digits are also kept as stored text,
        // which data() falls back on.
        if (attributeId.isValid()) {
            item->setData(attributeId.toInt(), TTabularCellModel::AttributeIdRole);
            item->setData(QString::number(attributeId.toInt()), TTabularCellModel::StoredTextRole);
        } else {
            item->setData(cells->ViewValue(row, textField).toString(), TTabularCellModel::StoredTextRole);
        }
    }
}

// Judges cells by the text they display, so a fixed text counts as filled here, unlike in
// HasNonBlankCell. Rows go first, and columns are then judged by the rows that remain.
void TTabularGroupFrame::RemoveBlanks()
{
    const auto blank = [this](int row, int column) {
        return m_cells->index(row, column).data().toString().isEmpty();
    };
    // Runs from the last row up, since removing a row shifts the ones after it.
    for (int row = m_cells->rowCount() - 1; row >= 0; --row) {
        bool empty = true;
        for (int column = FirstValueColumn; column < m_cells->columnCount() && empty; ++column)
            empty = blank(row, column);
        if (empty)
            m_cells->removeRow(row);
    }
    for (int column = m_cells->columnCount() - 1; column >= FirstValueColumn; --column) {
        bool empty = true;
        for (int row = 0; row < m_cells->rowCount() && empty; ++row)
            empty = blank(row, column);
        // Columns are hidden, not removed, so the numbers of the other columns stay the same.
        if (empty)
            m_grid->SetColumnVisible(column, false);
    }
    // With no rows left, the loop above has hidden all value columns. The count is then 1 for the
    // caption, and the whole frame disappears.
    setVisible(m_cells->rowCount() > 0 || VisibleColumnCount() > 2);
}

// Fits the visible value columns to their contents up to BestFitMaxWidth; the caption has no such
// limit. Changed widths raise sectionResized, which asks for a new group height.
void TTabularGroupFrame::BestFit()
{
    QTableView *view = m_grid->View();
    if (m_cells->columnCount() <= CaptionColumn)
        return;
    for (int column = FirstValueColumn; column < m_cells->columnCount(); ++column) {
        if (!m_grid->IsColumnVisible(column))
            continue;
        view->resizeColumnToContents(column);
        if (view->columnWidth(column) > BestFitMaxWidth)
            view->setColumnWidth(column, BestFitMaxWidth);
    }
    view->resizeColumnToContents(CaptionColumn);
}

void TTabularGroupFrame::FocusFirstCell()
{
    QTableView *view = m_grid->View();
    for (int column = FirstValueColumn; column < m_cells->columnCount(); ++column) {
        if (m_grid->IsColumnVisible(column)) {
            // Row 0 is taken from the view's model, so it is the first row in sorted order and not
            // the first one appended.
            view->setCurrentIndex(view->model()->index(0, column));
            return;
        }
    }
}

void TTabularGroupFrame::ClearFocusedCell()
{
    QTableView *view = m_grid->View();
    view->clearSelection();
    // Clearing the current index also emits FocusedCellChanged if a cell was current, so listeners
    // must cope with there being none.
    view->selectionModel()->clearCurrentIndex();
    if (view->hasFocus())
        view->clearFocus();
}

// Looks up the parents for the enclosing info frame and does nothing outside one. The work is
// posted, because callers such as resizeEvent are still in the middle of a layout change.
void TTabularGroupFrame::RequestResize()
{
    QObject *owner = parent();
    while (owner && !qobject_cast<TTabularInfoFrame *>(owner))
        owner = owner->parent();
    if (!owner)
        return;
    if (QObject *window = MainWindowTarget())
        PostPrivateObjectMessage(window, WM_RESIZE_GROUPS, owner);
}

void TTabularGroupFrame::AdjustHeight()
{
    // Setting the height can trigger resizing that leads back here; the flag stops such a nested
    // call.
    if (m_adjusting)
        return;
    m_adjusting = true;
    if (!IsExpanded()) {
        setFixedHeight(m_headerPanel->height());
    } else {
        QTableView *view = m_grid->View();
        int sum = 0;
        // Three rows of 20, a header of 24 and a frame width of 1 give 60 + 24 + 2 = 86, added to
        // the header panel's height. Print mode adds 1 per row and takes off 2 at the end, which
        // makes 87.
        for (int row = 0; row < view->model()->rowCount(); ++row)
            sum += view->rowHeight(row) + (m_printMode ? 1 : 0);
        // Tests for explicit hiding, so the header still counts while the frame itself is not on
        // screen.
        sum += view->horizontalHeader()->isHidden() ? 0 : view->horizontalHeader()->sizeHint().height();
        if (view->horizontalScrollBar()->isVisible())
            sum += QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        sum += 2 * view->frameWidth();
        if (m_printMode)
            sum -= 2;
        setFixedHeight(m_headerPanel->height() + sum);
    }
    m_adjusting = false;
}

// Switches to black lines on white and hides the expand button; empty style sheets bring the
// normal look back. The flag also changes the sum in AdjustHeight, which is not called from here.
void TTabularGroupFrame::SetPrintMode(bool on)
{
    m_printMode = on;
    QTableView *view = m_grid->View();
    if (on) {
        view->horizontalHeader()->setStyleSheet(
            QStringLiteral("QHeaderView::section { background-color: white; color: black; border: 1px solid black; }"));
        view->setStyleSheet(QStringLiteral("QTableView { gridline-color: black; background-color: white; }"));
        m_expandButton->hide();
    } else {
        view->horizontalHeader()->setStyleSheet(QString());
        view->setStyleSheet(QString());
        m_expandButton->show();
    }
}

bool TTabularGroupFrame::eventFilter(QObject *watched, QEvent *event)
{
    QTableView *view = m_grid->View();
    if (watched == m_headerPanel && event->type() == QEvent::MouseButtonDblClick) {
        SetExpanded(!IsExpanded());
        // The double click is used up here; the other events go on to the base class.
        return true;
    }
    if (watched == m_grid && event->type() == QEvent::Resize) {
        // The grid's width changed: the columns fit their contents again.
        if (VisibleColumnCount() > 0)
            BestFit();
    } else if (watched == view && event->type() == QEvent::FocusIn) {
        emit GridEntered(this);
    } else if (watched == view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = view->indexAt(mouse->position().toPoint());
        TMainForm *form = MainForm();
        // The edit menu opens on value cells alone, not on captions or empty space, and needs a
        // main form that has one.
        if (mouse->button() == Qt::RightButton && index.isValid() && index.column() > CaptionColumn && form
            && form->EditPopup())
            form->EditPopup()->popup(mouse->globalPosition().toPoint());
    }
    return QFrame::eventFilter(watched, event);
}

void TTabularGroupFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // This settles by itself, because setting a height that is already in force causes no further
    // resize event.
    RequestResize();
}

} // namespace korv

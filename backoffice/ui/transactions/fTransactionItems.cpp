/*
 * Edits the item lines of an estimate, sales order or invoice in a grid, with drop-down pickers
 * for the item, tax code and class. The line model holds the data; the grid, its delegate and the
 * pickers read it and write back to it, finding their line through the grid's current cell, so the
 * focus has to be on the right line before a picker opens. Mouse clicks and keys pass through one
 * event filter, which sends them to the grid's key handler or the open picker. A load replaces the
 * model's lines, and a save writes the model back to the transaction, so text in an open cell
 * editor has to be committed first. Stock, tax code and scan messages are shown as dialogs by the
 * same widget.
 */
#include "fTransactionItems.h"

#include "BlockingCall.h"
#include "GridViewDefaults.h"
#include "dmScheduling.h"
#include "fClassSelect.h"
#include "fInventorySelect.h"
#include "fTaxCodeSelect.h"
#include "ibqComponents.h"
#include "kxApplicationContext.h"
#include "qelMiscFuncs.h"
#include "uProgramTitle.h"
#include "uQBClasses.h"
#include "uQBInventoryItems.h"
#include "uQBSalesTaxCodes.h"
#include "uDropDownEdit.h"
#include "uSelectTree.h"
#include "widgets/DataGrid.h"
#include "widgets/StatusBar.h"
#include "widgets/ReadableColor.h"
#include "widgets/TaskDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

namespace korv {

using M = TTransactionLineModel;

// Line edits for the typed cells, the pickers for the Item, Class and Tax
// Code cells; quantities of percentage lines in grey.
class TLineItemDelegate : public QStyledItemDelegate {
public:
    explicit TLineItemDelegate(TTransactionItemsFrame *frame) : QStyledItemDelegate(frame), m_frame(frame) {}

    // Picker cells get no inline editor: the drop-down is queued, so it opens after the view has
    // finished its own edit call, and null tells the view that nothing was opened. Other cells get
    // a line edit once PrepareCellEdit has let the line be edited.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        switch (index.column()) {
        case M::ItemNameColumn:
            QMetaObject::invokeMethod(m_frame, [f = m_frame] { f->OpenItemDropDown(); }, Qt::QueuedConnection);
            return nullptr;
        case M::TaxCodeNameColumn:
            QMetaObject::invokeMethod(m_frame, [f = m_frame] { f->OpenTaxCodeDropDown(); }, Qt::QueuedConnection);
            return nullptr;
        case M::ClassNameColumn:
            QMetaObject::invokeMethod(m_frame, [f = m_frame] { f->OpenClassDropDown(); }, Qt::QueuedConnection);
            return nullptr;
        default: {
            if (!m_frame->PrepareCellEdit(index.row()))
                return nullptr;
            auto *edit = new QLineEdit(parent);
            edit->setFrame(false);
            if (index.column() != M::DescriptionColumn)
                edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return edit;
        }
        }
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(index.data(Qt::DisplayRole).toString());
    }
    // Hands the text to the model as typed. A refusal with an error text brings up a dialog; a
    // refusal without one passes silently.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (!edit)
            return;
        if (!model->setData(index, edit->text()) && !m_frame->m_lines->LastError().isEmpty())
            m_frame->ShowEditError(m_frame->m_lines->LastError());
    }

    // Tab in an open editor takes its text and goes on as Tab in the grid
    // does; the item view's own way would open the next cell's picker.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                // The commit has to come before the close, which gives the editor up, and both
                // before the move, so the text lands in the cell it was typed in. NoHint keeps the
                // view from choosing a next cell itself, since TabFromCell does that.
                emit commitData(editor);
                emit closeEditor(editor, NoHint);
                m_frame->TabFromCell(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier),
                                     key->modifiers() & Qt::ControlModifier);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

protected:
    // The row is used directly as the line's index, which holds while the grid neither sorts,
    // filters nor groups.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == M::QuantityColumn && m_frame->m_lines->Line(index.row()).IsPercentage())
            option->palette.setColor(QPalette::Text, option->palette.color(QPalette::Disabled, QPalette::Text));
    }

private:
    TTransactionItemsFrame *m_frame;
};

namespace {

// The drop-downs' designed sizes; the item list's grows to show its columns.
constexpr QSize ItemDropDownSize(450, 200);
constexpr QSize TaxCodeDropDownSize(200, 100);
constexpr QSize ClassDropDownSize(250, 150);

// Adds the program's base name to the operation and logs the milliseconds since the timer started.
// Without an application context nothing is logged.
void LogElapsed(const QString &operation, const QElapsedTimer &timer)
{
    if (TkxApplicationContext *context = ApplicationContext())
        context->LogRemoteCall(ProgramBaseName() + u':' + operation, -1, timer.elapsed());
}

// The active window is disabled while a drop-down is prepared.
class DisabledActiveWindow {
public:
    DisabledActiveWindow() : m_window(QApplication::activeWindow())
    {
        if (m_window)
            m_window->setEnabled(false);
    }
    ~DisabledActiveWindow()
    {
        if (m_window)
            m_window->setEnabled(true);
    }
    DisabledActiveWindow(const DisabledActiveWindow &) = delete;
    DisabledActiveWindow &operator=(const DisabledActiveWindow &) = delete;

private:
    // A guarded pointer, because the window may be destroyed before the scope ends; the destructor
    // then finds null and leaves it alone.
    QPointer<QWidget> m_window;
};

// The column headers with the new-item row below them: one grid row high,
// its text in the grey of disabled text.
class TNewItemRowHeader : public QHeaderView {
public:
    TNewItemRowHeader(QTableView *view, std::function<void()> clicked)
        : QHeaderView(Qt::Horizontal, view), m_view(view), m_clicked(std::move(clicked))
    {
        setSectionsClickable(true);
        setHighlightSections(false);
    }

    // Qt's table view lays itself out again on geometriesChanged, so showing or hiding the row
    // also moves the lines below the header. A call that changes nothing returns early and causes
    // no layout.
    void SetRowShown(bool shown)
    {
        if (shown == m_shown)
            return;
        m_shown = shown;
        updateGeometry();
        emit geometriesChanged();
        viewport()->update();
    }
    bool IsRowShown() const { return m_shown; }
    // Zero while the row is hidden, so the size hint and the section painting fall back to a plain
    // header without a case of their own.
    int RowHeight() const { return m_shown ? m_view->verticalHeader()->defaultSectionSize() : 0; }
    // The strip at the bottom of the header. With column titles 24 pixels high and grid rows of
    // 20, the size hint is 44 and the strip covers y 24 to 43.
    QRect RowRect() const { return QRect(0, viewport()->height() - RowHeight(), viewport()->width(), RowHeight()); }

    QSize sizeHint() const override
    {
        QSize size = QHeaderView::sizeHint();
        size.rheight() += RowHeight();
        return size;
    }

protected:
    // Sections span the full height of the header, so each is painted shorter by the row's height;
    // otherwise its title would be centred over both parts and run into the new-item row.
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        QHeaderView::paintSection(painter, rect.adjusted(0, 0, 0, -RowHeight()), logicalIndex);
    }
    // The base class paints the sections first and has finished with the viewport before a second
    // painter is opened on it for the row.
    void paintEvent(QPaintEvent *event) override
    {
        QHeaderView::paintEvent(event);
        if (!m_shown)
            return;
        QPainter painter(viewport());
        const QRect row = RowRect();
        painter.fillRect(row, m_view->palette().brush(QPalette::Base));
        painter.setPen(m_view->palette().color(QPalette::Midlight));
        painter.drawLine(row.bottomLeft(), row.bottomRight());
        // Faded as a hint, yet read as much as the lines' text.
        painter.setPen(ReadableOn(m_view->palette().color(QPalette::Disabled, QPalette::Text),
                                  m_view->palette().color(QPalette::Base)));
        painter.drawText(row.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         TTransactionItemsFrame::NewItemRowText());
    }
    // A press inside the row is kept from the base class whatever the button, so it does not count
    // as a press on the column title above it. The left button alone adds a line.
    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        if (m_shown && RowRect().contains(at)) {
            if (event->button() == Qt::LeftButton)
                m_clicked();
            event->accept();
            return;
        }
        QHeaderView::mousePressEvent(event);
    }

private:
    QTableView *m_view;
    std::function<void()> m_clicked;
    bool m_shown = true;
};

bool IsEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// A line counts as blank with no item, description or quantity and an amount that is missing or
// zero. A description alone is enough to keep it, so a line of pure text is neither reused for a
// new item nor dropped.
bool IsBlank(const TTransactionLine &line)
{
    return !line.IsUsed() && line.ItemName.isEmpty() && line.Description.isEmpty() && line.Quantity == 0
           && line.Amount.value_or(0) == 0;
}

} // namespace

// The three pickers are created without a parent because MakeDropDown places them in top-level
// popups, which then own them. The model and the grid are children of the frame.
TTransactionItemsFrame::TTransactionItemsFrame(QWidget *owner)
    : TBasePage(owner), m_lines(new TTransactionLineModel(*SchedulingData(), this)), m_grid(new DataGrid(this)),
      m_inventorySelect(new TInventorySelectPage(nullptr)), m_taxCodeSelect(new TTaxCodeSelectFrame(nullptr)),
      m_classSelect(new TClassSelectPage(nullptr))
{
    setObjectName(QStringLiteral("TransactionItems"));
    // The grid inside takes the focus; the frame around it shows none.
    setFocusPolicy(Qt::NoFocus);
    m_lines->SetPrompts(this);

    m_grid->setObjectName(QStringLiteral("ItemGrid"));
    m_grid->View()->setObjectName(QStringLiteral("ItemView"));
    // Installed before column widths and visibility are set, since the header view is what stores
    // both; swapping it later would lose them.
    auto *header = new TNewItemRowHeader(m_grid->View(), [this] { AddNewItemLine(); });
    header->setObjectName(QStringLiteral("NewItemRow"));
    // Grouping, filtering and customizing stay off here, so the grid's own
    // header (its group-by drag and its menu) is not missed.
    m_grid->View()->setHorizontalHeader(header);
    m_grid->SetModel(m_lines);
    ApplyGridViewDefaults(m_grid, true);
    // With sorting, filtering and grouping off, the rows of the view stand in the order of the
    // lines. FocusLine and the delegate rely on this when they take a line's index for a view row.
    m_grid->SetSortingEnabled(false);
    m_grid->SetFilterEnabled(false);
    m_grid->SetGroupingEnabled(false);
    m_grid->SetGroupByBoxVisible(false);
    m_grid->SetCustomization(false);
    m_grid->SetGridLines(DataGrid::GridLines::Horizontal);
    QTableView *view = m_grid->View();
    view->setItemDelegate(new TLineItemDelegate(this));
    // Tab goes from cell to cell in the key handler below, which lets it
    // leave the grid past the last cell.
    view->setTabKeyNavigation(false);
    KeyboardStatePanel::SetInsertKeyTaken(view);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAlternatingRowColors(true);
    // The rows are white in every look, so their text is the black that
    // goes with white: a dark look's light text could only be darkened to
    // a grey that barely reads there.
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(239, 244, 250));
    // The Disabled group keeps its own text colour: the delegate takes it for the quantities of
    // percentage lines and the header for the hint in the new-item row.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Text, Qt::black);
    view->setPalette(palette);
    view->installEventFilter(this);
    // Connected after SetModel, because a view gets a new selection model along with its model and
    // a connection to the old one would be lost. An invalid current index is passed on as -1,
    // which counts as having left the new line.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { DropUnusedNewLine(current.isValid() ? FocusedLine() : -1); });
    // These columns carry ids, rates and flags of the line. They stay in the model but out of
    // sight, and TabColumns skips them as hidden.
    for (int column : {M::ItemIdColumn, M::GroupIdColumn, M::GroupNameColumn, M::ClassIdColumn, M::RateColumn,
                       M::RatePercentColumn, M::PriceLevelIdColumn, M::PriceLevelNameColumn, M::TaxCodeIdColumn,
                       M::QuantifiableColumn, M::MarkupColumn, M::MarkupPercentColumn, M::ItemTaxCodeIdColumn})
        m_grid->SetColumnVisible(column, false);
    m_lines->setHeaderData(M::ItemTaxCodeIdColumn, Qt::Horizontal, true, DataGrid::NotCustomizableRole);
    m_grid->SetColumnWidth(M::QuantityColumn, 70);
    m_grid->SetColumnWidth(M::ItemNameColumn, 180);
    m_grid->SetColumnWidth(M::DescriptionColumn, 260);
    for (int column : {M::QuantityColumn, M::DisplayRateColumn, M::AmountColumn})
        m_grid->SetColumnShowsValuesWhole(column);

    // The Class column only when the company file has classes.
    TSchedulingData &data = *SchedulingData();
    // The cached classes are read again only when they are stale, and this must happen before the
    // count below decides whether the column is shown.
    if (!data.GetClasses()->IsFresh())
        data.PopulateClasses();
    m_grid->SetColumnVisible(M::ClassNameColumn, data.GetClasses()->Count() > 0);

    m_inventorySelect->SetSortByName(true);
    m_inventorySelect->SetPriceInFirstBand(true);
    m_itemDropDown = MakeDropDown(m_inventorySelect, ItemDropDownSize);
    m_taxCodeDropDown = MakeDropDown(m_taxCodeSelect, TaxCodeDropDownSize);
    m_classDropDown = MakeDropDown(m_classSelect, ClassDropDownSize);

    QTreeView *tree = m_inventorySelect->InventoryTreeList();
    tree->installEventFilter(this);
    // A click on an entry that yields no selected item leaves the picker open, as ChooseItem then
    // returns without doing anything.
    connect(tree, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            ChooseItem();
    });
    // The filter is needed on both: key events reach the view, while mouse releases reach its
    // viewport.
    m_taxCodeSelect->Grid()->View()->installEventFilter(this);
    m_taxCodeSelect->Grid()->View()->viewport()->installEventFilter(this);
    m_classSelect->ClassTreeList()->installEventFilter(this);
    connect(m_classSelect->ClassTreeList(), &QTreeView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            ChooseClass();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

// The popups have no parent, so nothing else would delete them. Each takes its picker along, which
// became its child through the layout.
TTransactionItemsFrame::~TTransactionItemsFrame()
{
    delete m_itemDropDown;
    delete m_taxCodeDropDown;
    delete m_classDropDown;
}

// Returns a top-level popup without a parent, which the caller must delete. Adding the content to
// the layout makes the popup its owner.
QFrame *TTransactionItemsFrame::MakeDropDown(QWidget *content, const QSize &size)
{
    auto *dropDown = new QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    dropDown->setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(dropDown);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(content);
    dropDown->resize(size);
    return dropDown;
}

// Read-only has to reach three places: the model, the grid's editing and the new-item row. The
// keys that add lines ask whether that row is shown, so hiding it switches them off too.
void TTransactionItemsFrame::SetReadOnly(bool readOnly)
{
    m_lines->SetReadOnly(readOnly);
    m_grid->SetEditable(!readOnly);
    static_cast<TNewItemRowHeader *>(NewItemRowHeader())->SetRowShown(!readOnly);
}

QString TTransactionItemsFrame::NewItemRowText()
{
    return QStringLiteral("Click here to add a new inventory item");
}

QHeaderView *TTransactionItemsFrame::NewItemRowHeader() const
{
    return m_grid->View()->horizontalHeader();
}

bool TTransactionItemsFrame::IsNewItemRowShown() const
{
    return static_cast<TNewItemRowHeader *>(NewItemRowHeader())->IsRowShown();
}

// With five lines of which rows 0 and 1 are filled, the picker opens on row 2. With all five
// filled, or in an empty grid where the last filled line is -1 and the count 0, a line is
// appended.
void TTransactionItemsFrame::AddNewItemLine()
{
    if (m_lines->IsReadOnly())
        return;
    // The row offers a new item, whichever column the click lands in; the
    // item goes on the first empty line rather than below the empty ones.
    const int lastFilled = LastFilledLine();
    if (lastFilled + 1 < m_lines->Count())
        OpenItemPickerOnLine(lastFilled + 1);
    else
        AppendNewItemLine();
}

void TTransactionItemsFrame::AppendNewItemLine()
{
    if (m_lines->IsReadOnly())
        return;
    // One new line at a time: the one appended before is used while it is empty.
    if (m_newLine < 0 || m_newLine >= m_lines->Count() || m_lines->Line(m_newLine).IsUsed()) {
        // The index is noted before the focus moves there, so DropUnusedNewLine sees that the new
        // line is the current one and leaves it alone. With three lines the new one gets index 3
        // and the count becomes 4.
        m_newLine = m_lines->Count();
        m_lines->SetLineCount(m_newLine + 1);
    }
    OpenItemPickerOnLine(m_newLine);
}

// The cell is focused first because OpenItemDropDown takes its line, and ShowDropDown its
// position, from the current cell.
void TTransactionItemsFrame::OpenItemPickerOnLine(int line)
{
    FocusLine(line, M::ItemNameColumn);
    m_grid->View()->setFocus();
    OpenItemDropDown();
}

void TTransactionItemsFrame::DropUnusedNewLine(int currentRow)
{
    // Leaving the new line before it got anything takes it away again.
    const int line = m_newLine;
    if (line < 0 || currentRow == line)
        return;
    // Forgotten at once, whether or not the line is removed below, so the next append starts a
    // fresh line instead of returning to this one.
    m_newLine = -1;
    // Queued because this runs inside the selection model's row change, where taking rows out of
    // the model would disturb the change under way. By the time it runs, the lines may have
    // changed, so it checks again that the line is still the last, not current and blank.
    QMetaObject::invokeMethod(this, [this, line] {
        if (line != m_lines->Count() - 1 || line == FocusedLine())
            return;
        if (IsBlank(m_lines->Line(line)))
            m_lines->SetLineCount(line);
    }, Qt::QueuedConnection);
}

// Asks for enough width to show each visible column without scrolling sideways, counting the
// frame, the vertical scroll bar, the row header and the layout margins. The base hint remains the
// minimum.
QSize TTransactionItemsFrame::sizeHint() const
{
    QSize hint = TBasePage::sizeHint();
    const QTableView *view = m_grid->View();
    int width = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    if (view->verticalHeader()->isVisible())
        width += view->verticalHeader()->width();
    for (int c = 0; c < m_lines->columnCount(); ++c)
        if (!view->isColumnHidden(c))
            width += view->columnWidth(c);
    if (const QLayout *own = layout())
        width += own->contentsMargins().left() + own->contentsMargins().right();
    hint.setWidth(qMax(hint.width(), width));
    return hint;
}

// Index of the current line in the model, or -1 without a current cell. The callers take -1 as
// nothing to work on or as an empty grid.
int TTransactionItemsFrame::FocusedLine() const
{
    const QModelIndex current = m_grid->View()->currentIndex();
    return current.isValid() ? m_grid->SourceRow(current.row()) : -1;
}

void TTransactionItemsFrame::FocusLine(int row, int column)
{
    QTableView *view = m_grid->View();
    const QModelIndex index = view->model()->index(row, column);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view->scrollTo(index);
}

// The cell's rectangle is in viewport coordinates and is mapped to the screen, because the popup
// is a window of its own. The popup is remembered so that CloseDropDown knows which one to hide.
void TTransactionItemsFrame::ShowDropDown(QFrame *dropDown, int column, const QSize &size)
{
    QTableView *view = m_grid->View();
    const int row = FocusedLine();
    const QRect cell = view->visualRect(view->model()->index(row, column));
    PlacePopup(dropDown, QRect(view->viewport()->mapToGlobal(cell.topLeft()), cell.size()), size);
    m_dropDown = dropDown;
    dropDown->show();
}

// Gives the keyboard back to the grid, so that work goes on in the cell the picker was opened
// from. With no drop-down open it just focuses the grid.
void TTransactionItemsFrame::CloseDropDown()
{
    if (m_dropDown)
        m_dropDown->hide();
    m_dropDown = nullptr;
    m_grid->View()->setFocus();
}

void TTransactionItemsFrame::OpenItemDropDown()
{
    const int row = FocusedLine();
    if (row < 0 || m_lines->IsReadOnly())
        return;
    {
        // The inner block ends before the popup is shown, so the window is enabled and the cursor
        // normal again by the time the picker takes the focus.
        DisabledActiveWindow disabled;
        BusyCursorScope busy;
        TSchedulingData &data = *SchedulingData();
        QTreeView *tree = m_inventorySelect->InventoryTreeList();
        tree->setCurrentIndex({});
        if (!data.GetInventoryItems()->IsFresh())
            data.PopulateInventoryItems();
        // Built once for the frame; later refills of the cache keep it.
        const bool built = m_itemTreeBuilt;
        if (!m_itemTreeBuilt) {
            QElapsedTimer timer;
            timer.start();
            m_inventorySelect->PopulateItems();
            m_itemTreeBuilt = true;
            LogElapsed(QStringLiteral("InventorySelect.PopulateItems"), timer);
        }
        tree->expandAll();
        // Fitted on the first opening, once the tree is filled and expanded. The width is kept for
        // later openings, as the tree is not rebuilt.
        if (!built)
            m_itemColumnsWidth = m_inventorySelect->FitColumns();
        // Cleared before the lookup, so an entry left current from an earlier opening cannot pass
        // for the item of this line.
        tree->setCurrentIndex({});
        m_inventorySelect->SelectItem(m_lines->Line(row).ItemId);
        // Moves to the first column of the entry found. With no current entry the sibling is
        // invalid as well, and nothing becomes current.
        tree->setCurrentIndex(tree->currentIndex().sibling(tree->currentIndex().row(), 0));
    }
    // As wide as the columns need, where the screen has room.
    const QMargins frame = m_itemDropDown->contentsMargins() + m_itemDropDown->layout()->contentsMargins();
    // With columns 500 wide and margins of 2 on either side the list asks for 504; with columns
    // 300 wide it keeps the designed 450. The height stays at 200.
    ShowDropDown(m_itemDropDown, M::ItemNameColumn,
                 QSize(std::max(ItemDropDownSize.width(), m_itemColumnsWidth + frame.left() + frame.right()),
                       ItemDropDownSize.height()));
    m_inventorySelect->InventoryTreeList()->setFocus();
}

void TTransactionItemsFrame::OpenTaxCodeDropDown()
{
    const int row = FocusedLine();
    if (row < 0 || m_lines->IsReadOnly())
        return;
    TSchedulingData &data = *SchedulingData();
    if (!data.GetSalesTaxCodes()->IsFresh())
        data.PopulateSalesTaxCodes();
    // The list is filled on the first opening and kept from then on; just the selection follows
    // the line each time.
    if (!m_taxCodesFilled) {
        m_taxCodeSelect->Populate();
        m_taxCodeSelect->Grid()->View()->resizeColumnsToContents();
        m_taxCodesFilled = true;
    }
    m_taxCodeSelect->SelectListID(m_lines->Line(row).TaxCodeId);
    ShowDropDown(m_taxCodeDropDown, M::TaxCodeNameColumn, TaxCodeDropDownSize);
    m_taxCodeSelect->Grid()->View()->setFocus();
}

// Unlike the other two pickers, this one is filled again at each opening, so the line's class has
// to be selected after that.
void TTransactionItemsFrame::OpenClassDropDown()
{
    const int row = FocusedLine();
    if (row < 0 || m_lines->IsReadOnly())
        return;
    m_classSelect->Populate();
    m_classSelect->SelectClass(m_lines->Line(row).ClassId);
    ShowDropDown(m_classDropDown, M::ClassNameColumn, ClassDropDownSize);
    m_classSelect->ClassTreeList()->setFocus();
}

// The popup is closed before the line is filled and the stock checked. The model has this frame
// for its prompts, and a dialog raised there would otherwise come up while the popup still holds
// the input. Without a line or a selected item the picker stays open.
void TTransactionItemsFrame::ChooseItem()
{
    const int row = FocusedLine();
    const TQBInventoryItem *item = m_inventorySelect->GetSelectedItem();
    if (row < 0 || !item)
        return;
    const QString listId = item->ListID;
    CloseDropDown();
    m_lines->AddItemToLine(row, *item);
    m_lines->CheckOnHand(listId, row);
}

// Id and name are read from the selected code before the drop-down closes. With nothing selected
// it stays open.
void TTransactionItemsFrame::ChooseTaxCode()
{
    const int row = FocusedLine();
    const TQBSalesTaxCode *code = m_taxCodeSelect->GetSelectedCode();
    if (row < 0 || !code)
        return;
    m_lines->SetLineTaxCode(row, code->ListID, code->Name);
    CloseDropDown();
}

void TTransactionItemsFrame::ChooseClass()
{
    const int row = FocusedLine();
    const QString listId = m_classSelect->GetSelectedListID();
    if (row < 0 || listId.isEmpty())
        return;
    m_lines->SetLineClass(row, listId, m_classSelect->GetSelectedFullName());
    CloseDropDown();
}

// Handles key presses in the grid, keys in the three pickers and mouse releases in the tax code
// list. Returning true stops the event; false lets the watched widget have it as well.
bool TTransactionItemsFrame::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::KeyPress;
    const bool release = event->type() == QEvent::KeyRelease;
    // Other events come also while the pickers are being destroyed, when
    // they may no longer be asked for their views.
    if (!press && !release && event->type() != QEvent::MouseButtonRelease)
        return TBasePage::eventFilter(watched, event);
    QTreeView *itemTree = m_inventorySelect->InventoryTreeList();
    QTableView *taxView = m_taxCodeSelect->Grid()->View();
    QTreeView *classTree = m_classSelect->ClassTreeList();
    if (watched == m_grid->View() && press)
        return KeyPressedInGrid(static_cast<QKeyEvent *>(event));
    if ((watched == itemTree || watched == taxView || watched == classTree) && (press || release)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter and Esc are the drop-down's, never the grid's.
        if (press)
            return IsEnter(key) || key->key() == Qt::Key_Escape;
        // The pickers act on the release of Enter and Esc. Their presses were swallowed above, so
        // the lists do not react to them on their own.
        if (key->key() == Qt::Key_Escape) {
            CloseDropDown();
            return true;
        }
        if (watched == itemTree) {
            // Each release in the item tree also feeds the scan detector. It is asked before Enter
            // is handled, so the key that completes a scanned code does not choose the current
            // item as well.
            if (const std::optional<QString> code = m_scan.KeyReleased(key->key(), key->text())) {
                const int row = FocusedLine();
                CloseDropDown();
                // The scanned code is applied to the line the picker was opened for. The result is
                // the line to go on with; a negative one leaves the focus where it is.
                const int next = m_lines->ScanUpc(*code, row);
                if (next >= 0)
                    FocusLine(next, M::ItemNameColumn);
                return true;
            }
            if (IsEnter(key) && itemTree->currentIndex().isValid())
                ChooseItem();
            // Enter is consumed even with no entry current; other releases go on to the tree.
            return IsEnter(key);
        }
        if (IsEnter(key)) {
            if (watched == taxView)
                ChooseTaxCode();
            else
                ChooseClass();
            return true;
        }
        return false;
    }
    // Tax codes are chosen on the release of the mouse over a row; a release on the empty area
    // below the rows leaves the list open.
    if (watched == taxView->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (taxView->indexAt(mouse->position().toPoint()).isValid())
            ChooseTaxCode();
        return false;
    }
    return TBasePage::eventFilter(watched, event);
}

// The order of the tests matters: Tab comes before the read-only test, so moving through the cells
// also works in a locked transaction, while the keys that edit, add or delete come after it. The
// keypad flag is masked out so that Enter on the keypad counts as plain Enter.
bool TTransactionItemsFrame::KeyPressedInGrid(QKeyEvent *key)
{
    // Set while LeaveGrid sends its own Tab, which has to reach the view. Handled here it would
    // end in LeaveGrid again, without end.
    if (m_leaving)
        return false;
    QTableView *view = m_grid->View();
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        TabFromCell(key->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier), modifiers & Qt::ControlModifier);
        return true;
    }
    if (m_lines->IsReadOnly())
        return false;
    // Enter never reaches the dialog's default button from here: it edits
    // the cell, and an open editor takes it as the end of its edit.
    if (IsEnter(key) && modifiers == Qt::NoModifier) {
        // An open editor is the index widget of the current cell. While there is one, no second
        // edit is started, but the key is still consumed.
        if (!view->indexWidget(view->currentIndex()))
            EditFocusedCell();
        return true;
    }
    if ((key->key() == Qt::Key_F4 && modifiers == Qt::NoModifier)
        || (key->key() == Qt::Key_Down && modifiers == Qt::AltModifier)) {
        DropDownFocusedCell();
        return true;
    }
    // Typing in the Item cell looks the item up in the picker.
    const QString text = key->text();
    if (view->currentIndex().column() == M::ItemNameColumn && !text.isEmpty() && text.at(0).isPrint()
        && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        OpenItemDropDown();
        // The opening may have been refused, for instance with no current line. Otherwise the key
        // that opened the picker is sent on to its tree, so the first letter typed already counts
        // in the search.
        if (m_dropDown == m_itemDropDown) {
            QKeyEvent typed(QEvent::KeyPress, key->key(), key->modifiers(), text);
            QCoreApplication::sendEvent(m_inventorySelect->InventoryTreeList(), &typed);
        }
        return true;
    }
    // Deleting a line asks nothing.
    if (key->key() == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
        m_lines->DeleteLine(FocusedLine());
        return true;
    }
    // Down past the last line (or in an empty grid) appends a line for a new
    // item; Insert does what a click in the new-item row does.
    const bool pastLast = key->key() == Qt::Key_Down && modifiers == Qt::NoModifier
                          && FocusedLine() >= m_lines->Count() - 1;
    // On the last of three lines the row is 2 and the count less one is 2. In an empty grid both
    // are -1, so the same test covers it.
    if (pastLast && IsNewItemRowShown()) {
        AppendNewItemLine();
        return true;
    }
    if (key->key() == Qt::Key_Insert && modifiers == Qt::NoModifier && IsNewItemRowShown()) {
        AddNewItemLine();
        return true;
    }
    return false;
}

// Puts the text of an open cell editor into the model, for callers about to read the lines. The
// delegate's signals make the view commit and then close the editor, in that order. With no editor
// open nothing happens.
void TTransactionItemsFrame::TakeOpenCell()
{
    QTableView *view = m_grid->View();
    QWidget *editor = view->indexWidget(view->currentIndex());
    if (!editor)
        return;
    QAbstractItemDelegate *delegate = view->itemDelegateForIndex(view->currentIndex());
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Ctrl leaves the grid from any cell; without it the grid is left when there is no further cell in
// that direction.
void TTransactionItemsFrame::TabFromCell(bool forward, bool leaveGrid)
{
    if (leaveGrid || !TabThroughCells(forward))
        LeaveGrid(forward);
}

bool TTransactionItemsFrame::TabThroughCells(bool forward)
{
    const QList<int> columns = TabColumns();
    const int row = FocusedLine();
    const int column = columns.indexOf(m_grid->View()->currentIndex().column());
    if (columns.isEmpty() || m_lines->Count() == 0)
        return false;
    // Without a current cell among the visible columns, Tab in either direction starts at the
    // first cell.
    if (row < 0 || column < 0) {
        FocusLine(0, columns.first());
        return true;
    }
    // Cells are numbered row by row. With six visible columns, Tab from the last cell of row 1
    // gives 1 * 6 + 5 + 1 = 12, the first cell of row 2. If row 2 is the last Tab line the limit
    // is 18, so Tab from its last cell leaves the grid, as does Shift+Tab from cell 0, which gives
    // -1.
    const int cell = row * columns.size() + column + (forward ? 1 : -1);
    if (cell < 0 || cell >= (LastTabLine() + 1) * columns.size())
        return false;
    FocusLine(cell / columns.size(), columns.at(cell % columns.size()));
    return true;
}

void TTransactionItemsFrame::LeaveGrid(bool forward)
{
    // The view's own Tab, which goes to the next control in the tab order.
    QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                  forward ? Qt::NoModifier : Qt::ShiftModifier);
    // Reset on leaving the scope, so the next Tab typed in the grid is handled as a move between
    // cells again.
    const QScopedValueRollback leaving(m_leaving, true);
    QCoreApplication::sendEvent(m_grid->View(), &tab);
}

// Visible columns in the order they are shown, given as logical indexes, since the model and the
// current index count in those.
QList<int> TTransactionItemsFrame::TabColumns() const
{
    const QTableView *view = m_grid->View();
    const QHeaderView *header = view->horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!view->isColumnHidden(logical))
            columns << logical;
    }
    return columns;
}

// Searches from the bottom, so blank lines between filled ones count as part of the transaction.
// The result is -1 when all lines are blank or there are none.
int TTransactionItemsFrame::LastFilledLine() const
{
    for (int row = m_lines->Count() - 1; row >= 0; --row)
        if (!IsBlank(m_lines->Line(row)))
            return row;
    return -1;
}

// Tab goes one line past the last filled one, so an entry can be added, but not through all the
// empty lines. With ten lines filled up to row 3 it ends at row 4; with the focus already on row 7
// it ends there; with row 9 filled it ends at row 9, the last line.
int TTransactionItemsFrame::LastTabLine() const
{
    return qMin(qMax(LastFilledLine() + 1, FocusedLine()), m_lines->Count() - 1);
}

// Opens whatever suits the current column. In an empty grid, or with no current cell, it starts a
// new item line instead, provided the transaction can be edited.
void TTransactionItemsFrame::EditFocusedCell()
{
    QTableView *view = m_grid->View();
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || m_lines->Count() == 0) {
        if (IsNewItemRowShown())
            AddNewItemLine();
        return;
    }
    switch (current.column()) {
    case M::ItemNameColumn:
        OpenItemDropDown();
        break;
    case M::TaxCodeNameColumn:
        OpenTaxCodeDropDown();
        break;
    case M::ClassNameColumn:
        OpenClassDropDown();
        break;
    default:
        // Qt's view prints a warning when asked to edit a cell that is not editable, so the flag
        // is tested first.
        if (current.flags() & Qt::ItemIsEditable)
            view->edit(current);
    }
}

// The Tax Code and Class cells open their own lists; the Item cell, and any
// cell of an empty line, the item picker.
void TTransactionItemsFrame::DropDownFocusedCell()
{
    const int row = FocusedLine();
    const int column = m_grid->View()->currentIndex().column();
    if (row < 0 || m_lines->Count() == 0) {
        if (IsNewItemRowShown())
            AddNewItemLine();
    } else if (column == M::TaxCodeNameColumn) {
        OpenTaxCodeDropDown();
    } else if (column == M::ClassNameColumn) {
        OpenClassDropDown();
    } else if (column == M::ItemNameColumn || IsBlank(m_lines->Line(row))) {
        // The focus moves to the Item cell first, since a blank line gets here from other columns
        // too, such as Amount. On a filled line, columns without a list of their own do nothing.
        FocusLine(row, M::ItemNameColumn);
        OpenItemDropDown();
    }
}

// --- Loading and saving -------------------------------------------------------------------

void TTransactionItemsFrame::LoadFromEstimate(TibqEstimate &estimate)
{
    // The remembered line belonged to the lines now being replaced. If it were kept, leaving that
    // row could remove a blank last line of the loaded transaction.
    m_newLine = -1;
    m_lines->Load(estimate, TTransactionKind::Estimate);
    FocusLine(0, M::QuantityColumn);
}

void TTransactionItemsFrame::LoadFromSalesOrder(TibqSalesOrder &order)
{
    m_newLine = -1;
    m_lines->Load(order, TTransactionKind::SalesOrder);
    FocusLine(0, M::QuantityColumn);
}

void TTransactionItemsFrame::LoadFromInvoice(TibqInvoice &invoice)
{
    m_newLine = -1;
    m_lines->Load(invoice, TTransactionKind::Invoice);
    FocusLine(0, M::QuantityColumn);
}

// Writes what the model holds. Text still in an open cell editor is not part of that until
// TakeOpenCell or the view has committed it.
void TTransactionItemsFrame::SaveToEstimate(TibqEstimate &estimate)
{
    m_lines->Save(estimate, TTransactionKind::Estimate);
}

void TTransactionItemsFrame::SaveToSalesOrder(TibqSalesOrder &order)
{
    m_lines->Save(order, TTransactionKind::SalesOrder);
}

void TTransactionItemsFrame::SaveToInvoice(TibqInvoice &invoice)
{
    m_lines->Save(invoice, TTransactionKind::Invoice);
}

// --- Dialogs ----------------------------------------------------------------------------------

bool TTransactionItemsFrame::InsufficientInventory(const QString &content, const QString &details)
{
    TaskDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OnHandDialog"));
    dialog.SetTitle(QStringLiteral("Warning"));
    dialog.SetInstruction(QStringLiteral("Insufficient Inventory"));
    dialog.SetMainIcon(TaskDialogIcon::Warning);
    dialog.AddCommandLink(QStringLiteral("Continue"),
                          QStringLiteral("Please review and adjust quantities on the current invoice."), mrOk, 100);
    dialog.SetDefaultResult(mrOk);
    dialog.SetContent(content, Qt::PlainText);
    dialog.SetExpandedText(details);
    dialog.SetExpandCaptions(QStringLiteral("Show details"), QStringLiteral("Hide details"));
    dialog.SetVerificationText(QStringLiteral("Do not display this prompt again."));
    return dialog.Execute(window()).verificationChecked;
}

// Like the inventory warning, this returns just the state of the suppression box; there is nothing
// to decide, as the sole button is OK.
bool TTransactionItemsFrame::TaxCodesChanged()
{
    TaskDialog dialog(this);
    dialog.setObjectName(QStringLiteral("TaxCodeChangedDialog"));
    dialog.SetTitle(QStringLiteral("Sales Tax Codes"));
    dialog.SetInstruction(QStringLiteral("Changing Customer Tax Codes"));
    dialog.SetMainIcon(TaskDialogIcon::Information);
    dialog.SetCommonButtons(TaskDialogButton::Ok);
    dialog.SetContent(QStringLiteral("Switching between customers or customer tax codes may alter assigned tax codes. "
                                     "You should review the assigned tax code for each item to verify that the "
                                     "correct code is assigned."),
                      Qt::PlainText);
    dialog.SetVerificationText(QStringLiteral("Do not display this message in the future"));
    return dialog.Execute(window()).verificationChecked;
}

// Shared by the messages that need no answer. The icon is a TaskDialogIcon passed as an int, and
// the name becomes the dialog's object name, by which it can be told from the others.
void TTransactionItemsFrame::ShowMessage(const QString &name, int icon, const QString &text)
{
    TaskDialog dialog(this);
    dialog.setObjectName(name);
    dialog.SetTitle(QApplication::applicationDisplayName());
    dialog.SetMainIcon(TaskDialogIcon(icon));
    dialog.SetCommonButtons(TaskDialogButton::Ok);
    dialog.SetContent(text, Qt::PlainText);
    dialog.Execute(window());
}

void TTransactionItemsFrame::UpcNotFound()
{
    ShowMessage(QStringLiteral("UpcNotFoundMessage"), int(TaskDialogIcon::Warning),
                QStringLiteral("The scanned UPC was not found in QuickBooks. Please select the item manually from the "
                               "drop down."));
}

void TTransactionItemsFrame::ShowEditError(const QString &text)
{
    ShowMessage(QStringLiteral("EditError"), int(TaskDialogIcon::Error), text);
}

// Called while the view is creating an editor; false keeps the cell closed. The exceptions end
// here because Qt does not support them passing through its event handling. The abandoned call is
// caught ahead of the general case, so cancelling brings up no error message.
bool TTransactionItemsFrame::PrepareCellEdit(int row)
{
    try {
        m_lines->PrepareEdit(row);
        return true;
    } catch (const EBlockingCallAbandoned &) {
        // Cancelled: the cell stays closed, as it was.
        return false;
    } catch (const std::exception &error) {
        ShowEditError(QString::fromUtf8(error.what()));
        return false;
    }
}

} // namespace korv

/*
 * Shows the inventory items as a tree with a second header of band captions above it.
 * PopulateItems turns each item into a row of cells through the Columns table, lets
 * BuildSelectTree nest the rows by parent id, then sorts and selects the first. The band header is
 * a separate QHeaderView, which UpdateBands keeps as wide as the visible tree columns below it.
 * Selection works through the hidden ListID column: GetSelectedItem reads the focused node's id
 * and looks the item up in the cached list again.
 */
#include "fInventorySelect.h"

#include "dmScheduling.h"
#include "qelMiscFuncs.h"
#include "uColumnTable.h"
#include "uItemGroupPrice.h"
#include "uQBInventoryItems.h"
#include "uSelectTree.h"

#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace korv {
namespace {

// The position of a caption is its band number, so the order has to agree with the band enum used
// in Columns and UpdateBands.
const char *const BandCaptions[] = {"Item Information", "Pricing", "Item Totals", "Purchase Information"};

// "0.0###"
QString PercentText(double value)
{
    QString text = QString::number(value, 'f', 4);
    // Starts from four decimals and drops trailing zeros, but keeps one digit after the point:
    // 7.25 goes from "7.2500" to "7.25", and 8 goes from "8.0000" to "8.0". The second test is
    // what stops the loop at ".0".
    while (text.endsWith(u'0') && !text.endsWith(QStringLiteral(".0")))
        text.chop(1);
    return text;
}

QString MoneyText(double value)
{
    // Uses the default locale's decimal and group separators, unlike PercentText, whose point is
    // fixed.
    return QLocale().toString(value, 'f', 2);
}

// An item with its price: a group's is its members'. The money columns keep
// their amounts in Qt::UserRole.
struct TItemRow {
    // A reference, so a row is valid only as long as the item it was made from. PopulateItems
    // turns it into cells within the same loop pass.
    const TQBInventoryItem &Item;
    double Price;
    bool Group;
};

double TotalValue(const TItemRow &row)
{
    // SalesPrice counts hundredths, so 12 on hand at 1250 give 150.00. It is the item's own price,
    // not the row's Price.
    return row.Item.QuantityOnHand * double(row.Item.SalesPrice) / 100.0;
}

// Getter for columns that exist but hold no text. They stay in the table so that each column's
// position still equals its enum value.
QVariant Empty(const TItemRow &)
{
    return QString();
}

using P = TInventorySelectPage;
using C = TListColumn<TItemRow>;
using R = const TItemRow &;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;
// The account and purchase columns are kept empty.
constexpr C Columns[] = {
    {P::ItemNameColumn, "Inventory Item", [](R r) -> QVariant { return r.Item.Name; }},
    {P::ItemTypeColumn, "Item Type", [](R r) -> QVariant { return r.Item.ItemType; }},
    C{P::AccountIdColumn, "Account Id", Empty}.Hidden(),
    C{P::AccountNameColumn, "Account Name", Empty}.Hidden(),
    {P::DescriptionColumn, "Description", [](R r) -> QVariant { return r.Item.SalesDesc; }},
    C{P::ParentIdColumn, "Parent Id", [](R r) -> QVariant { return r.Item.ParentListID; }}.Hidden(),
    C{P::ParentNameColumn, "Parent Item", [](R r) -> QVariant { return r.Item.ParentFullName; }}.Hidden(),
    C{P::ItemIdColumn, "Item Id", [](R r) -> QVariant { return r.Item.ListID; }}.Hidden(),
    C{P::SalesTaxCodeIdColumn, "Sales Tax Code Id", [](R r) -> QVariant { return r.Item.SalesTaxCodeListID; }}
        .Hidden(),
    C{P::PriceColumn, "Price", [](R r) -> QVariant { return MoneyText(r.Price); }, true, P::PricingBand}
        .TypedAs([](R r) -> QVariant { return r.Price; })
        .Aligned(Right),
    {P::PricePercentColumn, "Price Percent",
     [](R r) -> QVariant { return r.Group ? QString() : PercentText(r.Item.TaxRate); }, true, P::PricingBand},
    {P::SalesTaxCodeNameColumn, "Sales Tax Code",
     [](R r) -> QVariant { return r.Item.SalesTaxCodeFullName; }, true, P::PricingBand},
    C{P::OnHandColumn, "On Hand", [](R r) -> QVariant { return QString::number(r.Item.QuantityOnHand); }, true,
      P::ItemTotalsBand}
        .Aligned(Right),
    C{P::ReorderPointColumn, "Reorder Point", [](R r) -> QVariant { return QString::number(r.Item.ReorderPoint); },
      true, P::ItemTotalsBand}
        .Aligned(Right),
    C{P::TotalValueColumn, "Total Value", [](R r) -> QVariant { return MoneyText(TotalValue(r)); }, true,
      P::ItemTotalsBand}
        .TypedAs([](R r) -> QVariant { return TotalValue(r); })
        .Aligned(Right),
    C{P::AssetAccountColumn, "Asset Account", Empty, false, P::PurchaseInformationBand},
    C{P::COGSAccountColumn, "COGS Account", Empty, false, P::PurchaseInformationBand},
    C{P::ExpenseAccountColumn, "Expense Account", Empty, false, P::PurchaseInformationBand},
    C{P::PreferredVendorColumn, "Preferred Vendor", Empty, false, P::PurchaseInformationBand},
    C{P::CostColumn, "Cost", Empty, false, P::PurchaseInformationBand},
    C{P::PurchaseDescriptionColumn, "Purchase Description", Empty, false, P::PurchaseInformationBand},
};
// BandOfColumn indexes the table by column number, so a missing or misplaced entry would give a
// column the wrong band. This stops such a change at compile time.
static_assert(std::size(Columns) == P::ColumnCount && ColumnsInOrder(Columns));

} // namespace

TInventorySelectPage::TInventorySelectPage(QWidget *owner)
    : TBasePage(owner), m_model(new QStandardItemModel(0, ColumnCount, this)),
      m_bandModel(new QStandardItemModel(0, 4, this)), m_bands(new QHeaderView(Qt::Horizontal, this)),
      m_tree(new QTreeView(this))
{
    setObjectName(QStringLiteral("InventorySelect"));
    SetColumnHeader(*m_model, TColumnTable<TItemRow>(Columns));
    m_tree->setObjectName(QStringLiteral("InventoryTreeList"));
    m_tree->setModel(m_model);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setUniformRowHeights(true);
    // A band is one unbroken stretch above its columns, so the columns of a band must stay side by
    // side. This only stops the user from dragging them; moveSection in SetPriceInFirstBand still
    // works.
    m_tree->header()->setSectionsMovable(false);
    HideColumnsNotShown(*m_tree, TColumnTable<TItemRow>(Columns));

    QStringList bands;
    for (const char *caption : BandCaptions)
        bands << QString::fromLatin1(caption);
    m_bandModel->setHorizontalHeaderLabels(bands);
    m_bands->setObjectName(QStringLiteral("InventoryBands"));
    // The band model has four columns and no rows; it exists only to give this header its
    // captions.
    m_bands->setModel(m_bandModel);
    // The user cannot drag the band edges, as their widths are derived from the tree's columns.
    m_bands->setSectionResizeMode(QHeaderView::Fixed);
    m_bands->setSectionHidden(PurchaseInformationBand, true);
    m_bands->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_bands->setFixedHeight(m_tree->header()->sizeHint().height());
    // The bands scroll with the columns.
    connect(m_tree->horizontalScrollBar(), &QScrollBar::valueChanged, m_bands, &QHeaderView::setOffset);
    // Dragging, hiding or fitting a column changes the width of its band, so the bands are
    // measured again each time.
    connect(m_tree->header(), &QHeaderView::sectionResized, this, [this] { UpdateBands(); });
    connect(m_tree->header(), &QHeaderView::geometriesChanged, this, [this] { UpdateBands(); });
    connect(m_tree->header(), &QHeaderView::sectionCountChanged, this, [this] { UpdateBands(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bands);
    layout->addWidget(m_tree);
    UpdateBands();
}

// Gives the band from the table, except that the price column counts to the first band while it is
// moved there.
int TInventorySelectPage::BandOfColumn(int column) const
{
    if (column == PriceColumn && m_priceInFirstBand)
        return ItemInformationBand;
    return Columns[column].Band;
}

void TInventorySelectPage::UpdateBands()
{
    // Adds up the visible column widths for each band: columns of 200, 80 and 120 pixels in one
    // band make it 400 wide. The array has one slot for each of the four captions.
    int widths[4] = {0, 0, 0, 0};
    for (int column = 0; column < ColumnCount; ++column)
        if (!m_tree->isColumnHidden(column))
            widths[BandOfColumn(column)] += m_tree->header()->sectionSize(column);
    for (int band = 0; band < 4; ++band) {
        // A band whose columns are all hidden has width 0 and is hidden too, and it returns once
        // one of them is shown.
        m_bands->setSectionHidden(band, widths[band] == 0);
        if (widths[band] > 0)
            m_bands->resizeSection(band, widths[band]);
    }
}

void TInventorySelectPage::SetSortByName(bool byName)
{
    // Only remembered here; the order changes with the next PopulateItems.
    m_sortByName = byName;
}

void TInventorySelectPage::SetPriceInFirstBand(bool first)
{
    m_priceInFirstBand = first;
    // The price column moves next to the item's name.
    const int visual = m_tree->header()->visualIndex(PriceColumn);
    // Moving a section changes its place on screen, not its logical number, so model access and
    // BandOfColumn keep working. With first set on the initial layout, the price goes from place 9
    // to place 2, right after the item type.
    m_tree->header()->moveSection(visual, first ? m_tree->header()->visualIndex(ItemTypeColumn) + 1
                                                : m_tree->header()->visualIndex(SalesTaxCodeIdColumn) + 1);
    // A move does not resize any section, so the signals connected in the constructor cannot be
    // relied on to update the bands.
    UpdateBands();
}

void TInventorySelectPage::PopulateItems()
{
    BusyCursorScope busy;
    TSchedulingData *data = SchedulingData();
    const TQBInventoryItemList &items = *data->GetInventoryItems();
    std::vector<TSelectTreeEntry> entries;
    entries.reserve(std::size_t(items.Count()));
    for (int i = 0; i < items.Count(); ++i) {
        const TQBInventoryItem *item = items.GetItem(i);
        // A group's price is worked out from its members. Any other item uses its own SalesPrice
        // in hundredths, so 1999 becomes 19.99.
        const bool group = item->ItemType == QStringLiteral("Item Group");
        const TItemRow row{*item,
                           group ? ItemGroupPrice(data->FindItemGroup(item->ListID), items)
                                 : double(item->SalesPrice) / 100.0,
                           group};
        entries.push_back(
            {item->ListID, item->ParentListID, ColumnItems(TColumnTable<TItemRow>(Columns), row, Qt::UserRole)});
    }
    // Painting is held back until the tree is built and sorted, so the user does not see it half
    // filled.
    m_tree->setUpdatesEnabled(false);
    BuildSelectTree(*m_model, std::move(entries), ItemIdColumn);
    const int sortColumn = m_sortByName ? ItemNameColumn : ItemTypeColumn;
    // Both possible sort columns hold plain text, so sorting by the displayed text is enough. It
    // has to run before the first row is made current below, or another row would end up selected.
    m_model->sort(sortColumn, Qt::AscendingOrder);
    m_tree->header()->setSortIndicator(sortColumn, Qt::AscendingOrder);
    m_tree->header()->setSortIndicatorShown(true);
    m_tree->setUpdatesEnabled(true);
    if (m_model->rowCount() > 0)
        m_tree->setCurrentIndex(m_model->index(0, 0));
}

// Sizes each visible column to its content, but at most 320 pixels, and returns the width the tree
// needs to show them all. Columns of 500, 100 and 80 count as 320 + 100 + 80 = 500, to which the
// vertical scroll bar and both frame edges are added.
int TInventorySelectPage::FitColumns()
{
    constexpr int WidestColumn = 320;
    QHeaderView *header = m_tree->header();
    int width = 0;
    for (int column = 0; column < ColumnCount; ++column) {
        if (m_tree->isColumnHidden(column))
            continue;
        m_tree->resizeColumnToContents(column);
        if (header->sectionSize(column) > WidestColumn)
            header->resizeSection(column, WidestColumn);
        width += header->sectionSize(column);
    }
    return width + m_tree->verticalScrollBar()->sizeHint().width() + 2 * m_tree->frameWidth();
}

void TInventorySelectPage::SelectItem(const QString &listId)
{
    SelectTreeNode(*m_tree, listId, ItemIdColumn);
}

// Finds the item by id on each call instead of keeping a pointer in the tree, so the answer comes
// from the list as it is now. Returns null when no node is focused or the list no longer has that
// id; the item stays the list's.
TQBInventoryItem *TInventorySelectPage::GetSelectedItem() const
{
    const QString listId = FocusedTreeNodeText(*m_tree, ItemIdColumn);
    if (listId.isEmpty())
        return nullptr;
    TQBInventoryItemList *items = SchedulingData()->GetInventoryItems();
    const int index = items->IndexOfListID(listId);
    return index < 0 ? nullptr : items->GetItem(index);
}

QString TInventorySelectPage::GetSelectedItemName() const
{
    const TQBInventoryItem *item = GetSelectedItem();
    return item ? item->GetDisplayName() : QString();
}

} // namespace korv

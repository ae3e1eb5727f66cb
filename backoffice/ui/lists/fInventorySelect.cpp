#include "fInventorySelect.h"

#include "dmScheduling.h"
#include "qelMiscFuncs.h"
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

const char *const ColumnCaptions[] = {
    "Inventory Item", "Item Type", "Account Id", "Account Name", "Description", "Parent Id", "Parent Item",
    "Item Id", "Sales Tax Code Id", "Price", "Price Percent", "Sales Tax Code", "On Hand", "Reorder Point",
    "Total Value", "Asset Account", "COGS Account", "Expense Account", "Preferred Vendor", "Cost",
    "Purchase Description"};
const char *const BandCaptions[] = {"Item Information", "Pricing", "Item Totals", "Purchase Information"};

QStandardItem *Cell(const QString &text)
{
    auto *cell = new QStandardItem(text);
    cell->setEditable(false);
    return cell;
}

QStandardItem *MoneyCell(double value)
{
    QStandardItem *cell = Cell(QLocale().toString(value, 'f', 2));
    cell->setData(value, Qt::UserRole);
    cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return cell;
}

QStandardItem *NumberCell(int value)
{
    QStandardItem *cell = Cell(QString::number(value));
    cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return cell;
}

// "0.0###"
QString PercentText(double value)
{
    QString text = QString::number(value, 'f', 4);
    while (text.endsWith(u'0') && !text.endsWith(QStringLiteral(".0")))
        text.chop(1);
    return text;
}

} // namespace

TInventorySelectPage::TInventorySelectPage(QWidget *owner)
    : TBasePage(owner), m_model(new QStandardItemModel(0, ColumnCount, this)),
      m_bandModel(new QStandardItemModel(0, 4, this)), m_bands(new QHeaderView(Qt::Horizontal, this)),
      m_tree(new QTreeView(this))
{
    setObjectName(QStringLiteral("InventorySelect"));
    QStringList captions;
    for (const char *caption : ColumnCaptions)
        captions << QString::fromLatin1(caption);
    m_model->setHorizontalHeaderLabels(captions);
    m_tree->setObjectName(QStringLiteral("InventoryTreeList"));
    m_tree->setModel(m_model);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setUniformRowHeights(true);
    m_tree->header()->setSectionsMovable(false);
    for (int column : {AccountIdColumn, AccountNameColumn, ParentIdColumn, ParentNameColumn, ItemIdColumn,
                       SalesTaxCodeIdColumn, AssetAccountColumn, COGSAccountColumn, ExpenseAccountColumn,
                       PreferredVendorColumn, CostColumn, PurchaseDescriptionColumn})
        m_tree->setColumnHidden(column, true);

    QStringList bands;
    for (const char *caption : BandCaptions)
        bands << QString::fromLatin1(caption);
    m_bandModel->setHorizontalHeaderLabels(bands);
    m_bands->setObjectName(QStringLiteral("InventoryBands"));
    m_bands->setModel(m_bandModel);
    m_bands->setSectionResizeMode(QHeaderView::Fixed);
    m_bands->setSectionHidden(PurchaseInformationBand, true);
    m_bands->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_bands->setFixedHeight(m_tree->header()->sizeHint().height());
    // The bands scroll with the columns.
    connect(m_tree->horizontalScrollBar(), &QScrollBar::valueChanged, m_bands, &QHeaderView::setOffset);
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

int TInventorySelectPage::BandOfColumn(int column) const
{
    if (column == PriceColumn && m_priceInFirstBand)
        return ItemInformationBand;
    if (column <= SalesTaxCodeIdColumn)
        return ItemInformationBand;
    if (column <= SalesTaxCodeNameColumn)
        return PricingBand;
    if (column <= TotalValueColumn)
        return ItemTotalsBand;
    return PurchaseInformationBand;
}

void TInventorySelectPage::UpdateBands()
{
    int widths[4] = {0, 0, 0, 0};
    for (int column = 0; column < ColumnCount; ++column)
        if (!m_tree->isColumnHidden(column))
            widths[BandOfColumn(column)] += m_tree->header()->sectionSize(column);
    for (int band = 0; band < 4; ++band) {
        m_bands->setSectionHidden(band, widths[band] == 0);
        if (widths[band] > 0)
            m_bands->resizeSection(band, widths[band]);
    }
}

void TInventorySelectPage::SetSortByName(bool byName)
{
    m_sortByName = byName;
}

void TInventorySelectPage::SetPriceInFirstBand(bool first)
{
    m_priceInFirstBand = first;
    // The price column moves next to the item's name.
    const int visual = m_tree->header()->visualIndex(PriceColumn);
    m_tree->header()->moveSection(visual, first ? m_tree->header()->visualIndex(ItemTypeColumn) + 1
                                                : m_tree->header()->visualIndex(SalesTaxCodeIdColumn) + 1);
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
        const bool group = item->ItemType == QStringLiteral("Item Group");
        QList<QStandardItem *> row;
        row.reserve(ColumnCount);
        row << Cell(item->Name) << Cell(item->ItemType) << Cell({}) << Cell({}) << Cell(item->SalesDesc)
            << Cell(item->ParentListID) << Cell(item->ParentFullName) << Cell(item->ListID)
            << Cell(item->SalesTaxCodeListID)
            << MoneyCell(group ? ItemGroupPrice(data->FindItemGroup(item->ListID), items)
                               : double(item->SalesPrice) / 100.0)
            << Cell(group ? QString() : PercentText(item->TaxRate)) << Cell(item->SalesTaxCodeFullName)
            << NumberCell(item->QuantityOnHand) << NumberCell(item->ReorderPoint)
            << MoneyCell(item->QuantityOnHand * double(item->SalesPrice) / 100.0);
        while (row.size() < ColumnCount)
            row << Cell({});
        entries.push_back({item->ListID, item->ParentListID, row});
    }
    m_tree->setUpdatesEnabled(false);
    BuildSelectTree(*m_model, std::move(entries), ItemIdColumn);
    const int sortColumn = m_sortByName ? ItemNameColumn : ItemTypeColumn;
    m_model->sort(sortColumn, Qt::AscendingOrder);
    m_tree->header()->setSortIndicator(sortColumn, Qt::AscendingOrder);
    m_tree->header()->setSortIndicatorShown(true);
    m_tree->setUpdatesEnabled(true);
    if (m_model->rowCount() > 0)
        m_tree->setCurrentIndex(m_model->index(0, 0));
}

void TInventorySelectPage::SelectItem(const QString &listId)
{
    SelectTreeNode(*m_tree, listId, ItemIdColumn);
}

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

#pragma once

#include "fBase.h"

class QHeaderView;
class QStandardItemModel;
class QTreeView;

namespace korv {

class TQBInventoryItem;

// The QuickBooks items as a tree, an item under its parent item, with the
// band captions above the column captions.
class TInventorySelectPage : public TBasePage {
    Q_OBJECT

public:
    enum Column {
        ItemNameColumn,
        ItemTypeColumn,
        AccountIdColumn,
        AccountNameColumn,
        DescriptionColumn,
        ParentIdColumn,
        ParentNameColumn,
        ItemIdColumn,
        SalesTaxCodeIdColumn,
        PriceColumn,
        PricePercentColumn,
        SalesTaxCodeNameColumn,
        OnHandColumn,
        ReorderPointColumn,
        TotalValueColumn,
        AssetAccountColumn,
        COGSAccountColumn,
        ExpenseAccountColumn,
        PreferredVendorColumn,
        CostColumn,
        PurchaseDescriptionColumn,
        ColumnCount
    };
    enum Band { ItemInformationBand, PricingBand, ItemTotalsBand, PurchaseInformationBand };

    Q_INVOKABLE explicit TInventorySelectPage(QWidget *owner);
    // Rebuilds the tree from the cached item list.
    void PopulateItems();
    // The shown columns as wide as their captions and the values of the
    // expanded rows (a long description only up to a limit); answers the
    // width the tree needs to show them all.
    int FitColumns();
    void SelectItem(const QString &listId);
    TQBInventoryItem *GetSelectedItem() const;
    QString GetSelectedItemName() const;
    QTreeView *InventoryTreeList() const { return m_tree; }
    QHeaderView *BandHeader() const { return m_bands; }
    // The line-items grid's way: sorted by item name, the price in the
    // first band.
    void SetSortByName(bool byName);
    void SetPriceInFirstBand(bool first);
    int BandOfColumn(int column) const;

private:
    void UpdateBands();

    QStandardItemModel *m_model;
    QStandardItemModel *m_bandModel;
    QHeaderView *m_bands;
    QTreeView *m_tree;
    bool m_sortByName = false;
    bool m_priceInFirstBand = false;
};

} // namespace korv

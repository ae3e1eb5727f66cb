#pragma once

// The lines of one estimate, work order (a QuickBooks sales order) or
// invoice: items picked or scanned, item groups that add their members,
// percentage lines that follow the line above, tax codes that follow the
// item and the customer, the stock check, the totals, and the exchange of
// lines with the integrator's components. The line-items grid shows it.

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace korv {

class TibqTransaction;
class TQBInventoryItem;
class TQBInventoryItemList;
class TSchedulingData;

struct TTransactionLine {
    QString ItemId;
    double Quantity = 0;   // 0 shows as an empty cell
    QString ItemName;
    QString GroupId, GroupName;
    QString Description;
    QString ClassId, ClassName;
    std::optional<double> Rate;
    double RatePercent = 0;
    QString DisplayRate;
    std::optional<double> Amount;
    QString PriceLevelId, PriceLevelName;
    QString TaxCodeId, TaxCodeName;
    std::optional<bool> Quantifiable;
    std::optional<double> Markup, MarkupPercent;
    QString ItemTaxCodeId;   // the item's own code, to work the line's out again
    QString ItemKind;        // the item's element ("ItemSubtotalRet"), read before any edit

    bool IsUsed() const { return !ItemId.isEmpty(); }
    bool IsPercentage() const { return DisplayRate.endsWith(u'%'); }
    // A subtotal totals the lines above it; it is not counted again.
    bool IsSubtotal() const { return ItemKind == u"ItemSubtotalRet"; }
    // A payment received at the sale lowers what is owed.
    bool IsPayment() const { return ItemKind == u"ItemPaymentRet"; }
    // Kinds that never carry a tax code of their own and are never taxed:
    // subtotals, sales taxes and their groups, payments, an item group's own line.
    bool IsNeverTaxed() const
    {
        return IsSubtotal() || IsPayment() || ItemKind == u"ItemSalesTaxRet" || ItemKind == u"ItemSalesTaxGroupRet" ||
               ItemKind == u"ItemGroupRet";
    }
};

// What the lines ask of the user.
class ITransactionLinePrompts {
public:
    virtual ~ITransactionLinePrompts() = default;
    // The insufficient-inventory warning; true when "do not display this
    // prompt again" was ticked.
    virtual bool InsufficientInventory(const QString &content, const QString &details) = 0;
    // The notice about changed tax codes; true when its box was ticked.
    virtual bool TaxCodesChanged() = 0;
    virtual void UpcNotFound() = 0;
};

enum class TTransactionKind { Estimate, SalesOrder, Invoice };

class TTransactionLineModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        ItemIdColumn,
        QuantityColumn,
        ItemNameColumn,
        GroupIdColumn,
        GroupNameColumn,
        DescriptionColumn,
        ClassIdColumn,
        ClassNameColumn,
        RateColumn,
        RatePercentColumn,
        DisplayRateColumn,
        AmountColumn,
        PriceLevelIdColumn,
        PriceLevelNameColumn,
        TaxCodeIdColumn,
        TaxCodeNameColumn,
        QuantifiableColumn,
        MarkupColumn,
        MarkupPercentColumn,
        ItemTaxCodeIdColumn,
        ColumnCount
    };
    static constexpr int EmptyLinesBelow = 8;

    explicit TTransactionLineModel(TSchedulingData &data, QObject *parent = nullptr);
    ~TTransactionLineModel() override;

    void SetPrompts(ITransactionLinePrompts *prompts) { m_prompts = prompts; }

    // The table.
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Quantity, rate, amount and description edits; an empty item text
    // clears the line. A refused rate leaves LastError set.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QString LastError() const { return m_lastError; }

    int Count() const { return int(m_lines.size()); }
    const TTransactionLine &Line(int row) const { return m_lines.at(std::size_t(row)); }
    void SetLineCount(int count);

    // The host's settings.
    void SetDefaultClass(const QString &classListId) { m_defaultClass = classListId; }
    QString DefaultClass() const { return m_defaultClass; }
    // readStale false: with the tax codes as last read, stale or not.
    void SetCustomerTaxCode(const QString &taxCodeListId, bool readStale = true);
    QString CustomerTaxCode() const { return m_customerTaxCode; }
    void SetSuppressOnHandCheck(bool suppress) { m_suppressOnHand = suppress; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsReadOnly() const { return m_readOnly; }

    // Lines.
    void FillLine(int row, const TQBInventoryItem &item, std::optional<double> quantity = std::nullopt);
    // Fills the line, keeps an empty line below and recalculates.
    void AddItemToLine(int row, const TQBInventoryItem &item);
    void ClearLine(int row);
    // Deleting a line leaves at least one to type into.
    void DeleteLine(int row);
    // Refused (false, LastError) for a percentage on an inventory part or a
    // text that is no number.
    bool EditRate(int row, const QString &text);
    void EditQuantity(int row, double quantity);
    bool EditAmount(int row, const QString &text);
    void SetLineTaxCode(int row, const QString &listId, const QString &name);
    void SetLineClass(int row, const QString &listId, const QString &fullName);
    void ChooseTaxCode(int row, bool readStale = true);
    // Works out the lines that follow others: percentages, then subtotals.
    void RecalculatePercentageLines();
    // A percentage of the nearest line above that is none, to the cent.
    double PercentageAmount(int row, double percent) const;

    // What an edit of the row needs from QuickBooks (the items, the tax
    // codes, the stock of its item), read before the editor opens: no
    // exchange runs inside setData or a view's handler.
    void PrepareEdit(int row);

    // The stock check of an item on a line, with the quantity asked for
    // (the line's own when none).
    void CheckOnHand(const QString &itemListId, int row, std::optional<double> quantity = std::nullopt);
    // A scanned code put on the focused line (or counted on the line that
    // already holds its item); gives the line to focus next, -1 when the
    // code was not found.
    int ScanUpc(const QString &code, int focusedRow);

    // Totals.
    int CountItemLines() const;
    double GetSubtotal() const;
    // From the tax codes as last read (PrepareEdit reads them).
    double GetTaxableSubtotal() const;
    // The tax of the taxable lines at that rate, to the cent as QuickBooks
    // rounds it.
    double GetSalesTax(double ratePercent) const;

    // The integrator.
    void Load(TibqTransaction &transaction, TTransactionKind kind);
    void Save(TibqTransaction &transaction, TTransactionKind kind);

    // The cached item of a ListID (the list refilled when stale), else nullptr.
    TQBInventoryItem *CachedItem(const QString &listId);
    TQBInventoryItemList &StockCheckList() { return *m_stockCheck; }

    static QString FormatRate(double rate);
    static QString FormatPercent(double percent);

private:
    TTransactionLine &At(int row) { return m_lines.at(std::size_t(row)); }
    void RefreshDisplayRate(TTransactionLine &line);
    void RecalculateLineAmount(int row, const QString &valueText);
    void SetQuantity(int row, double quantity, bool mayRead);
    void WorkOutSubtotals();
    void KeepPaymentNegative(TTransactionLine &line);
    double TaxGroupRate(const TQBInventoryItem &group) const;
    const TQBInventoryItem *KnownItem(const QString &listId) const;
    void ApplyDefaultClass(TTransactionLine &line);
    void GiveTaxCode(TTransactionLine &line, const QString &listId);
    bool IsTaxable(const QString &taxCodeListId) const;
    void ExpandItemGroup(int row);
    void InsertLines(int row, int count);
    void Changed(int firstRow = 0, int lastRow = -1);

    TSchedulingData &m_data;
    ITransactionLinePrompts *m_prompts = nullptr;
    std::vector<TTransactionLine> m_lines;
    QString m_customerTaxCode;
    QString m_defaultClass;
    bool m_readOnly = false;
    bool m_suppressOnHand = false;
    QString m_lastError;
    std::unique_ptr<TQBInventoryItemList> m_stockCheck;
    // What a work order loaded from QuickBooks held of each item: QuickBooks
    // already counts it on sales orders.
    QHash<QString, double> m_loadedOrderQuantities;
};

} // namespace korv

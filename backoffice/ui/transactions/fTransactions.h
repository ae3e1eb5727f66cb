#pragma once

#include "fBase.h"
#include "uColumnTable.h"
#include "uTransactionRows.h"

#include <QColor>
#include <QHash>
#include <QString>

#include <memory>

namespace korv {

class DataGrid;
class TGridReportLink;
class TOutputProgress;
class TOutputProgressWindow;
class TkxMessageReceiver;
class TibqTransaction;

// "Browse Transactions": the QuickBooks estimates, work orders and invoices
// that the transaction search finds, grouped by customer with totals. A
// double click opens one in the transaction editor; the page never changes a
// transaction. The transaction report fills one off screen.
class TTransactionsPage : public TBasePage {
    Q_OBJECT

public:
    enum Column {
        TransactionDateColumn, CustomerIdColumn, CustomerNameColumn, RefNumberColumn, CustomerMessageIdColumn,
        CustomerMessageNameColumn, SalesOrderNumberColumn, AmountColumn, BillingAddress1Column,
        BillingAddress2Column, BillingCityColumn, BillingStateColumn, BillingPostalCodeColumn,
        BillingCountryColumn, DueDateColumn, FullyInvoicedColumn, ManuallyClosedColumn, ToBePrintedColumn,
        MemoColumn, PONumberColumn, SalesRepIdColumn, SalesRepNameColumn, SalesTaxTotalColumn, ShipDateColumn,
        ShipMethodIdColumn, ShipMethodNameColumn, ShippingAddress1Column, ShippingAddress2Column,
        ShippingCityColumn, ShippingStateColumn, ShippingPostalCodeColumn, ShippingCountryColumn,
        SubtotalColumn, TotalColumn, TaxItemIdColumn, TaxItemNameColumn, TermsIdColumn, TermsNameColumn,
        TransactionTypeColumn, BalanceColumn, TransactionIdColumn, ColumnCount
    };
    // Sorting, summaries and exports read the typed values; the cells show text.
    static constexpr int ValueRole = Qt::UserRole + 10;
    static constexpr int WatermarkPicture = 17;
    static inline const QColor EvenRowColor{239, 244, 250};

    Q_INVOKABLE explicit TTransactionsPage(QWidget *owner);
    ~TTransactionsPage() override;

    // Replaces the rows by the transactions that match and remembers the
    // criteria for Refresh. QuickBooks errors pass on once the view, the
    // cursor and the active window are restored; rows found before stay.
    // With a progress, a cancelled search leaves the rows and the criteria
    // as they were: false.
    bool PopulateFromSearchCriteria(const TTransactionSearchCriteria &criteria, TOutputProgress *progress = nullptr);
    // The search frame's Find: a search that takes long shows its progress,
    // and Cancel there keeps the rows shown; false when cancelled.
    bool Find(const TTransactionSearchCriteria &criteria);
    const TTransactionSearchCriteria &SearchCriteria() const { return m_criteria; }
    // Black-and-white styles for printed and exported reports.
    void SetBlackAndWhite(bool on);
    bool IsBlackAndWhite() const { return m_blackAndWhite; }
    // Asks for a file ("Export report to file") and writes the grid to it by
    // its extension; answers the file written, empty when cancelled.
    QString ExportToFile();

    // Opens the focused row's transaction in the editor; raises
    // "Unknown transaction type." for a row of another type.
    void InvoiceViewCellDblClick();
    // InvoicePaymentAppliedCode: lowers the listed invoice's open balance by the applied amount.
    void PaymentApplied(const QString &txnId, Currency amount);
    // TransactionSavedCode: the listed transaction's row shows it as saved,
    // or goes when the page's criteria no longer find it (a customer moved);
    // after a search, one not listed that its criteria find is added.
    void TransactionSaved(const TibqTransaction &transaction);

    void PageActivated() override;
    void ApplySettings() override;
    void LoadLayout() override;
    void SaveLayout() override;
    void Print() override;
    // The same preview, prepared under the progress window of the search
    // before it (a report's).
    void Print(TOutputProgressWindow *progress);
    bool CanPrint() override;
    void RefreshPage() override;
    bool CanRefresh() override { return true; }
    void CopySelection() override;
    bool CanCopy() override;

    DataGrid *InvoiceGrid() const { return m_grid; }
    // The rows, one record each.
    TColumnTableModel<TTransactionRow> *InvoiceModel() const { return m_model; }
    TGridReportLink *TransactionBrowseLink() const { return m_link.get(); }
    // The row of the model that holds the transaction, -1 when none.
    int FindTransactionRow(const QString &txnId) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateWatermark();
    void ApplyRowStyles();

    DataGrid *m_grid;
    TColumnTableModel<TTransactionRow> *m_model;
    std::unique_ptr<TGridReportLink> m_link;
    std::unique_ptr<TkxMessageReceiver> m_receiver;
    TTransactionSearchCriteria m_criteria;
    bool m_searched = false;   // m_criteria are those of the rows listed
    bool m_blackAndWhite = false;
    mutable QHash<QString, int> m_rowOfTransaction;
    mutable bool m_rowIndexCurrent = false;
};

// Registers the page, the "Transactions" navigation group with the
// transaction search frame, and the search's target.
void RegisterTransactionsUi();

} // namespace korv

#pragma once

#include "fBase.h"
#include "uColumnTable.h"
#include "uPaymentSearch.h"

#include <memory>

namespace korv {

class DataGrid;
class TOutputProgress;
class TGridReportLink;
class TQBReceivedPayment;
class TQBReceivedPaymentList;

// The main window's list of received payments, filled by the payment
// search; a double click prints a payment's receipt.
class TPaymentsPage : public TBasePage {
    Q_OBJECT

public:
    enum TColumn {
        PaymentIdColumn, CustomerIdColumn, CustomerNameColumn, TransactionDateColumn, RefNumberColumn, AmountColumn,
        MethodIdColumn, MethodColumn, MemoColumn, CardNumberColumn, ExpMonthColumn, ExpYearColumn, NameOnCardColumn,
        ColumnCount
    };

    Q_INVOKABLE explicit TPaymentsPage(QWidget *owner);
    ~TPaymentsPage() override;

    void PageActivated() override;
    void ApplySettings() override;
    void LoadLayout() override;
    void SaveLayout() override;
    void Print() override;
    bool CanPrint() override;
    void RefreshPage() override;
    bool CanRefresh() override { return true; }
    void CopySelection() override;
    bool CanCopy() override;

    // Replaces the rows by the payments found. With a progress, a cancelled
    // search leaves the rows and the criteria as they were: false.
    bool PopulateFromSearchCriteria(const TPaymentSearchCriteria &criteria, TOutputProgress *progress = nullptr);
    // The search frame's Find: a search that takes long shows its progress,
    // and Cancel there keeps the rows shown; false when cancelled.
    bool Find(const TPaymentSearchCriteria &criteria);
    const TPaymentSearchCriteria &Criteria() const { return m_criteria; }
    // Asks for a file, then exports by its extension.
    void ExportToFile();
    // Answers the name written.
    QString ExportToFile(const QString &fileName);
    void SetBlackAndWhite(bool on);
    void SetReportTitle(TGridReportLink &link);
    TQBReceivedPayment *GetSelectedPayment() const;
    void ApplyWatermark();
    // The question, then the receipt of the focused payment.
    void PaymentViewCellDblClick();

    DataGrid *PaymentGrid() const { return m_grid; }
    // The rows, one payment each.
    TColumnTableModel<TQBReceivedPayment *> *Model() const { return m_model; }
    TGridReportLink &TransactionBrowseLink() const { return *m_link; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TColumnTableModel<TQBReceivedPayment *> *m_model;
    DataGrid *m_grid;
    std::unique_ptr<TGridReportLink> m_link;
    TPaymentSearchCriteria m_criteria;
    // The payments the rows show, as their search found them; the rows
    // point into it.
    std::unique_ptr<TQBReceivedPaymentList> m_payments;
};

// The payments page, the "Payments" group with its search, and "Receive
// Payments".
void RegisterPaymentsUi();

} // namespace korv

/*
 * Declares a dialog that loads its orders on construction, so it can be shown at once and its grid
 * read without a separate call. After it closes with mrOk, GetSelectedOrder turns the row still
 * focused into an order. The accessors hand out the dialog's own widgets, model and actions, which
 * stay its property.
 */
#pragma once

// The pick of an open work order (QuickBooks sales order) of a date range,
// for the transaction header's work order search.

#include <QDialog>

#include <memory>

class QAction;
class QDateEdit;
class QPushButton;
class QStandardItemModel;

namespace Ui {
// Only declared here, which is why the destructor is defined in the source file.
class TWorkOrderLookupForm;
}

namespace korv {

class DataGrid;
class TibqSalesOrder;

class TWorkOrderLookupForm : public QDialog {
    Q_OBJECT

public:
    // The values are the model's column numbers and must keep the order of the Columns table in
    // the source file.
    enum TColumn {
        TransactionDateColumn, CustomerIdColumn, CustomerNameColumn, RefNumberColumn, CustomerMessageIdColumn,
        CustomerMessageNameColumn, SalesOrderNumberColumn, AmountColumn,
        BillingAddress1Column, BillingAddress2Column, BillingCityColumn, BillingStateColumn,
        BillingPostalCodeColumn, BillingCountryColumn,
        DueDateColumn, FullyInvoicedColumn, ManuallyClosedColumn, ToBePrintedColumn, MemoColumn, PONumberColumn,
        SalesRepIdColumn, SalesRepNameColumn, SalesTaxTotalColumn, ShipDateColumn, ShipMethodIdColumn,
        ShipMethodNameColumn,
        ShippingAddress1Column, ShippingAddress2Column, ShippingCityColumn, ShippingStateColumn,
        ShippingPostalCodeColumn, ShippingCountryColumn,
        SubtotalColumn, TotalColumn, TaxItemIdColumn, TaxItemNameColumn, TermsIdColumn, TermsNameColumn,
        // Stays last: it gives the model its width.
        ColumnCount
    };

    explicit TWorkOrderLookupForm(QWidget *owner = nullptr);
    ~TWorkOrderLookupForm() override;

    // The focused row's order, owned by the scheduling data's sales order
    // list; none without a focused row.
    TibqSalesOrder *GetSelectedOrder() const;

    QDateEdit *FromDateEdit() const { return m_fromDate; }
    QDateEdit *ToDateEdit() const { return m_toDate; }
    DataGrid *SalesOrderGrid() const { return m_grid; }
    QStandardItemModel *Model() const { return m_model; }
    QAction *RefreshAction() const { return m_refreshAction; }
    QAction *OkAction() const { return m_okAction; }
    QAction *CancelAction() const { return m_cancelAction; }
    QPushButton *OkButton() const { return m_okButton; }

    // Loads the orders again for the dates now in the two edits and moves the focus to the first
    // row.
    void RefreshActionExecute();

private:
    void FillGrid();
    void OkActionUpdate();
    QString FocusedTxnId() const;

    std::unique_ptr<Ui::TWorkOrderLookupForm> m_ui;
    // The raw pointers below are not deleted by hand: Qt's parent and child ownership removes the
    // objects with the dialog.
    QDateEdit *m_fromDate;
    QDateEdit *m_toDate;
    DataGrid *m_grid;
    QStandardItemModel *m_model;
    QAction *m_refreshAction;
    QAction *m_okAction;
    QAction *m_cancelAction;
    QPushButton *m_okButton;
};

} // namespace korv

#pragma once

// The line-items grid of the transaction editor: the lines of one estimate,
// work order or invoice, items picked from a tree of the QuickBooks items or
// scanned into it, tax codes and classes picked from their lists.

#include "fBase.h"
#include "uScanDetector.h"
#include "uTransactionLines.h"

#include <QPointer>

class QFrame;
class QHeaderView;
class QKeyEvent;

namespace korv {

class DataGrid;
class TClassSelectPage;
class TInventorySelectPage;
class TTaxCodeSelectFrame;
class TibqEstimate;
class TibqInvoice;
class TibqSalesOrder;

class TTransactionItemsFrame : public TBasePage, private ITransactionLinePrompts {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TTransactionItemsFrame(QWidget *owner);
    ~TTransactionItemsFrame() override;

    // What the transaction header asks.
    int CountItemLines() const { return m_lines->CountItemLines(); }
    double GetTaxableSubtotal() { return m_lines->GetTaxableSubtotal(); }
    double GetSubtotal() const { return m_lines->GetSubtotal(); }
    void SetDefaultClass(const QString &classListId) { m_lines->SetDefaultClass(classListId); }
    void SetCustomerTaxCode(const QString &taxCodeListId) { m_lines->SetCustomerTaxCode(taxCodeListId); }
    void SetSuppressOnHandCheck(bool suppress) { m_lines->SetSuppressOnHandCheck(suppress); }
    void SetReadOnly(bool readOnly);
    void LoadFromEstimate(TibqEstimate &estimate);
    void LoadFromSalesOrder(TibqSalesOrder &order);
    void LoadFromInvoice(TibqInvoice &invoice);
    void SaveToEstimate(TibqEstimate &estimate);
    void SaveToSalesOrder(TibqSalesOrder &order);
    void SaveToInvoice(TibqInvoice &invoice);

    TTransactionLineModel *Lines() const { return m_lines; }
    DataGrid *ItemGrid() const { return m_grid; }
    TInventorySelectPage *InventorySelect() const { return m_inventorySelect; }
    TTaxCodeSelectFrame *TaxCodeSelect() const { return m_taxCodeSelect; }
    TClassSelectPage *ClassSelect() const { return m_classSelect; }

    int FocusedLine() const;
    void FocusLine(int row, int column);
    // The drop-downs of the Item, Tax Code and Class cells of the focused line.
    void OpenItemDropDown();
    void OpenTaxCodeDropDown();
    void OpenClassDropDown();
    // The open drop-down's window, else nullptr.
    QFrame *DropDown() const { return m_dropDown; }
    void CloseDropDown();
    // The row under the column headers: a click anywhere in it opens the
    // item picker on the first empty line below the ones in use.
    static QString NewItemRowText();
    QHeaderView *NewItemRowHeader() const;
    bool IsNewItemRowShown() const;
    void AddNewItemLine();
    // Tab and Shift+Tab from the focused cell: on to the next (or previous)
    // cell, or out of the grid past its last (or first) cell or with Ctrl.
    void TabFromCell(bool forward, bool leaveGrid);
    // The text typed into an open cell goes into its line, as leaving the
    // cell does: for what reads the lines while the cell is still open.
    void TakeOpenCell();
    // Tests drive the scan detector's clock.
    void SetScanClock(std::function<std::uint32_t()> clock) { m_scan = TScanDetector(std::move(clock)); }
    // Wide enough for every shown column, so a window fitted to its content
    // shows them without scrolling.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool InsufficientInventory(const QString &content, const QString &details) override;
    bool TaxCodesChanged() override;
    void UpcNotFound() override;

    QFrame *MakeDropDown(QWidget *content, const QSize &size);
    // Opens the drop-down at that size under the focused line's cell, within
    // the screen.
    void ShowDropDown(QFrame *dropDown, int column, const QSize &size);
    void ChooseItem();
    void ChooseTaxCode();
    void ChooseClass();
    void ShowEditError(const QString &text);
    // Reads what an edit of the row needs before its editor opens; false
    // (no editor) when the user cancelled the read or it failed.
    bool PrepareCellEdit(int row);
    // A message with an OK button; icon is a TaskDialogIcon.
    void ShowMessage(const QString &name, int icon, const QString &text);
    // Appends an empty line for the item picker (Down past the last line).
    void AppendNewItemLine();
    void OpenItemPickerOnLine(int line);
    void DropUnusedNewLine(int currentRow);
    bool KeyPressedInGrid(QKeyEvent *key);
    bool TabThroughCells(bool forward);
    void LeaveGrid(bool forward);
    // The shown columns in the order they are shown.
    QList<int> TabColumns() const;
    // The last line that holds anything, -1 when none does.
    int LastFilledLine() const;
    // The line after the last one that holds anything, or the focused line
    // when that is further down; Tab goes no further.
    int LastTabLine() const;
    // What Enter, F4 and Alt+Down do on the focused cell.
    void EditFocusedCell();
    void DropDownFocusedCell();
    friend class TLineItemDelegate;

    TTransactionLineModel *m_lines;
    DataGrid *m_grid;
    TInventorySelectPage *m_inventorySelect;
    TTaxCodeSelectFrame *m_taxCodeSelect;
    TClassSelectPage *m_classSelect;
    QFrame *m_itemDropDown;
    QFrame *m_taxCodeDropDown;
    QFrame *m_classDropDown;
    QPointer<QFrame> m_dropDown;
    bool m_itemTreeBuilt = false;
    int m_itemColumnsWidth = 0;
    bool m_taxCodesFilled = false;
    // A Tab sent to the view to leave the grid passes the view's key handling.
    bool m_leaving = false;
    // The line appended for the picker, until it gets an item or is left.
    int m_newLine = -1;
    TScanDetector m_scan;
};

} // namespace korv

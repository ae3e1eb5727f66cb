#pragma once

// The page the payment report is printed and exported from: built for one
// report, filled from its criteria, never shown. Rows are grouped, in black
// and white, with the totals in the footer.

#include "uPaymentSearch.h"

#include <QFrame>

#include <memory>

class QStandardItemModel;

namespace korv {

class DataGrid;
class TGridReportLink;

class TListReportPage : public QFrame {
    Q_OBJECT

public:
    explicit TListReportPage(QWidget *owner, const QString &linkName);
    ~TListReportPage() override;

    DataGrid *Grid() const { return m_grid; }
    QStandardItemModel *Model() const { return m_model; }
    TGridReportLink *ReportLink() const { return m_link.get(); }

    // The print preview under the report title.
    void Print(const QString &title);
    // Asks for a file and writes the grid to it; false when cancelled.
    bool ExportToFile();

protected:
    // Appends a row: texts with their typed values (null: the text).
    void AppendRow(const QList<std::pair<QString, QVariant>> &cells);
    void SetMoneyColumn(int column);
    void Finish(int groupColumn, int sortColumn);

private:
    QStandardItemModel *m_model;
    DataGrid *m_grid;
    std::unique_ptr<TGridReportLink> m_link;
};

// Received payments grouped by payment method.
class TPaymentReportPage : public TListReportPage {
    Q_OBJECT

public:
    enum Column { CustomerNameColumn, TransactionDateColumn, RefNumberColumn, AmountColumn, MethodColumn, ColumnCount };
    explicit TPaymentReportPage(QWidget *owner = nullptr);
    void PopulateFromSearchCriteria(const TPaymentSearchCriteria &criteria);
};

} // namespace korv

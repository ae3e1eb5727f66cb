#pragma once

// The page the payment report is printed and exported from: built for one
// report, filled from its criteria, never shown. Rows are grouped, in black
// and white, with the totals in the footer.

#include "uColumnTable.h"
#include "uPaymentSearch.h"

#include <QFrame>

#include <memory>

namespace korv {

class TGridReportLink;
class TOutputProgress;
class TOutputProgressWindow;

class TListReportPage : public QFrame {
    Q_OBJECT

public:
    explicit TListReportPage(QWidget *owner, const QString &linkName);
    ~TListReportPage() override;

    // The typed values of the cells (dates, amounts), which sorting, the
    // summaries and the export read.
    static constexpr int ValueRole = Qt::UserRole + 40;

    DataGrid *Grid() const { return m_grid; }
    QStandardItemModel *Model() const { return m_model; }
    TGridReportLink *ReportLink() const { return m_link.get(); }

    // The print preview under the report title, prepared under the progress
    // window of the search before it when given.
    void Print(const QString &title, TOutputProgressWindow *progress = nullptr);
    // Asks for a file and writes the grid to it; false when cancelled.
    bool ExportToFile();

protected:
    // The header; the money columns are summed.
    template <class TRecord> void SetColumns(TColumnTable<TRecord> columns)
    {
        SetColumnHeader(*m_model, columns);
        for (const TListColumn<TRecord> &column : columns)
            if (column.Money)
                m_grid->SetSummary(column.Id, SummaryKind::Sum);
    }
    template <class TRecord> void AppendRecord(TColumnTable<TRecord> columns, const TRecord &record)
    {
        m_model->appendRow(ColumnItems(columns, record, ValueRole));
    }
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
    // With a progress, a cancelled search leaves no rows: false.
    bool PopulateFromSearchCriteria(const TPaymentSearchCriteria &criteria, TOutputProgress *progress = nullptr);
};

} // namespace korv

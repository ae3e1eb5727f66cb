#pragma once

// The transactions page against the QuickBooks stand-in's demo company,
// offscreen, with the requests it sends and the calls it logs.

#include "Exception.h"
#include "QBDemoCompany.h"
#include "SchedulingFixture.h"
#include "fTransactions.h"
#include "kxMessageDispatcher.h"
#include "qelMiscFuncs.h"
#include "uQBReceivedPayments.h"
#include "uReportOutput.h"
#include "uTransactionRows.h"
#include "widgets/DataGrid.h"
#include "widgets/GridGroupingModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;
namespace demo = korv::testsvc::qbdemo;

namespace {

using Page = TTransactionsPage;

TTransactionSearchCriteria Criteria(const QString &customer, QDate from, QDate to)
{
    TTransactionSearchCriteria criteria;
    criteria.CustomerName = customer;
    criteria.FromDate = from.isValid() ? ToDate(from) : 0;
    criteria.ToDate = to.isValid() ? ToDate(to) : 0;
    return criteria;
}

class TransactionsTest : public SchedulingDataTest {
protected:
    void SetUp() override
    {
        SchedulingDataTest::SetUp();
        m_intercept = [this](const testsvc::TQBStandInRequest &request) {
            if (!request.Text.isEmpty())
                m_sent << request.Version + u' ' + request.Text;
            return QByteArray();
        };
        QObject::connect(m_context.get(), &TkxApplicationContext::RemoteCallLogged, m_context.get(),
                         [this](const QString &method, qint64, qint64) { m_log << method; });
        m_page = std::make_unique<Page>(nullptr);
    }
    void TearDown() override
    {
        m_page.reset();
        SchedulingDataTest::TearDown();
    }
    // The requests of a kind sent since the last call.
    QStringList Sent(const QString &kind)
    {
        QStringList found;
        for (const QString &text : std::exchange(m_sent, {}))
            if (text.contains(kind))
                found << text;
        return found;
    }
    // Read through the model: an empty cell has no item.
    QString Cell(int row, int column) const { return m_page->InvoiceModel()->index(row, column).data().toString(); }
    QVariant Value(int row, int column) const
    {
        return m_page->InvoiceModel()->index(row, column).data(Page::ValueRole);
    }
    // The reference numbers in the order the rows arrived.
    QStringList Refs() const
    {
        QStringList refs;
        for (int row = 0; row < m_page->InvoiceModel()->rowCount(); ++row)
            refs << Cell(row, Page::RefNumberColumn);
        return refs;
    }
    // The page shown and active, listing Chris Carter's transactions.
    void ShowCartersTransactions()
    {
        m_page->show();
        m_page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_page.get()));
        m_page->Find(Criteria(u"Chris Carter"_s, QDate(), QDate()));
        ASSERT_FALSE(Refs().isEmpty());
    }
    // What the view shows: "[customer]" for a group row, else the reference.
    QStringList Shown() const
    {
        QStringList lines;
        DataGrid *grid = m_page->InvoiceGrid();
        QAbstractItemModel *model = grid->View()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const int source = grid->SourceRow(row);
            lines << (source < 0 ? u"[%1]"_s.arg(model->index(row, 0).data(GridGroupingModel::GroupTextRole).toString())
                                 : Cell(source, Page::RefNumberColumn));
        }
        return lines;
    }
    int RowOf(const char *txnId) const { return m_page->FindTransactionRow(QString::fromLatin1(txnId)); }

    std::unique_ptr<Page> m_page;
    QStringList m_sent;
    QStringList m_log;
};

} // namespace

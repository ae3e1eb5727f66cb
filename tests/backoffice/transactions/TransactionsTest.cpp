// The transactions page against the QuickBooks stand-in's demo company,
// offscreen: both query paths, the criteria, the payment message, the double
// click into the editor's launchers and the page's export.

#include "TransactionsFixture.h"

#include "PostClick.h"
#include "ProgressWindowEscaper.h"
#include "widgets/OutputProgress.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <ctime>
#include <dlfcn.h>
#include <optional>

namespace {
// Local time is worked out through mktime, which reads the time zone (on
// whichever thread asks).
std::atomic<int> g_zoneReads = 0;
} // namespace

extern "C" time_t mktime(struct tm *moment)
{
    static const auto next = reinterpret_cast<time_t (*)(struct tm *)>(dlsym(RTLD_NEXT, "mktime"));
    ++g_zoneReads;
    return next(moment);
}

namespace {

TEST_F(TransactionsTest, TheViewShowsFourColumnsGroupedByCustomer)
{
    DataGrid *grid = m_page->InvoiceGrid();
    QStringList shown;
    for (int column = 0; column < Page::ColumnCount; ++column)
        if (grid->IsColumnVisible(column))
            shown << grid->Model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(shown, QStringList({u"Transaction Date"_s, u"Item Number"_s, u"Total"_s, u"Type"_s}));
    EXPECT_EQ(grid->GroupedColumns(), QList<int>({Page::CustomerNameColumn}));
    EXPECT_FALSE(grid->IsGroupByBoxVisible());
    EXPECT_FALSE(m_page->CanPrint());
    EXPECT_TRUE(m_page->CanRefresh());

    // Advanced grids allow customising, still without the box or the open balance.
    AdvancedGridsSetting.Set(Settings(), true);
    m_page->ApplySettings();
    m_page->LoadLayout();
    EXPECT_TRUE(grid->IsGroupingEnabled());
    EXPECT_FALSE(grid->IsGroupByBoxVisible());
    EXPECT_FALSE(grid->IsColumnVisible(Page::BalanceColumn));
    EXPECT_TRUE(grid->Model()->headerData(Page::TransactionIdColumn, Qt::Horizontal, DataGrid::NotCustomizableRole).toBool());

    m_page->PopulateFromSearchCriteria(Criteria(u"Bianca Brown"_s, QDate(2010, 7, 1), QDate(2010, 8, 31)));
    EXPECT_TRUE(m_page->CanPrint());
    m_page->SetBlackAndWhite(true);
    EXPECT_TRUE(m_page->IsBlackAndWhite());
    EXPECT_EQ(grid->View()->palette().color(QPalette::Midlight), QColor(Qt::lightGray));
    m_page->SetBlackAndWhite(false);
    EXPECT_NE(grid->View()->palette().color(QPalette::Midlight), QColor(Qt::lightGray));

    // The first data row under the opened groups is current.
    EXPECT_EQ(grid->SourceRow(grid->View()->currentIndex().row()), RowOf(demo::SalesOrderBrownAugust));
}

TEST_F(TransactionsTest, TheGroupByBoxOfAStoredLayoutOutlivesTheSettings)
{
    // A layout saved with the box shown, restored as a new page loads it;
    // the shell applies the settings after the layout.
    AdvancedGridsSetting.Set(Settings(), true);
    DataGrid *grid = m_page->InvoiceGrid();
    m_page->ApplySettings();
    grid->SetGroupByBoxVisible(true);
    const QByteArray stored = grid->SaveLayout(QString());
    m_page = std::make_unique<Page>(nullptr);
    grid = m_page->InvoiceGrid();
    ASSERT_EQ(grid->RestoreLayout(stored, QString()), LayoutRestore::Restored);
    m_page->ApplySettings();
    EXPECT_TRUE(grid->IsGroupByBoxVisible());

    // Without customizing there is no box.
    AdvancedGridsSetting.Set(Settings(), false);
    m_page->ApplySettings();
    EXPECT_FALSE(grid->IsGroupByBoxVisible());
}

// ---- the transaction query (qbXML 4.1) ----

TEST_F(TransactionsTest, AShortSpanQueriesTheDatesALongOneTheCustomer)
{
    // 91 days: the dates are the query's filter and the customer is kept here.
    const QDate june1(2010, 6, 1);
    m_page->PopulateFromSearchCriteria(Criteria(u"Chris Carter"_s, june1, june1.addDays(91)));
    QStringList sent = Sent(u"TransactionQueryRq"_s);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains(u"<TransactionDateRangeFilter><FromTxnDate>2010-06-01</FromTxnDate>"
                                 u"<ToTxnDate>2010-08-31</ToTxnDate>"_s)) << sent[0].toStdString();
    EXPECT_FALSE(sent[0].contains(u"TransactionEntityFilter"_s));
    EXPECT_EQ(Refs(), QStringList({u"5202"_s, u"5203"_s, u"5204"_s, u"5205"_s})) << "not Bianca Brown's 5207 or 5208";

    // 92 days: the customer is the query's filter and the dates are kept here
    // (not May's 5201, September's 5206 or last week's 5210).
    m_page->PopulateFromSearchCriteria(Criteria(u"Chris Carter"_s, june1, june1.addDays(92)));
    sent = Sent(u"TransactionQueryRq"_s);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains(u"<TransactionEntityFilter><FullName>Chris Carter</FullName>"_s));
    EXPECT_FALSE(sent[0].contains(u"TransactionDateRangeFilter"_s));
    EXPECT_EQ(Refs(), QStringList({u"5202"_s, u"5203"_s, u"5204"_s, u"5205"_s}));

    // The transaction rows: type text, ids, customer, total, date; no open balance.
    const int order = RowOf(demo::SalesOrderCarterJuly);
    ASSERT_GE(order, 0);
    EXPECT_EQ(Cell(order, Page::TransactionTypeColumn), u"Work Order"_s);
    EXPECT_EQ(Cell(order, Page::SalesOrderNumberColumn), QString::fromLatin1(demo::SalesOrderCarterJuly));
    EXPECT_EQ(Cell(order, Page::CustomerIdColumn), QString::fromLatin1(demo::CustomerCarter));
    EXPECT_DOUBLE_EQ(Value(order, Page::TotalColumn).toDouble(), 200.0);
    EXPECT_EQ(Value(order, Page::TransactionDateColumn).toDate(), QDate(2010, 7, 1));
    EXPECT_FALSE(Value(order, Page::BalanceColumn).isValid());

    // Footer: the count of dates and the sum of totals.
    EXPECT_EQ(m_page->InvoiceGrid()->SummaryValue(Page::TransactionDateColumn), 4.0);
    EXPECT_EQ(m_page->InvoiceGrid()->SummaryValue(Page::TotalColumn), 107.25 + 200 + 300 + 50);
    // Refresh repeats the search; every search is logged.
    m_page->RefreshPage();
    EXPECT_EQ(Refs().size(), 4);
    EXPECT_EQ(m_log.filter(u":InvoicesPage.PopulateFromSearchCriteria"_s).size(), 3);

    // An open end always sends the customer.
    EXPECT_TRUE(TransactionQuerySendsCustomer(0, 0));
    EXPECT_TRUE(TransactionQuerySendsCustomer(ToDate(june1), 0));
    EXPECT_TRUE(TransactionQuerySendsCustomer(0, ToDate(june1)));
}

TEST_F(TransactionsTest, TheMemoColumnShowsTheTransactionsMemo)
{
    m_page->PopulateFromSearchCriteria(Criteria(u"Jill Jones"_s, QDate(2010, 3, 2), QDate(2010, 3, 2)));
    const int row = RowOf(demo::SalesOrderOpen);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Cell(row, Page::MemoColumn), u"Install Tue 9:00"_s);
}

TEST_F(TransactionsTest, CriteriaOfTheTransactionQuery)
{
    const QDate june1(2010, 6, 1), august31(2010, 8, 31);
    // Both amounts are inclusive.
    TTransactionSearchCriteria criteria = Criteria(u"Chris Carter"_s, june1, august31);
    criteria.FromAmount = 107.25;
    criteria.ToAmount = 300;
    m_page->PopulateFromSearchCriteria(criteria);
    EXPECT_EQ(Refs(), QStringList({u"5202"_s, u"5203"_s, u"5204"_s}));
    criteria = Criteria(QString(), QDate(2010, 7, 1), august31);
    criteria.FromAmount = criteria.ToAmount = 300;
    m_page->PopulateFromSearchCriteria(criteria);
    EXPECT_EQ(Refs(), QStringList({u"5207"_s, u"5204"_s})) << "Bianca Brown's estimate and Chris Carter's invoice";

    // A name that differs in case matches nothing, over a short or a long span.
    m_page->PopulateFromSearchCriteria(Criteria(u"chris carter"_s, june1, august31));
    EXPECT_TRUE(Refs().isEmpty());
    m_page->PopulateFromSearchCriteria(Criteria(u"chris carter"_s, QDate(), QDate()));
    EXPECT_TRUE(Sent(u"TransactionQueryRq"_s).last().contains(u"<FullName>chris carter</FullName>"_s));
    EXPECT_TRUE(Refs().isEmpty());

    // A number shows what the query returns, whatever the other criteria say.
    criteria = Criteria(u"Bianca Brown"_s, QDate(2011, 1, 1), QDate(2011, 1, 2));
    criteria.RefNumber = u"5204"_s;
    criteria.FromAmount = 1000;
    m_page->PopulateFromSearchCriteria(criteria);
    EXPECT_EQ(Refs(), QStringList({u"5204"_s}));

    // The kind goes to the query.
    criteria = Criteria(u"Chris Carter"_s, QDate(), QDate());
    criteria.Type = 3;
    m_page->PopulateFromSearchCriteria(criteria);
    EXPECT_EQ(Refs(), QStringList({u"5204"_s, u"5205"_s, u"5206"_s}));
    EXPECT_EQ(m_page->SearchCriteria(), criteria);
}

// ---- the object search (company files without qbXML 4.1) ----

TEST_F(TransactionsTest, AnOlderCompanyFileIsSearchedKindByKind)
{
    testsvc::TQBStandIn::SetHighestVersion(m_file, u"2.1"_s);
    TTransactionSearchCriteria criteria = Criteria(u"Chris Carter"_s, QDate(2010, 5, 1), QDate(2010, 9, 30));
    criteria.FromAmount = 60;
    m_page->PopulateFromSearchCriteria(criteria);
    QStringList sent;
    static const QRegularExpression query(u"<(\\w+)QueryRq>"_s);
    for (const QString &text : Sent(u"QueryRq"_s)) {
        const QString kind = query.match(text).captured(1);
        if (kind != u"Company"_s && kind != u"Host"_s)
            sent << text.section(u' ', 0, 0) + u' ' + kind;
    }
    EXPECT_EQ(sent, QStringList({u"2.1 Estimate"_s, u"2.1 SalesOrder"_s, u"2.1 Invoice"_s}));
    // Estimates, work orders, invoices as they came; 5205's 50.00 is below the minimum.
    EXPECT_EQ(Refs(), QStringList({u"5201"_s, u"5202"_s, u"5203"_s, u"5204"_s, u"5206"_s}));
    // Shown under the customer, newest first.
    EXPECT_EQ(Shown().join(u' ').toStdString(), "[Customer: Chris Carter (5)] 5206 5204 5203 5202 5201");

    const int estimate = RowOf(demo::EstimateCarterJune);
    EXPECT_EQ(Cell(estimate, Page::TransactionTypeColumn), u"Estimate"_s);
    EXPECT_DOUBLE_EQ(Value(estimate, Page::SubtotalColumn).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(Value(estimate, Page::SalesTaxTotalColumn).toDouble(), 7.25);
    EXPECT_DOUBLE_EQ(Value(estimate, Page::TotalColumn).toDouble(), 107.25);
    EXPECT_DOUBLE_EQ(Value(estimate, Page::BalanceColumn).toDouble(), 107.25);
    EXPECT_EQ(Cell(estimate, Page::TaxItemNameColumn), u"State Tax"_s);
    EXPECT_EQ(Cell(estimate, Page::PONumberColumn), u"PO-76"_s);
    EXPECT_EQ(Cell(estimate, Page::BillingAddress1Column), u"12 Queen St W"_s);
    EXPECT_EQ(Cell(estimate, Page::BillingCountryColumn), u"Canada"_s);
    EXPECT_FALSE(Value(estimate, Page::ToBePrintedColumn).isValid()) << "an estimate has no such flag";
    EXPECT_TRUE(Cell(estimate, Page::ShippingCityColumn).isEmpty()) << "nor a shipping address";

    const int order = RowOf(demo::SalesOrderCarterJuly);
    EXPECT_EQ(Cell(order, Page::TransactionTypeColumn), u"Work Order"_s);
    EXPECT_EQ(Value(order, Page::AmountColumn).toLongLong(), 20000) << "hundredths, as the integrator gives them";
    EXPECT_EQ(Cell(order, Page::ShippingAddress1Column), u"Unit 4"_s);
    EXPECT_EQ(Cell(order, Page::ShippingAddress2Column), u"40 King St E"_s);
    EXPECT_EQ(Cell(order, Page::ShipMethodNameColumn), u"UPS"_s);
    EXPECT_EQ(Cell(order, Page::SalesRepNameColumn), u"TT"_s);
    EXPECT_EQ(Value(order, Page::DueDateColumn).toDate(), QDate(2010, 7, 15));
    EXPECT_EQ(Value(order, Page::ShipDateColumn).toDate(), QDate(2010, 7, 8));
    EXPECT_EQ(Value(order, Page::FullyInvoicedColumn), QVariant(false));
    EXPECT_EQ(Cell(order, Page::TransactionIdColumn), QString::fromLatin1(demo::SalesOrderCarterJuly));

    // A paid invoice is found by its total, not its open balance.
    criteria.Type = 3;
    criteria.FromAmount = 250;
    m_page->PopulateFromSearchCriteria(criteria);
    ASSERT_EQ(Refs(), QStringList({u"5204"_s}));
    EXPECT_DOUBLE_EQ(Value(0, Page::BalanceColumn).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(Value(0, Page::TotalColumn).toDouble(), 300.0);

    // Nothing found is no error.
    m_page->PopulateFromSearchCriteria(Criteria(u"Nora Nopay"_s, QDate(), QDate()));
    EXPECT_TRUE(Refs().isEmpty());
}

TEST_F(TransactionsTest, AFailureRestoresTheViewAndPasses)
{
    testsvc::TQBStandIn::SetHighestVersion(m_file, u"2.1"_s);
    m_page->PopulateFromSearchCriteria(Criteria(u"Chris Carter"_s, QDate(), QDate()));
    testsvc::TQBStandIn::InjectError(m_file, u"SalesOrderQueryRq"_s, 3100, u"Broken"_s);
    EXPECT_THROW(m_page->PopulateFromSearchCriteria(Criteria(u"Chris Carter"_s, QDate(), QDate())), Exception);
    EXPECT_EQ(Refs(), QStringList({u"5201"_s, u"5202"_s})) << "the estimates found before stay";
    EXPECT_EQ(Shown().join(u' ').toStdString(), "[Customer: Chris Carter (2)] 5202 5201") << "grouped and open";
    EXPECT_TRUE(m_page->InvoiceGrid()->updatesEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(m_log.filter(u":InvoicesPage.PopulateFromSearchCriteria"_s).size(), 2);
}

// The rows found are grouped once, when all are in, every group open as it
// is made, customers in name order.
TEST_F(TransactionsTest, AFindGroupsItsRowsOnceAndOpensEveryGroup)
{
    GridGroupingModel *grouping = m_page->InvoiceGrid()->GroupingModel();
    int layouts = 0;
    QObject::connect(grouping, &QAbstractItemModel::layoutChanged, [&layouts] { ++layouts; });
    m_page->PopulateFromSearchCriteria(Criteria(QString(), QDate(), QDate()));
    EXPECT_EQ(layouts, 1);

    const QStringList shown = Shown();
    ASSERT_GT(Refs().size(), 20);
    QStringList customers;
    int inGroup = 0;
    static const QRegularExpression group(u"^\\[Customer: (.*) \\((\\d+)\\)\\]$"_s);
    for (const QString &line : shown) {
        const QRegularExpressionMatch match = group.match(line);
        if (!match.hasMatch()) {
            --inGroup;
            continue;
        }
        EXPECT_EQ(inGroup, 0) << "the group before " << line.toStdString() << " is open";
        customers << match.captured(1);
        inGroup = match.captured(2).toInt();
    }
    EXPECT_EQ(inGroup, 0);
    EXPECT_EQ(shown.size(), customers.size() + Refs().size());
    QStringList sorted = customers;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
    EXPECT_EQ(customers, sorted);
    EXPECT_GT(customers.size(), 5);
}

// A Find made with the grid scrolled down shows the new rows from the top:
// the first group's heading above its first row, which has the focus.
TEST_F(TransactionsTest, AFindShowsItsFirstGroupsHeading)
{
    m_page->resize(700, 300);
    m_page->show();
    QTableView *view = m_page->InvoiceGrid()->View();
    m_page->PopulateFromSearchCriteria(Criteria(QString(), QDate(), QDate()));
    QCoreApplication::processEvents();
    ASSERT_GT(view->verticalScrollBar()->maximum(), 0) << "rows enough to scroll";
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    m_page->PopulateFromSearchCriteria(Criteria(QString(), QDate(), QDate()));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->currentIndex().row(), 1);
    EXPECT_TRUE(m_page->InvoiceGrid()->IsGroupRow(0));
    EXPECT_EQ(view->rowViewportPosition(0), 0) << "the heading at the top";
}

// A Find hands the grid its rows in one change: the sort proxy would remap
// every row it holds for each row inserted on its own. Nor does a row's date
// read the time zone.
TEST_F(TransactionsTest, AFindInsertsItsRowsAtOnceWithoutReadingTheTimeZonePerRow)
{
    int insertions = 0;
    const auto counted = [&insertions] { ++insertions; };
    QObject::connect(m_page->InvoiceGrid()->Proxy(), &QAbstractItemModel::rowsInserted, counted);
    QObject::connect(m_page->InvoiceGrid()->Proxy(), &QAbstractItemModel::modelReset, counted);
    for (int find = 1; find <= 2; ++find) {
        const int zoneReadsBefore = g_zoneReads;
        m_page->PopulateFromSearchCriteria(Criteria(QString(), QDate(), QDate()));
        ASSERT_GT(Refs().size(), 20);
        EXPECT_EQ(insertions, find);
        EXPECT_LT(g_zoneReads - zoneReadsBefore, 3) << "for " << Refs().size() << " rows";
    }
    EXPECT_EQ(Value(0, Page::TransactionDateColumn).typeId(), QMetaType::QDate);
}

// A saved payment announces every invoice it paid: the page finds each one's
// row by its transaction id, in any case, wherever the rows put it.
TEST_F(TransactionsTest, APaidInvoiceIsFoundWithoutReadingEveryRow)
{
    m_page->PopulateFromSearchCriteria(Criteria(QString(), QDate(), QDate()));
    QAbstractItemModel *model = m_page->InvoiceModel();
    const int rows = model->rowCount();
    ASSERT_GT(rows, 20);
    QStringList ids;
    for (int row = 0; row < rows; ++row)
        ids << model->index(row, Page::TransactionIdColumn).data().toString();
    const std::size_t readsBefore = m_page->InvoiceModel()->RecordReads();
    for (int round = 0; round < 3; ++round)
        for (int row = rows - 1; row >= 0; --row)
            ASSERT_EQ(RowOf(qPrintable(round == 1 ? ids[row].toLower() : ids[row])), ids.indexOf(ids[row]));
    EXPECT_LE(m_page->InvoiceModel()->RecordReads() - readsBefore, std::size_t(2 * rows))
        << "for " << 3 * rows << " finds among " << rows << " rows";
    EXPECT_EQ(RowOf("no such transaction"), -1);

    // Another Find, other rows: each is found where it is now, the others not.
    m_page->PopulateFromSearchCriteria(Criteria(u"Chris Carter"_s, QDate(), QDate()));
    QStringList carter;
    for (int row = 0; row < model->rowCount(); ++row)
        carter << model->index(row, Page::TransactionIdColumn).data().toString();
    ASSERT_LT(carter.size(), rows);
    for (const QString &id : ids)
        EXPECT_EQ(RowOf(qPrintable(id)), carter.indexOf(id)) << id.toStdString();
}

// A Find that takes over a second shows its progress; Escape there stops
// it, and the rows and the criteria shown before stay.
TEST_F(TransactionsTest, ALongFindShowsItsProgressAndEscapeKeepsTheRowsBefore)
{
    ASSERT_NO_FATAL_FAILURE(ShowCartersTransactions());
    const QStringList before = Refs();
    // The query itself takes long: the window shows while it runs.
    HoldRequests(u"TransactionQueryRq"_s);
    {
        bool shownWhileAnswering = false;
        korv::test::TProgressWindowEscaper escaper([&] {
            shownWhileAnswering = m_held;
            m_release = true;
        });
        EXPECT_FALSE(m_page->Find(Criteria(QString(), QDate(), QDate())));
        EXPECT_EQ(escaper.Shown(), 1);
        EXPECT_TRUE(shownWhileAnswering);
    }
    EXPECT_EQ(Refs(), before);
    EXPECT_EQ(Shown().size(), before.size() + 1) << "grouped as before";
    EXPECT_EQ(m_page->SearchCriteria().CustomerName, u"Chris Carter"_s);
    EXPECT_TRUE(m_page->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Answered at once, a Find replaces the rows.
    ReleaseHeld(); // the cancelled query went on unseen
    m_intercept = {};
    EXPECT_TRUE(m_page->Find(Criteria(QString(), QDate(), QDate())));
    EXPECT_GT(Refs().size(), 20);
}

// A query that never answers: Escape ends the Find at once, the page is
// usable and keeps its rows, and the answer that comes later reaches nothing.
TEST_F(TransactionsTest, EscapeEndsAFindWhoseQueryNeverAnswers)
{
    ASSERT_NO_FATAL_FAILURE(ShowCartersTransactions());
    const QStringList before = Refs();
    HoldRequests(u"TransactionQueryRq"_s);
    // Only while the query is held: the last Find may show its window too.
    std::optional<korv::test::TProgressWindowEscaper> escaper(std::in_place);
    EXPECT_FALSE(m_page->Find(Criteria(QString(), QDate(), QDate())));
    EXPECT_TRUE(m_held) << "the Find waited for its query to end";
    EXPECT_EQ(escaper->Shown(), 1);
    escaper.reset();
    EXPECT_TRUE(m_page->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Refs(), before);
    ReleaseHeld();
    QCoreApplication::processEvents();
    EXPECT_EQ(Refs(), before);
    EXPECT_EQ(m_page->SearchCriteria().CustomerName, u"Chris Carter"_s);

    m_intercept = {};
    EXPECT_TRUE(m_page->Find(Criteria(QString(), QDate(), QDate())));
    EXPECT_GT(Refs().size(), 20);
}

// Input while the found rows go in, as they are swapped in or as the view
// takes them after they were grouped (the last moment before they are
// painted): Escape cancels the Find and the rows shown before come back,
// with the focus; a click is dropped, never run once the Find is over.
TEST_F(TransactionsTest, InputWhileTheFoundRowsGoInIsTakenAsCancelOrDropped)
{
    auto *other = new QPushButton(u"Other"_s, m_page.get());
    int clicks = 0;
    QObject::connect(other, &QPushButton::clicked, [&clicks] { ++clicks; });
    ASSERT_NO_FATAL_FAILURE(ShowCartersTransactions());
    const QStringList before = Refs();
    const QStringList shownBefore = Shown();
    QWidget *view = m_page->InvoiceGrid()->View();
    view->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), view);
    // Escape's cases first: they leave the rows as they were.
    const struct {
        bool taken;
        bool escape;
    } cases[] = {{false, true}, {true, true}, {true, false}, {false, false}};
    for (const auto &c : cases) {
        const bool taken = c.taken, escape = c.escape;
        SCOPED_TRACE(taken ? "as the view takes them" : "as they are swapped in");
        SCOPED_TRACE(escape);
        bool given = false;
        const auto give = [&] {
            if (std::exchange(given, true))
                return;
            korv::test::PostClick(other);
            if (escape)
                QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        };
        const auto connection =
            taken ? QObject::connect(m_page->InvoiceGrid()->GroupingModel(), &QAbstractItemModel::layoutChanged, give)
                  : QObject::connect(m_page->InvoiceModel(), &QAbstractItemModel::modelReset, give);
        const bool found = m_page->Find(Criteria(QString(), QDate(), QDate()));
        QObject::disconnect(connection);
        QCoreApplication::processEvents();
        EXPECT_TRUE(given);
        EXPECT_EQ(found, !escape);
        EXPECT_EQ(clicks, 0);
        EXPECT_TRUE(m_page->isEnabled());
        if (escape) {
            EXPECT_EQ(Refs(), before);
            EXPECT_EQ(Shown(), shownBefore);
            EXPECT_EQ(m_page->SearchCriteria().CustomerName, u"Chris Carter"_s);
            EXPECT_EQ(QApplication::focusWidget(), view);
        } else {
            EXPECT_GT(Refs().size(), before.size());
        }
    }
}

// A Cancel while the query runs stands when it finds nothing: the rows and
// the focus stay, also when it comes with the empty answer. Refresh searches
// under the same window as Find.
TEST_F(TransactionsTest, ACancelWhileTheQueryFindsNothingKeepsTheRowsAndTheFocus)
{
    ASSERT_NO_FATAL_FAILURE(ShowCartersTransactions());
    const QStringList before = Refs();
    QWidget *view = m_page->InvoiceGrid()->View();
    view->setFocus();
    EscapeWithTheAnswer(u"TransactionQueryRq"_s, m_page.get());
    EXPECT_FALSE(m_page->Find(Criteria(u"Chris Carter"_s, QDate(1990, 1, 1), QDate(1990, 1, 31))));
    EXPECT_EQ(Refs(), before);
    EXPECT_EQ(m_page->focusWidget(), view);

    HoldRequests(u"TransactionQueryRq"_s);
    std::optional<korv::test::TProgressWindowEscaper> escaper(std::in_place, [this] { m_release = true; });
    EXPECT_FALSE(m_page->Find(Criteria(u"Chris Carter"_s, QDate(1990, 1, 1), QDate(1990, 1, 31))));
    EXPECT_EQ(escaper->Shown(), 1);
    EXPECT_EQ(Refs(), before);
    // The control that takes the keys once the page is active again.
    EXPECT_EQ(m_page->focusWidget(), view);

    ReleaseHeld();
    HoldRequests(u"TransactionQueryRq"_s);
    m_page->RefreshPage();
    EXPECT_EQ(escaper->Shown(), 2);
    EXPECT_EQ(Refs(), before);

    escaper.reset();
    ReleaseHeld();
    m_intercept = {};
    EXPECT_TRUE(m_page->Find(Criteria(u"Chris Carter"_s, QDate(1990, 1, 1), QDate(1990, 1, 31))));
    EXPECT_TRUE(Refs().isEmpty()) << "the query finds nothing";
}

// ---- payments and the double click ----

TEST_F(TransactionsTest, APaymentLowersTheListedInvoicesOpenBalance)
{
    testsvc::TQBStandIn::SetHighestVersion(m_file, u"2.1"_s);
    m_page->PopulateFromSearchCriteria(Criteria(u"Chris Carter"_s, QDate(), QDate()));
    const int open = RowOf(demo::InvoiceCarterOpen);
    ASSERT_GE(open, 0);
    TkxMessageDispatcher &dispatcher = *m_context->GetMessageDispatcher();
    TQBInvoicePayment payment;
    payment.TxnID = QString::fromLatin1(demo::InvoiceCarterOpen).toLower();
    payment.Amount = CurrencyFromCents(2000);
    dispatcher.Dispatch(InvoicePaymentAppliedCode, &payment, nullptr);
    EXPECT_DOUBLE_EQ(Value(open, Page::BalanceColumn).toDouble(), 30.0);
    dispatcher.Dispatch(InvoicePaymentAppliedCode + 1, &payment, nullptr);
    EXPECT_DOUBLE_EQ(Value(open, Page::BalanceColumn).toDouble(), 30.0) << "another code";
    payment.TxnID = QString::fromLatin1(demo::InvoicePayne80);
    dispatcher.Dispatch(InvoicePaymentAppliedCode, &payment, nullptr);
    for (int row = 0; row < m_page->InvoiceModel()->rowCount(); ++row)
        EXPECT_NE(Value(row, Page::BalanceColumn).toDouble(), 10.0) << "an invoice not listed changes nothing";
    EXPECT_DOUBLE_EQ(*m_page->InvoiceGrid()->SummaryValue(Page::BalanceColumn), 60 + 107.25 + 200 + 0 + 30 + 75 + 225) << "with last week's work order";

    // Freed pages hear nothing.
    m_page.reset();
    dispatcher.Dispatch(InvoicePaymentAppliedCode, &payment, nullptr);
}

class TOpenedEditor : public ITransactionEditor {
public:
    explicit TOpenedEditor(QStringList &log) : m_log(log) {}
    bool HasTransactionFrame() const override { return true; }
    void SetCaption(const QString &) override {}
    void SetTransactionType(const QString &type) override { m_log << u"type "_s + type; }
    void FixTransactionType() override {}
    void ShowPageTabs() override {}
    void AdaptTabsToType() override {}
    void OpenOnAppointmentPage() override {}
    void ShowWorkOrderSearch() override {}
    void SetAppointmentChecked(bool) override {}
    void SetAppointmentEnabled(bool) override {}
    void HideAssociationPanel() override {}
    void PopulateFromEstimateId(const QString &id) override { Loaded(u"estimate "_s + id); }
    void PopulateFromInvoiceId(const QString &id) override { Loaded(u"invoice "_s + id); }
    void PopulateFromWorkOrderId(const QString &id) override { Loaded(u"work order "_s + id); }
    void Initialize() override {}
    int ShowModal() override
    {
        Loaded(u"shown"_s);
        return 0;
    }

private:
    // While the editor loads (waiting for QuickBooks) and while it is open,
    // the main window paints: what a window over it leaves is painted over.
    void Loaded(const QString &what)
    {
        m_log << what;
        if (MainFormUpdateDepth() > 0)
            m_log << u"main window frozen"_s;
    }
    QStringList &m_log;
};

TEST_F(TransactionsTest, ADoubleClickOpensTheTransactionInTheEditor)
{
    // The program's main window can be frozen (its updates off) while it changes.
    RegisterMainFormUpdateLock([](bool) {});
    const auto unlocked = qScopeGuard([] { RegisterMainFormUpdateLock({}); });
    QStringList log;
    SetTransactionEditorFactory([&log](TSchedulingData &, TSchedulerEvent &) {
        return std::make_unique<TOpenedEditor>(log);
    });
    m_page->PopulateFromSearchCriteria(Criteria(u"Chris Carter"_s, QDate(2010, 6, 1), QDate(2010, 8, 31)));
    m_page->resize(700, 400);
    m_page->show();
    QTableView *view = m_page->InvoiceGrid()->View();
    const auto doubleClick = [&](const char *txnId) {
        log.clear();
        QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (m_page->InvoiceGrid()->SourceRow(row) == RowOf(txnId)) {
                view->scrollTo(model->index(row, 0));
                const QPoint at = view->visualRect(model->index(row, 0)).center();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
                EXPECT_FALSE(log.contains(u"main window frozen"_s)) << log.join(u'|').toStdString();
                return;
            }
        }
        ADD_FAILURE() << txnId;
    };
    doubleClick(demo::EstimateCarterJune);
    EXPECT_EQ(log, QStringList({u"type Estimate"_s, u"estimate "_s + QString::fromLatin1(demo::EstimateCarterJune),
                                u"shown"_s}));
    doubleClick(demo::SalesOrderCarterJuly);
    EXPECT_TRUE(log.contains(u"work order "_s + QString::fromLatin1(demo::SalesOrderCarterJuly))) << log.join(u'|').toStdString();
    doubleClick(demo::InvoiceCarterOpen);
    EXPECT_TRUE(log.contains(u"invoice "_s + QString::fromLatin1(demo::InvoiceCarterOpen)));


    // Types compare without regard to case; any other type is refused.
    const int row = RowOf(demo::InvoiceCarterOpen);
    m_page->InvoiceModel()->ChangeRecord(row, [](TTransactionRow &record) { record.TypeText = u"INVOICE"_s; });
    log.clear();
    m_page->InvoiceViewCellDblClick();
    EXPECT_TRUE(log.contains(u"invoice "_s + QString::fromLatin1(demo::InvoiceCarterOpen)));
    m_page->InvoiceModel()->ChangeRecord(row, [](TTransactionRow &record) { record.TypeText = u"Sales Receipt"_s; });
    log.clear();
    try {
        m_page->InvoiceViewCellDblClick();
        ADD_FAILURE() << "no error";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), u"Unknown transaction type."_s);
    }
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(MainFormUpdateDepth(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Enter on the focused row does what the double click does; on a
    // group's heading it opens or closes the group.
    const auto enterOn = [&](int shownRow) {
        log.clear();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(shownRow, 1));
        QTest::keyClick(view, Qt::Key_Return);
    };
    int order = -1;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        if (m_page->InvoiceGrid()->SourceRow(row) == RowOf(demo::SalesOrderCarterJuly))
            order = row;
    ASSERT_GE(order, 0);
    enterOn(order);
    EXPECT_TRUE(log.contains(u"work order "_s + QString::fromLatin1(demo::SalesOrderCarterJuly)))
        << log.join(u'|').toStdString();
    ASSERT_TRUE(m_page->InvoiceGrid()->IsGroupRow(0));
    const int shown = view->model()->rowCount();
    enterOn(0);
    EXPECT_TRUE(log.isEmpty()) << log.join(u'|').toStdString();
    EXPECT_LT(view->model()->rowCount(), shown);
    SetTransactionEditorFactory({});
}

// ---- export ----

class ExportTest : public TransactionsTest {
protected:
    void SetUp() override
    {
        TransactionsTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        SetReportExportFileChooser([this](QWidget *) { return m_chosen; });
    }
    void TearDown() override
    {
        SetReportExportFileChooser({});
        QLocale::setDefault(QLocale::c());
        TransactionsTest::TearDown();
    }
    QByteArray Read(const QString &fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir m_folder;
    QString m_chosen;
};

TEST_F(ExportTest, TheExtensionChoosesTheFormatInEitherCase)
{
    m_page->PopulateFromSearchCriteria(Criteria(u"Chris Carter"_s, QDate(2010, 6, 1), QDate(2010, 8, 31)));
    const struct {
        const char *name;
        const char *written;
        const char *mark;
    } cases[] = {
        {"list.XLS", "list.XLS", "urn:schemas-microsoft-com:office:spreadsheet"},
        {"list.xls", "list.xls", "urn:schemas-microsoft-com:office:spreadsheet"},
        {"list.Html", "list.Html", "<table"},
        {"list.xml", "list.xml", "<?xml"},
        {"list.XML", "list.XML", "<?xml"},
        {"list.CSV", "list.CSV", "\xEF\xBB\xBFTransaction Date,"},
        {"list.csv", "list.csv", "\xEF\xBB\xBFTransaction Date,"},
        {"list.dat", "list.txt", "Transaction Date\t"},
    };
    for (const auto &c : cases) {
        m_chosen = m_folder.filePath(QString::fromLatin1(c.name));
        const QString written = m_page->ExportToFile();
        EXPECT_EQ(QFileInfo(written).fileName(), QString::fromLatin1(c.written)) << c.name;
        const QByteArray bytes = Read(written);
        EXPECT_TRUE(bytes.contains(c.mark)) << c.name << ": " << bytes.left(200).toStdString();
        EXPECT_TRUE(bytes.contains("5203")) << c.name;
    }
}

TEST_F(ExportTest, CsvQuotesFieldsAndWritesPlainNumbersInAnyLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    m_page->PopulateFromSearchCriteria(Criteria(u"Chris Carter"_s, QDate(2010, 6, 1), QDate(2010, 6, 30)));
    ASSERT_EQ(Refs(), QStringList({u"5202"_s}));
    m_page->InvoiceModel()->ChangeRecord(0, [](TTransactionRow &record) { record.RefNumber = u"5202, \"B\"\nsecond"_s; });
    m_chosen = m_folder.filePath(u"carter.csv"_s);
    const QString written = m_page->ExportToFile();
    const QString text = QString::fromUtf8(Read(written));
    EXPECT_TRUE(text.contains(u"Transaction Date,Customer,Item Number,Total,Type\r\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"2010-06-01,Chris Carter,\"5202, \"\"B\"\"\nsecond\",107.25,Estimate\r\n"_s))
        << text.toStdString();
}

TEST_F(ExportTest, ACancelledExportWritesNothing)
{
    m_page->PopulateFromSearchCriteria(Criteria(u"Chris Carter"_s, QDate(), QDate()));
    m_chosen.clear();
    EXPECT_EQ(m_page->ExportToFile(), QString());
    EXPECT_TRUE(QDir(m_folder.path()).entryList(QDir::Files).isEmpty());
}

} // namespace

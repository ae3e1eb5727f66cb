// A shop with years of records. Copies of the stand-in's demo company are
// grown through the stand-in's own requests to 1,000, 5,000 and 20,000
// customers, each with an invoice dated across 2025-2026 and a payment of
// it, plus one customer with 2,000 open invoices; the grown files are kept
// in a cache folder ($KORV_BENCH_CACHE, else ~/.cache/korv-bench), since
// growing 20,000 customers takes minutes. Over a copy of each, the back
// office's real frames run offscreen, logged in to the sample services as
// korv's tests are, and the table of times is printed with each row's growth
// from 5,000 to 20,000 customers. On one core:
//   taskset -c 0 build/bench/bench_shop_growth [sizes...]
// "--grow" only grows the cache. A row that took more than
// $KORV_BENCH_CAP_SECONDS (60 unless set) at one size is skipped at the next.
#include "AccountService.h"
#include "CatalogServices.h"
#include "CompanyGrowth.h"
#include "ContentServices.h"
#include "DateTime.h"
#include "Exception.h"
#include "HTTPServiceHost.h"
#include "PrivateMessage.h"
#include "QBStandIn.h"
#include "ROServer.h"
#include "SampleAccounts.h"
#include "SchedulingDialogs.h"
#include "ServerSettings.h"
#include "TestEnvironment.h"
#include "XmlTree.h"
#include "dmScheduling.h"
#include "fApplyPayments.h"
#include "fCustomerSelect.h"
#include "fCustomers.h"
#include "fListReportPage.h"
#include "fPayments.h"
#include "fTransactions.h"
#include "ibqComponents.h"
#include "ibqTransport.h"
#include "kxApplicationContext.h"
#include "kxScheduling_Intf.h"
#include "kxSessionManager.h"
#include "qelROFuncs.h"
#include "uPaymentApplication.h"
#include "uScheduledTransaction.h"
#include "uTransactionLines.h"
#include "uQBConst.h"
#include "uSettingKeys.h"
#include "uTransactionSearch.h"
#include "widgets/DataGrid.h"
#include "uReportOutput.h"
#include "widgets/IconTheme.h"
#include "widgets/OutputProgress.h"
#include "widgets/ReportLink.h"
#include "widgets/TaskDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

using namespace korv;

namespace {

// Runs the callable once and gives its wall time in milliseconds with the fraction kept, so
// 2,500,000 ns reads as 2.5. Whatever the callable throws passes through, and no figure is
// returned.
template <class F>
double Ms(F &&f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    return timer.nsecsElapsed() / 1e6;
}

// The best of a few runs: the machine's noise only ever adds.
template <class F>
double BestMs(int runs, F &&f)
{
    // Larger than a real time can be, so the first run replaces it. The callable runs afresh each
    // time with its side effects: work that can be done only once needs a run count of 1, or must
    // change its input from run to run.
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, Ms(f));
    return best;
}

// Time spent answering in the stand-in, which korv waits for.
double g_standInMs = 0;

// The back office logged in to the sample services (over HTTP, as korv's
// tests do) with its QuickBooks company file served in this process.
class TShop {
public:
    // Builds the service side first and starts the host, since the session's location is made from
    // the host's base URL. The context is logged in next, and the data module is built last, on a
    // context that already has its login and its settings.
    explicit TShop(const QString &companyFile) : m_file(companyFile)
    {
        kxScheduling_Intf_Initialize();
        testsvc::ConfigureServerEnvelope(m_server);
        testsvc::TSampleAccounts &accounts = testsvc::RegisterAccountService(m_server).Accounts();
        m_content = &testsvc::RegisterContentServices(m_server, accounts);
        testsvc::RegisterCatalogServices(m_server, accounts, *m_content);
        m_host = std::make_unique<testsvc::THTTPServiceHost>(m_server);
        m_host->Start();
        // This state is static and outlasts a TShop. One TShop is made for each size in the same
        // process, so it is reset here and again on the way down.
        testsvc::TQBStandIn::ResetKeptConnection();
        // Each request frame is decoded, served and encoded right here, and that time is added to
        // g_standInMs. The counter only grows: a measurement sets it to 0 first and reads it
        // before anything else sends a request.
        ibqTransport::SetLocalServer([](const QByteArray &frame) {
            QByteArray reply;
            g_standInMs += Ms([&] {
                reply = testsvc::TQBStandIn::EncodeReply(
                    testsvc::TQBStandIn::Serve(testsvc::TQBStandIn::DecodeRequest(frame)));
            });
            return reply;
        });
        m_context = std::make_unique<TkxApplicationContext>();
        TkxSessionManager &session = *m_context->GetSessionManager();
        session.SetLocation(m_host->BaseURL() + QStringLiteral("/kxt/carguides/KXHarbor25.dll/BIN"));
        if (!session.Login(GetApplicationId(), QString::fromUtf16(testsvc::SampleUserName),
                           QString::fromUtf16(testsvc::SamplePassword)))
            throw Exception(QStringLiteral("The sample user cannot log in."));
        // Set before the data module below is built on this context, so that it finds the company
        // file and the receipt choice in place.
        QBFileNameSetting.Set(*m_context->GetSettings(), m_file);
        // A saved payment prints no receipt.
        PrintPaymentSetting.Set(*m_context->GetSettings(), 2);
        SetMainWindowTarget(&m_sink);
        m_data = std::make_unique<TSchedulingData>(*m_context, TSchedulingData::TOptions{});
        m_data->SetPrompts(&m_prompts);
    }
    ~TShop()
    {
        // The order matters. The data module was built on the context and holds a pointer to
        // m_prompts, so it goes first. Left to the members' own reverse order, m_sink and
        // m_prompts, declared after m_data, would be destroyed before it. The main window target
        // is cleared while m_sink still exists, and the host stops only after the remote objects
        // are freed.
        m_data.reset();
        m_context.reset();
        SetMainWindowTarget(nullptr);
        ibqTransport::SetLocalServer({});
        testsvc::TQBStandIn::ResetKeptConnection();
        m_content->Reload();
        FreeRemoteObjects();
        m_host->Stop();
    }

private:
    QString m_file;
    TROServer m_server;
    // Not owned: it points at what RegisterContentServices returned for m_server, and the
    // destructor still uses it.
    testsvc::TContentServices *m_content = nullptr;
    std::unique_ptr<testsvc::THTTPServiceHost> m_host;
    std::unique_ptr<TkxApplicationContext> m_context;
    std::unique_ptr<TSchedulingData> m_data;
    TSchedulingDialogs m_prompts;
    QObject m_sink;
};

// Asks for the big customer by full name and cuts the first ListID out of the reply as text. The 8
// is the length of the opening tag: with the tag at 100 and the next "<" at 120, it takes 12
// characters from 108.
QString BigCustomerId(const QString &file)
{
    const QString reply = bench::Send(
        file, QStringLiteral("<CustomerQueryRq><FullName>%1</FullName></CustomerQueryRq>").arg(QString::fromLatin1(bench::BigCustomerName)));
    const qsizetype at = reply.indexOf(QStringLiteral("<ListID>"));
    if (at < 0)
        throw Exception(QStringLiteral("The grown company lacks its big customer."));
    return reply.mid(at + 8, reply.indexOf(u'<', at + 8) - at - 8);
}

// A row's position here is its key in the maps of figures, and the measuring functions below use
// these positions as plain numbers. A label put in the middle would shift the later ones away from
// their figures, so a new one goes at the end. PrintTable looks up each position with at(), so
// Measure must fill them all, with NaN for a row left out.
const char *const Rows[] = {
    "Transactions page, Find over 2025",
    "  its rows (count)",
    "  repaint scrolled to the end",
    "Receive Payments, customer with 2,000 open invoices",
    "  Find: of it, waiting for the stand-in",
    "  Receive Payments: of it, waiting for the stand-in",
    "customer picker, switching to a filled letter (M)",
    "  the same letter again, after another",
    "customers page open",
    "stand-in InvoiceQuery, one customer's open invoices",
    "stand-in TransactionQuery, one year",
    "stand-in CustomerQuery, names starting with \"M\"",
    "one customer, invoice and payment added",
    "Transaction History over 2025: rows (count)",
    "  Report: print preview, all pages laid out",
    "  its pages (count)",
    "  Export to CSV",
    "  Export to a web page",
    "Transaction History over all dates: rows (count)",
    "  Report: print preview, all pages laid out",
    "  its pages (count)",
    "  Export to CSV",
    "  Export to a web page",
    "Transactions page over 2025, Export to CSV",
    "  Export to a web page",
    "Transactions page, Find over all dates",
    "  Export to CSV",
    "  Export to a web page",
    "Transaction History over 2025: the search before the report",
    "Transaction History over all dates: the search before the report",
    "customer picker, letter M: of it, waiting for the stand-in",
    "Payments page, Find over all dates",
    "  its rows (count)",
    "  of it, waiting for the stand-in",
    "Transactions page, Find over all dates: of it, waiting for the stand-in",
    "Payment History over all dates: the search before the report",
    "  its rows (count)",
    "  Report: print preview, all pages laid out",
    "  Export to CSV",
    "Receive Payments, saving a payment applied to 2,000 invoices (Transactions page open over all dates)",
    "  of it, waiting for the stand-in",
    "Transactions page, Find over all dates: longest stretch without a progress step",
    "Payments page, Find over all dates: longest stretch without a progress step",
    "Payment History over all dates: longest stretch without a progress step",
    "Transactions page, Find over all dates: its progress window could show at",
    "Payments page, Find over all dates: its progress window could show at",
    "stand-in ReceivePaymentQuery, all dates",
    "Receive Payments, saving a payment applied to 2,000 invoices: longest stretch of the window's own work without a turn of the event loop",
    "Transactions page, Find over all dates: a Cancel at the hand-over's last step, until the rows before are back",
    "Invoice of 1,000 lines, its memo changed and saved: korv's own work",
    "  of it, waiting for the stand-in",
};

// The label's ending decides the format: such a row is printed as a whole number without "ms".
// Rewording a label can therefore change how its figure is shown.
bool IsCount(int r)
{
    return QByteArray(Rows[r]).endsWith("(count)");
}

// The figures of the size measured before, for the cap.
std::map<int, double> g_previous;

double CapMs()
{
    // Unset or empty gives 60 s, that is 60,000 ms. Text that is not a number reads as 0, and then
    // a Timed row that took any time at all is skipped at the next size.
    const QByteArray set = qgetenv("KORV_BENCH_CAP_SECONDS");
    return (set.isEmpty() ? 60.0 : set.toDouble()) * 1000;
}

// A row that took too long at the smaller size is left out (NaN) at this one;
// one that can be repeated is the best of a few runs.
template <class F>
void Timed(std::map<int, double> &row, int r, F &&f, int runs = 1)
{
    // The test is written as "not at most the cap" so that NaN counts as too long as well: a row
    // skipped at 5,000 stays skipped at 20,000, where a plain "greater than" would run it again.
    // With the cap at 60,000 ms, a row of 75,000 ms is skipped at the next size. A skipped
    // callable is never called, so callers can't rely on what it would have made.
    const auto before = g_previous.find(r);
    row[r] = before != g_previous.end() && !(before->second <= CapMs()) ? std::nan("") : BestMs(runs, f);
}

// The print preview as the user waits for it: the window opens once every
// page is laid out and painted; it is closed as soon as it shows.
template <class F>
void PreviewAndClose(F &&print)
{
    // The print call blocks in the preview's own event loop, so the closing has to come from a
    // timer that fires inside that loop. Polling each 5 ms finds the window without knowing when
    // it is made, and adds a few milliseconds at most to the figure. The timer is local and ends
    // with this call.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *preview = qobject_cast<QPrintPreviewDialog *>(window); preview && preview->isVisible())
                preview->reject();
    });
    closer.start();
    print();
}

// How a search steps its progress: the longest stretch in which it steps
// none, from its start to its end (it can take no Cancel meanwhile), and its
// first step from half a second on, when a search's window shows.
struct StepTimes {
    double longestMs = 0;
    double windowMs = 0;
};

template <class F>
StepTimes TimeSteps(F &&search)
{
    struct Steps : TOutputProgress {
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        qint64 window = -1;
        bool Step(double) override
        {
            // Takes the gap since the step before, then looks for the first step past the
            // threshold. With steps at 100, 450 and 700 ms and a threshold of 500, the longest gap
            // is 350 and the window time is 700. Returning true lets the search run to its end.
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
            if (window < 0 && now >= qint64(TOutputProgressWindow::SearchShowsAfterMs) * 1000000)
                window = now;
            return true;
        }
    } steps;
    steps.clock.start();
    search(&steps);
    // A closing step of our own, so that the stretch from the search's last step to its return
    // counts too. Without it, a search that never steps would report a longest stretch of 0.
    steps.Step(1);
    // If even the closing step came before the threshold, the window would not have shown, and the
    // search's whole time is given instead.
    return {double(steps.longest) / 1e6, double(steps.window < 0 ? steps.last : steps.window) / 1e6};
}

// Records a search's step times in its two rows.
template <class F>
void MeasureSteps(std::map<int, double> &row, int longest, int window, F &&search)
{
    // This runs the search once more, apart from the run that gave its total time, so the
    // bookkeeping of steps is not part of that figure.
    const StepTimes times = TimeSteps(search);
    row[longest] = times.longestMs;
    row[window] = times.windowMs;
}

// A search whose user cancels at the last moment the hand-over of its rows
// hears him (its last taking of input): how long until the search returns,
// the rows shown before back.
template <class F>
double CancelledHandOverMs(F &&search)
{
    struct Cancelling : TOutputProgress {
        QElapsedTimer clock;
        int inputs = 0;
        bool Step(double) override { return true; }
        bool TakeInput() override
        {
            // The first taking of input lets the search go on. The second starts the clock and
            // refuses, which is the cancel. This rests on the hand-over taking input exactly
            // twice; a further call would start the clock again.
            if (++inputs < 2)
                return true;
            clock.start();
            return false;
        }
    } cancelling;
    search(&cancelling);
    // If the search never took input a second time, the clock was never started, and the NaN is
    // printed as "skipped" and not as a time of 0.
    return cancelling.clock.isValid() ? cancelling.clock.nsecsElapsed() / 1e6 : std::nan("");
}

TTransactionSearchCriteria Span(const QDate &from, const QDate &to)
{
    // Callers that mean all dates pass 2000-01-01 to 2030-12-31, which takes in each date the
    // benchmark uses.
    TTransactionSearchCriteria criteria;
    criteria.FromDate = ToDate(from);
    criteria.ToDate = ToDate(to);
    return criteria;
}

// Transaction History as its settings form runs it: a hidden black-and-white
// transactions page, filled, then printed or exported.
void MeasureHistory(std::map<int, double> &row, int first, int search, const TTransactionSearchCriteria &criteria,
                    const QString &scratch)
{
    // The figures go to five rows in sequence from first: row count, preview, page count, CSV and
    // web page, so 13 fills 13 to 17. The search time has a row elsewhere, given by its own index.
    const auto filled = [&] {
        auto page = std::make_unique<TTransactionsPage>(nullptr);
        page->hide();
        page->SetBlackAndWhite(true);
        page->PopulateFromSearchCriteria(criteria);
        return page;
    };
    {
        std::unique_ptr<TTransactionsPage> page;
        Timed(row, search, [&] { page = filled(); });
        // When the cap skipped the timed search there is no page yet, but the rows below still
        // need one, so it is filled here without being timed.
        if (!page)
            page = filled();
        row[first] = page->InvoiceModel()->rowCount();
        Timed(row, first + 1, [&] { PreviewAndClose([&] { page->Print(); }); });
        row[first + 2] = page->TransactionBrowseLink()->PageCount();
    }
    const char *const suffixes[] = {"csv", "html"};
    for (int i = 0; i < 2; ++i) {
        // Each format gets a page of its own, filled outside the timed part, so the second export
        // doesn't profit from what the first one left behind. The three timed runs of one format
        // do share their page.
        auto page = filled();
        const QString file = scratch + QStringLiteral("/history.") + QLatin1StringView(suffixes[i]);
        // Answers with the path in place of a file dialog, which would wait for a user. It holds
        // the path by reference, so it is good only for this pass of the loop: the next pass
        // replaces it, and the line after the loop clears it.
        SetReportExportFileChooser([&](QWidget *) { return file; });
        Timed(row, first + 3 + i, [&] { page->ExportToFile(); }, 3);
    }
    SetReportExportFileChooser({});
}

// The shown transactions page's own Export.
void MeasurePageExport(std::map<int, double> &row, int first, TTransactionsPage &page, const QString &scratch)
{
    // Exports whatever the page lists at the moment, so it has to follow the search it belongs to.
    // The CSV goes to row first and the web page to the one after: 23 and 24 for the year, 26 and
    // 27 for all dates.
    const char *const suffixes[] = {"csv", "html"};
    for (int i = 0; i < 2; ++i) {
        const QString file = scratch + QStringLiteral("/page.") + QLatin1StringView(suffixes[i]);
        SetReportExportFileChooser([&](QWidget *) { return file; });
        Timed(row, first + i, [&] { page.ExportToFile(); }, 3);
    }
    SetReportExportFileChooser({});
}

// The payments page's Find over all dates, then Payment History over all
// dates as its settings form runs it: its hidden page searched, then
// previewed or exported.
void MeasurePayments(std::map<int, double> &row, const QString &scratch)
{
    TPaymentSearchCriteria all;
    all.FromDate = QDate(2000, 1, 1);
    all.ToDate = QDate(2030, 12, 31);
    {
        TPaymentsPage page(nullptr);
        page.resize(1280, 800);
        page.show();
        QApplication::processEvents();
        g_standInMs = 0;
        row[31] = Ms([&] {
            page.PopulateFromSearchCriteria(all);
            QApplication::processEvents();
            page.repaint();
        });
        // Read before MeasureSteps below searches again, since that search would add its own
        // waiting to the counter. This time is a part of row 31, not an addition to it.
        row[33] = g_standInMs;
        row[32] = page.Model()->rowCount();
        MeasureSteps(row, 42, 45, [&](TOutputProgress *steps) { page.PopulateFromSearchCriteria(all, steps); });
    }
    const auto filled = [&] {
        auto page = std::make_unique<TPaymentReportPage>(nullptr);
        page->hide();
        page->PopulateFromSearchCriteria(all);
        return page;
    };
    std::unique_ptr<TPaymentReportPage> page;
    Timed(row, 35, [&] { page = filled(); });
    // As in MeasureHistory, a page the cap left unmade is made untimed, because the row count,
    // preview and export below use it.
    if (!page)
        page = filled();
    row[36] = page->Model()->rowCount();
    // Searched on a page of its own, so that the filled one stays as it is for the preview and the
    // export. Only the longest stretch is kept.
    row[43] = TimeSteps([&](TOutputProgress *steps) {
                  TPaymentReportPage searched(nullptr);
                  searched.hide();
                  searched.PopulateFromSearchCriteria(all, steps);
              }).longestMs;
    Timed(row, 37, [&] { PreviewAndClose([&] { page->Print(QStringLiteral("Payment List")); }); });
    const QString file = scratch + QStringLiteral("/payments.csv");
    SetReportExportFileChooser([&](QWidget *) { return file; });
    Timed(row, 38, [&] { page->ExportToFile(); }, 3);
    SetReportExportFileChooser({});
}

// A payment of the big customer's 2,000 open invoices saved while the
// transactions page lists every transaction, each paid invoice announced to it.
void MeasureSavedPayment(std::map<int, double> &row, const QString &bigId, const QString &bigName)
{
    TTransactionsPage listed(nullptr);
    listed.resize(1280, 800);
    listed.show();
    listed.PopulateFromSearchCriteria(Span(QDate(2000, 1, 1), QDate(2030, 12, 31)));
    QApplication::processEvents();
    TApplyPaymentsFrame frame(nullptr);
    frame.resize(1000, 700);
    frame.show();
    QApplication::processEvents();
    frame.SelectCustomer(bigId, bigName);
    QApplication::processEvents();
    // Sums what is due on the customer's rows so that the payment covers each of them in full.
    Currency due = 0;
    for (const TOpenInvoiceRow &invoice : frame.Application().Rows)
        due += invoice.AmountDue;
    frame.MethodComboBox()->setCurrentText(QStringLiteral("Check"));
    // The sum counts ten-thousandths, so it is divided by 10,000 for the text: 1,234,500 becomes
    // "123.45".
    frame.AmountEdit()->setText(QString::number(double(due) / 10000.0, 'f', 2));
    // QLineEdit's setText does not send editingFinished, so it is sent by hand, as if the user had
    // left the field. The rows' payments are counted right after it.
    emit frame.AmountEdit()->editingFinished();
    int paid = 0;
    for (const TOpenInvoiceRow &invoice : frame.Application().Rows)
        paid += invoice.Payment > 0;
    // With fewer invoices paid, the row would time a smaller save than its label says, so the run
    // stops here.
    if (paid < bench::BigCustomerInvoices)
        throw Exception(QStringLiteral("The payment is applied to %1 invoices.").arg(paid));
    // Must be 0 before the clock starts, because standInAtTurn also begins at 0 and own() works
    // with the difference of the two.
    g_standInMs = 0;
    bool saved = false;
    // A 10 ms timer notes each turn of the event loop, as the window paints;
    // the stand-in's time between two turns is not the window's own work.
    QElapsedTimer turns;
    qint64 lastTurn = 0;
    double standInAtTurn = 0, longestOwn = 0;
    const auto own = [&] { return (turns.nsecsElapsed() - lastTurn) / 1e6 - (g_standInMs - standInAtTurn); };
    QTimer turn;
    turn.setTimerType(Qt::PreciseTimer);
    turn.setInterval(10);
    // Runs on this same thread, so it can fire only when the save lets the event loop turn. The
    // stretch is taken before the two marks move on; the other way round it would come out near 0.
    QObject::connect(&turn, &QTimer::timeout, [&] {
        longestOwn = std::max(longestOwn, own());
        lastTurn = turns.nsecsElapsed();
        standInAtTurn = g_standInMs;
    });
    turns.start();
    turn.start();
    row[39] = Ms([&] {
        saved = frame.ApplyActionExecute();
        // Inside the timed part, so that events the save has posted, to the listed page among
        // others, are counted with it.
        QApplication::processEvents();
    });
    turn.stop();
    // The stretch after the last timer turn has no timeout to record it, so it is compared here. A
    // save that never turned the loop is measured by this line alone.
    row[47] = std::max(longestOwn, own());
    row[40] = g_standInMs;
    if (!saved)
        throw Exception(QStringLiteral("The payment of 2,000 invoices was not saved."));
}

// The big customer's invoice of 1,000 lines, opened as the editor opens it,
// its memo changed and saved: lines written into the request and read back
// from the answer, apart from the stand-in's time.
void MeasureLongInvoiceSave(std::map<int, double> &row, const QString &file, const QString &bigId)
{
    QString lines;
    for (int i = 0; i < 1000; ++i)
        lines += QStringLiteral("<InvoiceLineAdd><ItemRef><FullName>Install Labor</FullName></ItemRef>"
                                "<Desc>Line %1</Desc><Quantity>1</Quantity><Rate>%2.00</Rate></InvoiceLineAdd>")
                     .arg(i + 1)
                     .arg(10 + i % 90);
    const QString reply = bench::Send(file, QStringLiteral("<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>%1</ListID>"
                                                           "</CustomerRef><TxnDate>2026-06-01</TxnDate><Memo>long</Memo>"
                                                           "%2</InvoiceAdd></InvoiceAddRq>")
                                                .arg(bigId, lines));
    const qsizetype at = reply.indexOf(QStringLiteral("<TxnID>"));
    if (at < 0)
        throw Exception(QStringLiteral("The invoice of 1,000 lines was not added."));
    // The first TxnID in the answer is taken as the invoice's own; 7 is the length of its opening
    // tag.
    const QString txnId = reply.mid(at + 7, reply.indexOf(u'<', at + 7) - at - 7);
    TSchedulingData &data = *SchedulingData();
    TScheduledTransaction transaction(data);
    std::unique_ptr<TibqTransaction> read = transaction.Load(TTransactionType::Invoice, txnId);
    transaction.ReadHeader(*read, TTransactionType::Invoice);
    TTransactionLineModel model(data);
    model.Load(*read, TTransactionKind::Invoice);
    TTransactionValues values;
    // Customer, date and number repeat what the invoice already has, so the memo is the only
    // header value that differs when it is saved.
    values.CustomerId = bigId;
    values.CustomerFullName = QString::fromLatin1(bench::BigCustomerName);
    values.Date = QDate(2026, 6, 1);
    values.RefNumber = read->Property(QStringLiteral("RefNumber"));
    int saves = 0;
    double best = 1e300, standIn = 0;
    for (int run = 0; run < 3; ++run) {
        // A new text for each run, so that no run saves an invoice that is unchanged.
        values.Memo = QStringLiteral("long, changed %1").arg(++saves);
        g_standInMs = 0;
        // The reading back is timed with the save. It also leaves the model holding the invoice as
        // last saved, from which the next run starts.
        const double total = Ms([&] {
            transaction.Save(values, &model);
            model.Load(*transaction.Load(TTransactionType::Invoice, txnId), TTransactionKind::Invoice);
        });
        if (total - g_standInMs < best) {
            best = total - g_standInMs;
            standIn = g_standInMs;
        }
    }
    // A save that lost or doubled lines would make the time meaningless, so the count is checked
    // after the last reading.
    if (model.CountItemLines() != 1000)
        throw Exception(QStringLiteral("The saved invoice has %1 lines.").arg(model.CountItemLines()));
    row[49] = best;
    row[50] = standIn;
}

// Each figure as it comes, for runs cut short.
void Tell(const std::map<int, double> &row, std::set<int> &told)
{
    // Called after each group of measurements with the whole map; the set remembers which rows
    // were already told, so each appears once. It writes to stderr and leaves stdout to the table.
    for (const auto &[r, value] : row)
        if (told.insert(r).second)
            std::fprintf(stderr, "  %s: %.1f\n", Rows[r], value);
}

std::map<int, double> Measure(const QString &cachedFile, const QString &scratch, int size)
{
    // The frames and the adds write to the file: they work on a copy.
    const QString file = scratch + QStringLiteral("/company-%1.qbw").arg(size);
    // QFile::copy refuses to overwrite, so a copy left from before has to go first.
    QFile::remove(file);
    if (!QFile::copy(cachedFile, file))
        throw Exception(QStringLiteral("Cannot copy %1.").arg(cachedFile));
    // The copy takes over the permissions of the cached file; this makes it writable even if that
    // one is read-only.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    std::map<int, double> row;
    std::set<int> told;
    const QString bigId = BigCustomerId(file);
    const QString bigName = QString::fromLatin1(bench::BigCustomerName);

    // The stand-in alone, as korv asks it.
    row[9] = BestMs(3, [&] {
        bench::Send(file, QStringLiteral("<InvoiceQueryRq><EntityFilter><FullName>%1</FullName></EntityFilter>"
                                         "<PaidStatus>NotPaidOnly</PaidStatus><IncludeLineItems>true</IncludeLineItems>"
                                         "<IncludeLinkedTxns>true</IncludeLinkedTxns></InvoiceQueryRq>")
                              .arg(bigName));
    });
    row[10] = BestMs(3, [&] {
        bench::Send(file, QStringLiteral("<TransactionQueryRq><TxnDateRangeFilter><FromTxnDate>2025-01-01</FromTxnDate>"
                                         "<ToTxnDate>2025-12-31</ToTxnDate></TxnDateRangeFilter></TransactionQueryRq>"));
    });
    row[11] = BestMs(3, [&] {
        bench::Send(file, QStringLiteral("<CustomerQueryRq><ActiveStatus>All</ActiveStatus><NameFilter><MatchCriterion>"
                                         "StartsWith</MatchCriterion><Name>M</Name></NameFilter></CustomerQueryRq>"));
    });
    row[46] = BestMs(3, [&] {
        QString includes;
        // Asks for the listed elements only, which keeps the rest of each payment out of the
        // reply.
        for (const QString &element : QBReceivedPaymentIncludeElements)
            includes += QStringLiteral("<IncludeRetElement>%1</IncludeRetElement>").arg(element);
        bench::Send(file, QStringLiteral("<ReceivePaymentQueryRq><TxnDateRangeFilter><FromTxnDate>2000-01-01</FromTxnDate>"
                                         "<ToTxnDate>2030-12-31</ToTxnDate></TxnDateRangeFilter>%1</ReceivePaymentQueryRq>")
                              .arg(includes));
    });
    int added = 0;
    row[12] = BestMs(3, [&] {
        // Each run adds a customer with a number not yet used, far above the grown ones: at size
        // 5,000 these are 905000, 905001 and 905002. The three stay in the copy for all that is
        // measured after.
        const int n = 900000 + size + added++;
        bench::AddGrownCustomers(file, n, n + 1);
    });

    Tell(row, told);
    // Lives until this function returns, so that the pages and frames made in the blocks below are
    // gone before the login, the data and the services are taken down.
    TShop shop(file);
    {
        TTransactionsPage page(nullptr);
        page.resize(1280, 800);
        page.show();
        TTransactionSearchCriteria year;
        year.FromDate = ToDate(QDate(2025, 1, 1));
        year.ToDate = ToDate(QDate(2025, 12, 31));
        g_standInMs = 0;
        // Handling the posted events and a repaint, which paints at once, belong to the time, so
        // the figure runs until the rows are on the page and not just until the search returns.
        row[0] = Ms([&] {
            page.PopulateFromSearchCriteria(year);
            QApplication::processEvents();
            page.repaint();
        });
        row[4] = g_standInMs;
        row[1] = page.InvoiceModel()->rowCount();
        QTableView *view = page.InvoiceGrid()->View();
        // Going back to the top at the end of a run gives the next one a real scroll to make. Left
        // at the end, the second and third runs would set the value the bar already has.
        row[2] = BestMs(3, [&] {
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
            view->viewport()->repaint();
            view->verticalScrollBar()->setValue(0);
        });
        MeasurePageExport(row, 23, page, scratch);
        Tell(row, told);
        g_standInMs = 0;
        row[25] = Ms([&] {
            page.PopulateFromSearchCriteria(Span(QDate(2000, 1, 1), QDate(2030, 12, 31)));
            QApplication::processEvents();
            page.repaint();
        });
        row[34] = g_standInMs;
        MeasurePageExport(row, 26, page, scratch);
        MeasureSteps(row, 41, 44, [&](TOutputProgress *steps) {
            page.PopulateFromSearchCriteria(Span(QDate(2000, 1, 1), QDate(2030, 12, 31)), steps);
        });
        // The last use of this page: the search is cancelled on purpose, so nothing that needs its
        // result may follow in this block.
        row[48] = CancelledHandOverMs([&](TOutputProgress *cancelling) {
            page.PopulateFromSearchCriteria(Span(QDate(2000, 1, 1), QDate(2030, 12, 31)), cancelling);
        });
    }
    Tell(row, told);
    MeasureHistory(row, 13, 28, Span(QDate(2025, 1, 1), QDate(2025, 12, 31)), scratch);
    Tell(row, told);
    MeasureHistory(row, 18, 29, Span(QDate(2000, 1, 1), QDate(2030, 12, 31)), scratch);
    Tell(row, told);
    {
        // The first frame reads the customer's letter and the lists a payment needs.
        auto warm = std::make_unique<TApplyPaymentsFrame>(nullptr);
        QApplication::processEvents();
        warm->SelectCustomer(bigId, bigName);
        warm.reset();
        TApplyPaymentsFrame frame(nullptr);
        frame.resize(1000, 700);
        frame.show();
        QApplication::processEvents();
        g_standInMs = 0;
        row[3] = Ms([&] {
            frame.SelectCustomer(bigId, bigName);
            QApplication::processEvents();
            frame.repaint();
        });
        row[5] = g_standInMs;
        // Fewer rows than the big customer's open invoices would mean that the time is for less
        // work than the label says.
        if (frame.Application().Rows.size() < std::size_t(bench::BigCustomerInvoices))
            throw Exception(QStringLiteral("Receive Payments shows %1 invoices.").arg(frame.Application().Rows.size()));
    }
    Tell(row, told);
    MeasurePayments(row, scratch);
    Tell(row, told);
    // This pays the big customer's open invoices, so the Receive Payments row above has to be
    // measured before it.
    MeasureSavedPayment(row, bigId, bigName);
    Tell(row, told);
    MeasureLongInvoiceSave(row, file, bigId);
    Tell(row, told);
    {
        TCustomerSelectPage picker(nullptr);
        picker.resize(1000, 700);
        picker.show();
        // Opens on another letter, so that going to M is a real switch.
        picker.ShowNameLetter(QStringLiteral("A"));
        QApplication::processEvents();
        const auto letter = [&](const char *text) {
            return Ms([&] {
                picker.ShowNameLetter(QString::fromLatin1(text));
                QApplication::processEvents();
                picker.repaint();
            });
        };
        g_standInMs = 0;
        row[6] = letter("M");
        row[30] = g_standInMs;
        // Not recorded: it only moves the picker away from M, so that the last figure times a
        // return to a letter already shown once.
        letter("S");
        row[7] = letter("M");
    }
    row[8] = Ms([&] {
        // The page is made and destroyed inside the timed part, so both count toward opening it.
        TCustomersPage page(nullptr);
        page.resize(1280, 800);
        page.show();
        page.PageActivated();
        QApplication::processEvents();
        page.repaint();
    });
    Tell(row, told);
    return row;
}

void PrintTable(const std::vector<int> &sizes, const std::map<int, std::map<int, double>> &times)
{
    std::printf("\n| operation |");
    for (int size : sizes)
        std::printf(" %d |", size);
    // The growth column needs both sizes; a run with others, such as 1000 alone, prints the table
    // without it.
    const bool growth = times.count(5000) && times.count(20000);
    std::printf("%s\n|---|", growth ? " 5,000 to 20,000 |" : "");
    for (std::size_t i = 0; i < sizes.size() + (growth ? 1 : 0); ++i)
        std::printf("---|");
    std::printf("\n");
    for (int r = 0; r < int(std::size(Rows)); ++r) {
        std::printf("| %s |", Rows[r]);
        for (int size : sizes) {
            // A position that Measure left out makes at() throw std::out_of_range; a skipped row
            // has to be present as NaN.
            const double value = times.at(size).at(r);
            if (std::isnan(value))
                std::printf(" skipped |");
            else if (IsCount(r))
                std::printf(" %d |", int(value));
            else
                std::printf(" %.1f ms |", value);
        }
        if (growth) {
            // The floor of 0.001 keeps a figure of 0 from being a divisor. A time of 40 ms growing
            // to 160 ms gives x4.0. The order of the arguments matters: std::max returns its first
            // one when the comparison fails, so a NaN at 5,000 stays NaN and leaves the cell
            // empty.
            const double ratio = times.at(20000).at(r) / std::max(times.at(5000).at(r), 1e-3);
            if (std::isnan(ratio))
                std::printf(" |");
            else
                std::printf(" x%.1f |", ratio);
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // The cache lies in the user's folders; everything else in private ones.
    const QString cache = bench::DefaultCacheFolder();
    std::vector<int> sizes;
    bool growOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--grow")
            growOnly = true;
        else
            sizes.push_back(QByteArray(argv[i]).toInt());
    }
    if (sizes.empty())
        sizes = {1000, 5000, 20000};
    // Smallest first, whatever order they were given in, because the cap judges a size by the
    // figures of the one measured just before it.
    std::sort(sizes.begin(), sizes.end());
    test::PrepareTestEnvironment();
    test::WriteTestMachineSettings();
    // Has to come before the QApplication, which picks its platform when it is made. A platform
    // the user has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpIconTheme();
    // Nothing here should ask; a question is counted and answered OK.
    int asked = 0;
    // In force until main returns. A dialog left waiting for a click would hold up an offscreen
    // run for good; its text goes to stderr so that the cause can be found.
    const ScopedTaskDialogAnswerer answerer([&asked](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
        ++asked;
        std::fprintf(stderr, "asked: %s %s\n", qPrintable(dialog.Instruction()), qPrintable(dialog.Content()));
        TaskDialogResult result;
        result.modalResult = mrOk;
        return result;
    });
    try {
        std::map<int, std::map<int, double>> times;
        for (int size : sizes) {
            const QString file = bench::GrownCompany(cache, size);
            if (growOnly)
                continue;
            std::fprintf(stderr, "measuring %d customers\n", size);
            times[size] = Measure(file, test::Folders().root, size);
            // Replaces the figures of the size before as a whole. Skipped rows go along as NaN,
            // and that keeps them skipped from here on.
            g_previous = times[size];
        }
        if (!growOnly)
            PrintTable(sizes, times);
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench_shop_growth: %s\n", qPrintable(e.Message()));
        return 1;
    }
    // 2 tells that the run finished but something asked a question, whose answering may have gone
    // into the times; 1 above means that it broke off with an error and printed no table.
    return asked == 0 ? 0 : 2;
}

// The installer report against the scheduling test service: the settings'
// date spans, the table grouped by technician (a page each, with group
// footers), the chart's bars per bay, the export, and the last day's
// evening appointment.

#include "ReportsFixture.h"

#include "OnGuiThread.h"
#include "PostClick.h"

#include "widgets/GridFooter.h"
#include "widgets/GridGroupingModel.h"
#include "widgets/OutputProgress.h"

#include <QDialogButtonBox>
#include <QSet>
#include <QThread>

namespace korv::test {
namespace {

TEST_F(ReportsTest, LastMonthGivesATechnicianPerPageWithHoursSummedPerGroupAndInAll)
{
    const auto form = Settings(QDate(2011, 3, 15));
    EXPECT_EQ(form->windowTitle(), u"Technician Reporting"_s);
    EXPECT_EQ(form->LastMonthRadioButton()->text(), u"Last month (February 2011)"_s);
    EXPECT_EQ(form->ThisMonthRadioButton()->text(), u"This month (March 2011)"_s);
    EXPECT_EQ(form->LastMonthLabel()->text(),
              u"Print a report of technicians and their associated appointments during the month of February."_s);
    EXPECT_TRUE(form->LastMonthRadioButton()->isChecked());
    EXPECT_EQ(form->FromEdit()->date(), QDate(2011, 2, 1));
    EXPECT_EQ(form->ToEdit()->date(), QDate(2011, 2, 28));
    EXPECT_FALSE(form->FromEdit()->isEnabled());
    EXPECT_TRUE(form->LastMonthLabel()->isEnabled());
    EXPECT_FALSE(form->ThisMonthLabel()->isEnabled());

    form->ReportButton()->click();
    ASSERT_EQ(m_shown.previews, 1);
    EXPECT_EQ(m_shown.title, TInstallerReportFrame::ReportTitle(QDate(2011, 2, 1), QDate(2011, 2, 28)));
    EXPECT_TRUE(m_shown.title.startsWith(u"Technician Hours "_s));
    // The service was asked up to the last moment of the To day.
    const auto [from, to] = m_service->LastRange();
    EXPECT_EQ(FromDateTime(from), QDateTime(QDate(2011, 2, 1), QTime(0, 0)));
    EXPECT_EQ(FromDateTime(to), QDateTime(QDate(2011, 2, 28), QTime(23, 59, 59, 999)));

    // One page per technician, in name order; the appointment of two
    // technicians on two bays is a row under each; the footer of each
    // group sums its hours, the last line all of them.
    ASSERT_EQ(m_shown.pages.size(), 3);
    EXPECT_TRUE(m_shown.pages[0][0].contains(u"Bo Larsen"_s));
    EXPECT_TRUE(m_shown.pages[1][0].contains(u"Cy Apprentice"_s));
    EXPECT_TRUE(m_shown.pages[2][0].contains(u"Tom Tech"_s));
    const QString date28 = QLocale::system().toString(QDate(2011, 2, 28), QLocale::ShortFormat);
    const QString date8 = QLocale::system().toString(QDate(2011, 2, 8), QLocale::ShortFormat);
    EXPECT_EQ(m_shown.pages[2].join(u'\n').toStdString(),
              QStringList({m_shown.pages[2][0],
                           u"Fleet alarms - closing day\tBay 1, Bay 2\tAudio\t%1\t5:00 PM\t7:00 PM\t2.00"_s.arg(date28),
                           u"Remote start - Smith F-150\tBay 1\tAudio\t%1\t9:00 AM\t12:00 PM\t3.00"_s.arg(date8),
                           u"\t\t\t\t\t\t5.00"_s, u"\t\t\t\t\t\t12.00"_s})
                  .join(u'\n')
                  .toStdString());
    EXPECT_EQ(m_shown.pages[0].size(), 4);   // group, two rows, footer
    EXPECT_EQ(m_shown.pages[0][3], u"\t\t\t\t\t\t3.50"_s);
}

TEST_F(ReportsTest, TheChartHasABarSetPerBayAndATechnicianPerCategory)
{
    const auto form = Settings(QDate(2011, 3, 15));
    form->ChartButton()->click();
    ASSERT_EQ(m_shown.previews, 1);
    // Tom Tech is a QuickBooks employee; Bo Larsen once was (an id that
    // QuickBooks no longer knows) and is charted by name with the Bo Larsen
    // who never was.
    EXPECT_EQ(m_shown.categories, QStringList({u"Bo Larsen"_s, u"Cy Apprentice"_s, u"Tom Tech"_s}));
    // The two bays of the 17:00 appointment add its two hours to both.
    EXPECT_EQ(m_shown.bars.value(u"Bay 1"_s), QList<double>({2.0, 0.0, 5.0}));
    EXPECT_EQ(m_shown.bars.value(u"Bay 2"_s), QList<double>({3.5, 0.0, 2.0}));
    EXPECT_EQ(m_shown.bars.value(u"Audio Bay"_s), QList<double>({0.0, 3.5, 0.0}));
    // The printed page shows the bars: more than the white of the paper.
    ASSERT_FALSE(m_shown.image.isNull());
    QSet<QRgb> colours;
    for (int y = 0; y < m_shown.image.height(); y += 3)
        for (int x = 0; x < m_shown.image.width(); x += 3)
            colours.insert(m_shown.image.pixel(x, y));
    EXPECT_GT(colours.size(), 8);
}

TEST_F(ReportsTest, ALeapFebruaryEndsOnThe29thWhoseEveningCounts)
{
    const auto form = Settings(QDate(2012, 3, 15));
    EXPECT_EQ(form->ToEdit()->date(), QDate(2012, 2, 29));
    form->ChartButton()->click();
    EXPECT_EQ(m_shown.bars.value(u"Bay 2"_s), QList<double>({3.5, 0.0, 2.0}));
}

TEST_F(ReportsTest, LastMonthInJanuaryIsDecemberOfTheYearBefore)
{
    const auto form = Settings(QDate(2012, 1, 15));
    EXPECT_EQ(form->LastMonthRadioButton()->text(), u"Last month (December 2011)"_s);
    EXPECT_EQ(form->FromEdit()->date(), QDate(2011, 12, 1));
    EXPECT_EQ(form->ToEdit()->date(), QDate(2011, 12, 31));
    form->ChartButton()->click();
    // The 1 December appointment joins Tom Tech's first bay.
    EXPECT_EQ(m_shown.bars.value(u"Bay 1"_s), QList<double>({2.0, 0.0, 9.0}));
}

TEST_F(ReportsTest, ThisMonthAndACustomSpan)
{
    const auto form = Settings(QDate(2011, 3, 15));
    form->ThisMonthRadioButton()->click();
    EXPECT_EQ(form->FromEdit()->date(), QDate(2011, 3, 1));
    EXPECT_EQ(form->ToEdit()->date(), QDate(2011, 3, 31));
    EXPECT_TRUE(form->ThisMonthLabel()->isEnabled());
    EXPECT_FALSE(form->LastMonthLabel()->isEnabled());
    form->CustomRadioButton()->click();
    EXPECT_TRUE(form->FromEdit()->isEnabled());
    EXPECT_TRUE(form->ToLabel()->isEnabled());
    EXPECT_EQ(form->FromEdit()->date(), QDate(2011, 3, 1));   // the dates stay

    // A span with appointments of no technician gives an empty report.
    form->FromEdit()->setDate(QDate(2011, 3, 17));
    form->ToEdit()->setDate(QDate(2011, 3, 17));
    form->ReportButton()->click();
    ASSERT_EQ(m_shown.previews, 1);
    ASSERT_EQ(m_shown.pages.size(), 1);
    EXPECT_EQ(m_shown.pages[0], QStringList(u"\t\t\t\t\t\t"_s));   // the footer, without a sum
}

TEST_F(ReportsTest, ExportWritesTheTableAndACancelledExportPreviewsIt)
{
    const auto form = Settings(QDate(2011, 3, 15));
    QTemporaryDir folder;
    m_exportFile = folder.filePath(u"hours.CSV"_s);
    form->ExportButton()->click();
    EXPECT_EQ(m_shown.previews, 0);
    QFile file(m_exportFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(u"Technician,Subject,Install bay,Type,Date,Start Time,Finish Time,Total Hours"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Bo Larsen,Fleet alarms - closing day,\"Bay 1, Bay 2\""_s)) << text.toStdString();
    // The captions, five rows, each technician's hours after theirs and all
    // of them at the end, as the printed report has them.
    EXPECT_EQ(text.count(u"\r\n"_s), 10);
    EXPECT_TRUE(text.contains(u"\r\nBo Larsen,,,,,,,3.5\r\nCy Apprentice,"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"\r\nCy Apprentice,,,,,,,3.5\r\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(u"\r\nTom Tech,,,,,,,5\r\n,,,,,,,12\r\n"_s)) << text.toStdString();

    m_exportFile.clear();
    form->ExportButton()->click();
    ASSERT_EQ(m_shown.previews, 1);
    EXPECT_EQ(m_shown.pages.size(), 3);
}

// The save dialog itself, answered as a user would: the chosen type gives a
// bare name its extension, and the dialog opens in the documents, then where
// the last export went.
TEST_F(ReportsTest, TheExportDialogTakesTheChosenTypesExtensionAndTheLastFolder)
{
    SetReportExportFileChooser({});
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    QTemporaryDir folder;
    const struct {
        const char *type;
        QString typed;
        QString opensIn;
        QString written;
    } cases[] = {
        {"Webpage (*.html)", u"history"_s, documents, documents + u"/history.html"_s},
        {"Comma Delimited (*.csv)", folder.filePath(u"list"_s), documents, folder.filePath(u"list.csv"_s)},
        {"XML Document (*.xml)", u"list"_s, folder.path(), folder.filePath(u"list.xml"_s)},
        {"Excel Spreadsheet (*.xls)", u"sheet"_s, folder.path(), folder.filePath(u"sheet.xls"_s)},
        {"Webpage (*.html)", u"page.htm"_s, folder.path(), folder.filePath(u"page.htm"_s)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        QString opened;
        QTimer::singleShot(0, [&] {
            QFileDialog *dialog = nullptr;
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *found = qobject_cast<QFileDialog *>(widget); found && found->isVisible())
                    dialog = found;
            if (!dialog)
                return;
            opened = QDir(dialog->directory()).canonicalPath();
            auto *types = dialog->findChild<QComboBox *>(u"fileTypeCombo"_s);
            const int index = types->findText(QString::fromLatin1(c.type));
            QTest::keyClick(types, Qt::Key_Home);
            for (int i = 0; i < index; ++i)
                QTest::keyClick(types, Qt::Key_Down);
            dialog->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(c.typed);
            static_cast<QDialog *>(dialog)->accept();
        });
        EXPECT_EQ(ChooseReportExportFile(nullptr), c.written);
        EXPECT_EQ(opened, QDir(c.opensIn).canonicalPath());
    }
}

// The list reports against the demo company (March 2010).
TEST_F(ReportsTest, TodaysTransactionReportListsOnlyTheTransactionsOfThatDay)
{
    TTransactionReportSettingsForm form(nullptr, QDate(2010, 3, 5));
    EXPECT_EQ(form.windowTitle(), u"Transaction Reporting"_s);
    EXPECT_EQ(form.TitlePanel()->Caption(), u"Configure transaction reporting"_s);
    EXPECT_EQ(form.TodayLabel()->text(),
              u"Print a report of transactions returned for today's date, %1."_s.arg(
                  QLocale::system().toString(QDate(2010, 3, 5), QLocale::ShortFormat)));
    EXPECT_EQ(form.TransactionTypeCombo()->currentText(), u"Any"_s);
    EXPECT_EQ(form.FromEdit()->date(), QDate(2010, 3, 5));
    EXPECT_EQ(form.ToEdit()->date(), QDate(2010, 3, 5));
    form.ReportButton()->click();
    ASSERT_EQ(m_shown.previews, 1);
    EXPECT_EQ(m_shown.title, u"Transaction List"_s);
    ASSERT_EQ(m_shown.pages.size(), 1);
    const QString day = QLocale::system().toString(QDate(2010, 3, 5), QLocale::ShortFormat);
    // The grid's footer closes the list: the count and the total.
    EXPECT_EQ(m_shown.pages[0].join(u'\n').toStdString(),
              u"Customer: Smith & Sons (1)\n%1\t3001\t150.00\tInvoice\n1\t\t150.00\t"_s.arg(day).toStdString());

    // The export carries the same footer.
    QTemporaryDir folder;
    m_exportFile = folder.filePath(u"history.html"_s);
    form.ExportButton()->click();
    QFile html(m_exportFile);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(page.contains(u"<td align=\"right\"><b>1</b></td><td></td><td></td><td align=\"right\"><b>150.00</b></td><td></td></tr>\n</table>"_s)) << page.toStdString();
}

TEST_F(ReportsTest, TheTransactionReportFiltersByTypeCustomerAndAmount)
{
    TTransactionReportSettingsForm form(nullptr, QDate(2010, 3, 20));
    form.ThisMonthRadioButton()->click();
    EXPECT_EQ(form.ToEdit()->date(), QDate(2010, 3, 31));
    form.TransactionTypeCombo()->setCurrentIndex(3);
    form.CustomerPopupEdit()->setText(u"4 Wheel Outfitters"_s);
    form.FromBalanceEdit()->setText(u"90"_s);
    form.ReportButton()->click();
    ASSERT_EQ(m_shown.pages.size(), 1);
    ASSERT_EQ(m_shown.pages[0].size(), 3);
    EXPECT_TRUE(m_shown.pages[0][1].contains(u"\t3003\t100.00\tInvoice"_s)) << m_shown.pages[0][1].toStdString();
    EXPECT_EQ(m_shown.pages[0][2], u"1\t\t100.00\t"_s);
}

TEST_F(ReportsTest, ThePaymentReportGroupsByMethodAndExports)
{
    TPaymentReportSettingsForm form(nullptr, QDate(2010, 3, 20));
    EXPECT_EQ(form.windowTitle(), u"Payment Reporting"_s);
    form.ThisMonthRadioButton()->click();
    form.ReportButton()->click();
    ASSERT_EQ(m_shown.previews, 1);
    EXPECT_EQ(m_shown.title, u"Payment List"_s);
    ASSERT_EQ(m_shown.pages.size(), 1);
    const QStringList &lines = m_shown.pages[0];
    ASSERT_EQ(lines.size(), 5) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], u"Payment Method: Check (1)"_s);
    EXPECT_TRUE(lines[1].contains(u"4 Wheel Outfitters"_s));
    EXPECT_EQ(lines[2], u"Payment Method: Visa (1)"_s);
    EXPECT_TRUE(lines[4].endsWith(u"330.00"_s));

    // Export: the file; a cancelled one writes and shows nothing.
    QTemporaryDir folder;
    m_exportFile = folder.filePath(u"payments.xml"_s);
    form.ExportButton()->click();
    QFile xml(m_exportFile);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    // The total of the footer ends the rows.
    const QString rows = QString::fromUtf8(xml.readAll());
    EXPECT_TRUE(rows.contains(QRegularExpression(u"<Total>\\s*(<(\\w+)></\\2>\\s*)*<Total_Amount>330.00</Total_Amount>"_s)))
        << rows.toStdString();
    m_exportFile.clear();
    form.ExportButton()->click();
    EXPECT_EQ(m_shown.previews, 1);
}

// A report's rows keep only the cells it prints, the shown columns and the
// customer it groups by: a few items a row, not one per column of the page.
TEST_F(ReportsTest, TheTransactionReportPrintsEachRowUnderItsCustomer)
{
    int rows = 0;
    PrintingSeams().Preview = [&](TReportLink &link, TPreviewWindowStyle) {
        rows = static_cast<TGridReportLink &>(link).Grid()->Model()->rowCount();
        Capture(link);
    };
    TTransactionReportSettingsForm form(nullptr, QDate(2010, 3, 20));
    form.ThisMonthRadioButton()->click();
    form.ReportButton()->click();
    ASSERT_GT(rows, 1);
    // The rows print whole under their four customers, above the footer.
    ASSERT_EQ(m_shown.pages.size(), 1);
    const QStringList &lines = m_shown.pages[0];
    EXPECT_EQ(lines.size(), rows + 4 + 1) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression(u"\t1001\t112.50\tEstimate$"_s)).size(), 1);
}

// The progress window of a report: one window from the click to the preview
// (or the file dialog), up before the query is sent; a click on Cancel, taken
// whenever the window next handles the user's input, stops the report at any
// moment: while the query runs, at the first row, at the last one. Nothing is
// previewed or written and the settings stay as they were.
TEST_F(ReportsTest, OneProgressWindowRunsFromTheClickToThePreviewAndCancelStopsItAtAnyMoment)
{
    const auto progressWindow = []() -> QWidget * {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == u"OutputProgressDialog"_s && window->isVisible())
                return window;
        return nullptr;
    };
    QSet<QWidget *> windows;
    const auto track = [&] {
        if (QWidget *window = progressWindow())
            windows.insert(window);
    };
    // As a user's click comes: queued until the window takes its input.
    const auto clickCancel = [&] {
        QWidget *window = progressWindow();
        ASSERT_NE(window, nullptr);
        QPushButton *cancel = window->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel);
        test::PostClick(cancel);
    };
    enum Moment { Never, WhileTheQueryRuns, AtTheFirstRow, AtTheLastRow };
    Moment cancelAt = Never;
    int rows = 0, lastRow = 0, queries = 0, queriesWithAWindow = 0;
    QDialog *form = nullptr;
    m_intercept = [&](const testsvc::TQBStandInRequest &request) {
        if (!request.Text.contains(u"TransactionQueryRq"_s) && !request.Text.contains(u"ReceivePaymentQueryRq"_s)
            && !request.Text.contains(u"EstimateQueryRq"_s) && !request.Text.contains(u"InvoiceQueryRq"_s)
            && !request.Text.contains(u"SalesOrderQueryRq"_s))
            return QByteArray();
        test::OnGuiThread([&] {
            ++queries;
            track();
            queriesWithAWindow += progressWindow() != nullptr;
            if (queries == 1) {
                DataGrid *grid = form->findChild<DataGrid *>();
                // A page may take its rows one by one or all at once.
                const auto rowsIn = [&, grid] {
                    const bool first = rows == 0;
                    rows = grid->Model()->rowCount();
                    track();
                    if ((cancelAt == AtTheFirstRow && first) || (cancelAt == AtTheLastRow && rows >= lastRow))
                        clickCancel();
                };
                QObject::connect(grid->Model(), &QAbstractItemModel::rowsInserted, grid, rowsIn);
                QObject::connect(grid->Model(), &QAbstractItemModel::modelReset, grid, rowsIn);
            }
            if (cancelAt == WhileTheQueryRuns && queries == 1)
                clickCancel();
        });
        return QByteArray();
    };
    QTemporaryDir folder;
    m_exportFile = folder.filePath(u"history.csv"_s);
    TTransactionReportSettingsForm transaction(nullptr, QDate(2010, 3, 20));
    TPaymentReportSettingsForm payment(nullptr, QDate(2010, 3, 20));
    const std::pair<TListReportSettingsForm *, QPushButton *> forms[] = {{&transaction, transaction.ExportButton()},
                                                                         {&payment, payment.ExportButton()}};
    for (const auto &[settings, exportButton] : forms) {
        form = settings;
        settings->show();
        settings->ThisMonthRadioButton()->click();
        for (QPushButton *button : {settings->ReportButton(), exportButton}) {
            for (const Moment moment : {Never, WhileTheQueryRuns, AtTheFirstRow, AtTheLastRow}) {
                SCOPED_TRACE((settings->objectName() + u' ' + button->text() + u" cancelled at %1"_s.arg(moment))
                                 .toStdString());
                cancelAt = moment;
                windows.clear();
                rows = queries = queriesWithAWindow = 0;
                const int previews = m_shown.previews;
                button->click();
                EXPECT_GT(queries, 0);
                EXPECT_EQ(queriesWithAWindow, queries);
                EXPECT_EQ(windows.size(), 1);
                EXPECT_EQ(progressWindow(), nullptr);
                if (moment == Never) {
                    ASSERT_GT(rows, 1);
                    lastRow = rows;
                    EXPECT_EQ(m_shown.previews, previews + (button == exportButton ? 0 : 1));
                    EXPECT_EQ(QFile::exists(m_exportFile), button == exportButton);
                    QFile::remove(m_exportFile);
                    continue;
                }
                EXPECT_EQ(m_shown.previews, previews);
                EXPECT_FALSE(QFile::exists(m_exportFile));
                EXPECT_TRUE(settings->isVisible() && settings->isEnabled());
                EXPECT_TRUE(settings->ThisMonthRadioButton()->isChecked());
            }
        }
    }
}

// Payment History's search lets events through at every step (its
// progress); the footer is summed once all rows are in, not at every pass.
TEST_F(ReportsTest, PaymentHistorySumsItsFooterOnceItsRowsAreIn)
{
    TPaymentReportPage page;
    int summed = 0;
    page.Grid()->SetSummaryFormatter([&summed](int, SummaryKind, double value) {
        ++summed;
        return QString::number(value, 'f', 2);
    });
    struct EveryStep : TOutputProgress {
        int steps = 0;
        bool Step(double) override
        {
            ++steps;
            QCoreApplication::processEvents();
            return true;
        }
    } progress;
    QCoreApplication::processEvents();
    summed = 0;
    TPaymentSearchCriteria criteria;
    criteria.FromDate = QDate(2010, 1, 1);
    criteria.ToDate = QDate(2010, 12, 31);
    ASSERT_TRUE(page.PopulateFromSearchCriteria(criteria, &progress));
    const int rows = page.Model()->rowCount();
    ASSERT_GT(rows, 1);
    EXPECT_EQ(summed, 0) << "summed during a fill of " << rows << " rows in " << progress.steps << " steps";
    QCoreApplication::processEvents();
    EXPECT_EQ(summed, 1);   // the one summed column
    double total = 0;
    for (int row = 0; row < rows; ++row)
        total += page.Model()->index(row, TPaymentReportPage::AmountColumn).data(TListReportPage::ValueRole).toDouble();
    EXPECT_EQ(page.Grid()->Footer()->CellText(TPaymentReportPage::AmountColumn), QString::number(total, 'f', 2));
}

// Tab goes from the amounts through the date span to Report and Cancel.
TEST_F(ReportsTest, TheListReportsTabThroughTheDateSpanToTheButtons)
{
    TPaymentReportSettingsForm payment(nullptr, QDate(2010, 3, 20));
    TTransactionReportSettingsForm transaction(nullptr, QDate(2010, 3, 20));
    const QStringList expected = {u"CustomerPopupEdit"_s, u"FromBalanceEdit"_s,  u"ToBalanceEdit"_s,
                                  u"TodayRadioButton"_s,  u"ThisMonthRadioButton"_s, u"CustomRadioButton"_s,
                                  u"PngBitBtn1"_s,        u"PngBitBtn2"_s};
    for (QDialog *form : std::initializer_list<QDialog *>{&payment, &transaction}) {
        SCOPED_TRACE(form->objectName().toStdString());
        form->show();
        QStringList order;
        for (QWidget *w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                order << w->objectName();
        EXPECT_EQ(order.mid(0, expected.size()), expected) << order.join(u' ').toStdString();
    }
}

} // namespace
} // namespace korv::test

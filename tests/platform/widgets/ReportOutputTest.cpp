// A grouped grid as a printed report and as an export: every group opened at
// once, and group headings kept with their first rows on the page.

#include "WidgetTestSupport.h"
#include "widgets/DataGrid.h"
#include "widgets/GridExport.h"
#include "widgets/PrintingSystem.h"
#include "widgets/ReportLink.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace korv;

namespace {

constexpr int ValueRole = Qt::UserRole + 40;

// Counts how often the customer column's values are read: each grouping of
// the rows reads every one of them.
class CountingModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    mutable int customerReads = 0;
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (index.column() == 0 && role == ValueRole)
            ++customerReads;
        return QStandardItemModel::data(index, role);
    }
};

// Transactions grouped by customer, then (when asked) by year, the grouped
// columns hidden as the transactions page hides its customer: groups of
// the given sizes, "C<n>" each.
struct Ledger {
    CountingModel model{0, 4};
    DataGrid grid;
    int rows = 0;

    explicit Ledger(const std::vector<int> &groupSizes, bool byYear = false)
    {
        model.setHorizontalHeaderLabels({"Customer", "Year", "Reference", "Amount"});
        for (size_t group = 0; group < groupSizes.size(); ++group) {
            const QString customer = QStringLiteral("C%1").arg(group, 3, 10, QLatin1Char('0'));
            for (int n = 0; n < groupSizes[group]; ++n) {
                QList<QStandardItem *> row;
                for (const QString &text : {customer, QStringLiteral("2025"), QStringLiteral("R%1").arg(rows),
                                            QString::number(10 + rows)}) {
                    row << new QStandardItem(text);
                    row.back()->setData(text, ValueRole);
                }
                model.appendRow(row);
                ++rows;
            }
        }
        grid.SetModel(&model);
        grid.SetValueRole(ValueRole);
        grid.GroupByColumn(0);
        grid.SetColumnVisible(0, false);
        if (byYear) {
            grid.GroupByColumn(1);
            grid.SetColumnVisible(1, false);
        }
        grid.resize(700, 400);
    }
};

bool IsHeading(const QString &line)
{
    return !line.contains(u'\t');
}

// Opening the groups of a report or an export builds its grouping once more,
// not once for each group.
TEST(ReportOutput, OpeningEveryGroupGroupsTheRowsOnce)
{
    Ledger ledger(std::vector<int>(60, 2));
    const auto outputs = {
        std::pair<const char *, std::function<int()>>{"export", [&] {
            return int(QString::fromUtf8(ExportGrid(ledger.grid, TGridExportFormat::Csv)).count(u'\n')) - 1;
        }},
        {"report", [&] {
            TGridReportLink link(QStringLiteral("Ledger"), &ledger.grid);
            link.RenderPage(0, 96);
            int lines = 0;
            for (int page = 0; page < link.PageCount(); ++page)
                lines += int(link.PageLines(page).size());
            return lines - 60;   // less the group headings
        }},
    };
    for (const auto &[name, output] : outputs) {
        ledger.model.customerReads = 0;
        EXPECT_EQ(output(), ledger.rows) << name;
        // Grouped closed, then opened: two readings, and the export's own cell.
        EXPECT_LE(ledger.model.customerReads, 3 * ledger.rows) << name;
    }
}

// A page never ends on a group heading (or a run of nested ones) whose first
// row would go to the next page; nothing is lost or repeated.
TEST(ReportOutput, AGroupHeadingStaysOnThePageOfItsFirstRow)
{
    int rowsPerPage = 0;
    {
        Ledger probe({1});
        TGridReportLink link(QStringLiteral("Ledger"), &probe.grid);
        link.RenderPage(0, 96);
        rowsPerPage = link.RowsPerPage();
    }
    ASSERT_GT(rowsPerPage, 6);
    struct Case {
        const char *name;
        bool byYear;
        int firstGroup;   // rows of the first group: the next one's headings close page 1
    };
    for (const Case &c : {Case{"by customer", false, rowsPerPage - 2}, Case{"by customer and year", true, rowsPerPage - 4}}) {
        Ledger ledger({c.firstGroup, 5, 3, 7, 1, 2}, c.byYear);
        TGridReportLink link(QStringLiteral("Ledger"), &ledger.grid);
        link.RenderPage(0, 96);
        ASSERT_GE(link.PageCount(), 2) << c.name;
        QStringList all;
        for (int page = 0; page < link.PageCount(); ++page) {
            const QStringList lines = link.PageLines(page);
            EXPECT_FALSE(page + 1 < link.PageCount() && IsHeading(lines.constLast()))
                << c.name << ": page " << page + 1 << " ends on " << lines.constLast().toStdString();
            all << lines;
        }
        EXPECT_TRUE(link.PageLines(1).constFirst().startsWith(QStringLiteral("Customer: C001"))) << c.name;
        EXPECT_EQ(all.size(), ledger.rows + 6 * (c.byYear ? 2 : 1)) << c.name;
        QStringList data = all.filter(QStringLiteral("\t"));
        EXPECT_EQ(data.size(), ledger.rows) << c.name;
        EXPECT_EQ(data.removeDuplicates(), 0) << c.name;
    }
}

// A report of many pages, each its number.
class ManyPagesLink : public TReportLink {
public:
    ManyPagesLink() : TReportLink(QStringLiteral("Many")) {}

protected:
    bool AcceptsComponent(QObject *) const override { return true; }
    int Paginate(QPaintDevice *, const QSizeF &) override { return 1200; }
    void PaintContent(QPainter &painter, int index, const QRectF &rect) override
    {
        painter.drawText(rect, QString::number(index));
    }
};

// The page count of a long report widens the preview's tool bar: the
// preview opens wide enough to show it whole, Print not behind its arrow.
TEST(ReportOutput, ThePreviewOfALongReportShowsItsWholeToolBar)
{
    ManyPagesLink link;
    TComponentPrinter printer;
    std::optional<bool> printShown;
    QSize opened;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(window);
            if (!preview || !preview->isVisible() || printShown)
                continue;
            auto *bar = preview->findChild<QToolBar *>();
            QWidget *button = nullptr;
            for (QAction *action : bar->actions())
                if (action->text() == QStringLiteral("Print"))
                    button = bar->widgetForAction(action);
            printShown = button && button->isVisible() && bar->rect().contains(button->geometry());
            opened = preview->size();
            preview->reject();
        }
    });
    poll.start();
    printer.Preview(link);
    ASSERT_TRUE(printShown.has_value());
    EXPECT_TRUE(*printShown) << "at " << opened.width() << "x" << opened.height();
}

} // namespace

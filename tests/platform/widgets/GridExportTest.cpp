/*
 * Exports one small grid in each format and compares the result with expected text or with the
 * parsed document. PaymentsGrid supplies the awkward content: quotes, commas, a line break, an
 * empty cell, a hidden column, a moved column and groups. Most tests take the bytes from
 * ExportGrid; one goes through ExportGridToFile to check the name on disk and the error path. The
 * later tests add totals and check that exporting leaves the grid's own groups as they were.
 */
#include "Exception.h"
#include "TestEnvironment.h"
#include "WidgetTestSupport.h"
#include "widgets/DataGrid.h"
#include "widgets/GridExport.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

using namespace korv;

namespace {

// Payments: customer (grouped), reference, card (shown masked), amount
// (money), date, a hidden memo, and the date moved before the reference.
struct PaymentsGrid {
    // Declared before the grid that shows it, so it outlives the grid on destruction.
    QStandardItemModel model{0, 6};
    DataGrid grid;

    PaymentsGrid()
    {
        model.setHorizontalHeaderLabels({"Customer", "Reference", "Card Number", "Amount", "Date", "Memo"});
        model.setHeaderData(3, Qt::Horizontal, true, DataGrid::MoneyColumnRole);
        // The customers are added out of order, with Ramsey on both sides of Baker, so the
        // expected output proves both sorting and grouping.
        Add("Ramsey, Ann", "say \"hi\", then", "xxxxxxxxxxxx1111", 1234.5, QDate(2026, 12, 1), "m1");
        Add("Baker, Bo", "1001", "", 80, QDate(2026, 11, 30), "m2");
        Add("Ramsey, Ann", "two\nlines", "xxxx4242", 20, QDate(2026, 12, 2), "m3");
        grid.SetModel(&model);
        grid.SetColumnVisible(5, false);
        QHeaderView *header = grid.View()->horizontalHeader();
        // moveSection takes visual positions, not model columns, hence the lookups. Date moves
        // from position 4 to 1, which gives Customer, Date, Reference, Card Number, Amount; the
        // model's column numbers stay the same.
        header->moveSection(header->visualIndex(4), header->visualIndex(1));
        grid.GroupByColumn(0);
        grid.resize(700, 300);
    }

    void Add(const QString &customer, const QString &reference, const QString &card, double amount,
             const QDate &date, const QString &memo)
    {
        QList<QStandardItem *> row;
        for (int i = 0; i < 6; ++i)
            row << new QStandardItem;
        row[0]->setText(customer);
        row[1]->setText(reference);
        row[2]->setText(card);
        // Amount and date are stored as a double and a QDate instead of text, so the exporters can
        // tell their types and format them, such as 80 as 80.00.
        row[3]->setData(amount, Qt::DisplayRole);
        row[4]->setData(date, Qt::DisplayRole);
        row[5]->setText(memo);
        model.appendRow(row);
    }
};

QString Text(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

TEST(GridExport, FormatByExtensionCaseIgnored)
{
    struct Case {
        const char *name;
        TGridExportFormat format;
        const char *written;
    };
    // A known extension keeps its spelling, while any other is replaced by "txt". In "dir.v2/a"
    // the dot belongs to the folder, so the name counts as having no extension and gets one added.
    // "a.xlsx" must not pass for "a.xls".
    const Case cases[] = {
        {"a.xls", TGridExportFormat::Excel, "a.xls"},   {"A.XLS", TGridExportFormat::Excel, "A.XLS"},
        {"a.html", TGridExportFormat::Html, "a.html"},  {"a.HtMl", TGridExportFormat::Html, "a.HtMl"},
        {"a.xml", TGridExportFormat::Xml, "a.xml"},     {"a.XML", TGridExportFormat::Xml, "a.XML"},
        {"a.csv", TGridExportFormat::Csv, "a.csv"},     {"a.CSV", TGridExportFormat::Csv, "a.CSV"},
        {"a.txt", TGridExportFormat::Text, "a.txt"},    {"a.TXT", TGridExportFormat::Text, "a.TXT"},
        {"a.doc", TGridExportFormat::Text, "a.txt"},    {"dir.v2/a", TGridExportFormat::Text, "dir.v2/a.txt"},
        {"a.xlsx", TGridExportFormat::Text, "a.txt"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GridExportFormatOf(c.name), c.format) << c.name;
        EXPECT_EQ(GridExportFileName(c.name), QString(c.written)) << c.name;
    }
}

TEST(GridExport, CsvQuotesInvariantNumbersAndIsoDates)
{
    // A German locale must not change the decimal point of the data format.
    const QLocale saved;
    // The default locale is shared by the whole process. German would write 1234,50, and that
    // comma would also split the CSV field.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    PaymentsGrid payments;
    const QByteArray csv = ExportGrid(payments.grid, TGridExportFormat::Csv);
    // Put back before the first ASSERT, which returns from the test on failure and would leave
    // German set for the tests that follow.
    QLocale::setDefault(saved);

    // The UTF-8 byte order mark takes three bytes, which mid(3) skips below. A field holding a
    // comma, a quote or a line break is quoted, with its inner quotes doubled.
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    // Groups sorted by customer, all open though the grid's are collapsed;
    // the grouped column kept; the hidden memo left out; the date moved.
    EXPECT_EQ(Text(csv.mid(3)),
              "Customer,Date,Reference,Card Number,Amount\r\n"
              "\"Baker, Bo\",2026-11-30,1001,,80.00\r\n"
              "\"Ramsey, Ann\",2026-12-01,\"say \"\"hi\"\", then\",xxxxxxxxxxxx1111,1234.50\r\n"
              "\"Ramsey, Ann\",2026-12-02,\"two\nlines\",xxxx4242,20.00\r\n");
}

TEST(GridExport, ExcelHasTypedCellsAndGroupRows)
{
    PaymentsGrid payments;
    QDomDocument document;
    // The second argument turns on namespace processing, which the lookups by namespace below
    // depend on.
    ASSERT_TRUE(document.setContent(ExportGrid(payments.grid, TGridExportFormat::Excel), true));
    const QString ns = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    EXPECT_EQ(document.documentElement().localName(), "Workbook");
    EXPECT_EQ(document.documentElement().namespaceURI(), ns);

    // Each row as "Type:text" cells.
    QStringList rows;
    const QDomNodeList rowNodes = document.elementsByTagNameNS(ns, QStringLiteral("Row"));
    for (int r = 0; r < rowNodes.size(); ++r) {
        QStringList cells;
        const QDomNodeList cellNodes = rowNodes.at(r).toElement().elementsByTagNameNS(ns, QStringLiteral("Cell"));
        for (int c = 0; c < cellNodes.size(); ++c) {
            const QDomElement data = cellNodes.at(c).firstChildElement(QStringLiteral("Data"));
            const QString style = cellNodes.at(c).toElement().attributeNS(ns, QStringLiteral("StyleID"));
            // Builds "Type:text@StyleID", leaving out what is absent. Baker's empty card has
            // neither data nor style, so it becomes an empty string and shows as "||" in the
            // joined row.
            cells << (data.isNull() ? QString() : data.attributeNS(ns, QStringLiteral("Type")) + u':' + data.text())
                         + (style.isEmpty() ? QString() : u'@' + style);
        }
        rows << cells.join(u'|');
    }
    EXPECT_EQ(rows, QStringList({
                        "String:Customer@Caption|String:Date@Caption|String:Reference@Caption|"
                        "String:Card Number@Caption|String:Amount@Caption",
                        "String:Customer: Baker, Bo (1)@Group",
                        "String:Baker, Bo|DateTime:2026-11-30T00:00:00.000@Date|String:1001||Number:80.00@Money",
                        "String:Customer: Ramsey, Ann (2)@Group",
                        "String:Ramsey, Ann|DateTime:2026-12-01T00:00:00.000@Date|String:say \"hi\", then|"
                        "String:xxxxxxxxxxxx1111|Number:1234.50@Money",
                        "String:Ramsey, Ann|DateTime:2026-12-02T00:00:00.000@Date|String:two\nlines|"
                        "String:xxxx4242|Number:20.00@Money",
                    }));
    // The group line spans the columns.
    EXPECT_EQ(rowNodes.at(1).firstChildElement().attributeNS(ns, QStringLiteral("MergeAcross")), "4");
}

TEST(GridExport, HtmlEscapesOneTable)
{
    PaymentsGrid payments;
    // Model row 1 is Baker's, and its reference becomes text that would act as markup if written
    // unescaped.
    payments.model.item(1, 1)->setText(QStringLiteral("<b>&</b>"));
    const QString html = Text(ExportGrid(payments.grid, TGridExportFormat::Html));
    EXPECT_EQ(html.count(QStringLiteral("<table")), 1);
    EXPECT_TRUE(html.contains(QStringLiteral("<td>&lt;b&gt;&amp;&lt;/b&gt;</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Card Number</th>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>xxxxxxxxxxxx1111</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>two<br>lines</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("colspan=\"5\"><b>Customer: Ramsey, Ann (2)</b>")));
    // "m1" is the memo of the first payment, in the hidden column.
    EXPECT_FALSE(html.contains(QStringLiteral("m1")));
}

TEST(GridExport, XmlOneElementPerRow)
{
    PaymentsGrid payments;
    QDomDocument document;
    ASSERT_TRUE(document.setContent(ExportGrid(payments.grid, TGridExportFormat::Xml)));
    const QDomNodeList rows = document.documentElement().elementsByTagName(QStringLiteral("Row"));
    // Three payments and no more: the group lines seen in the Excel and text formats do not appear
    // as Row elements.
    ASSERT_EQ(rows.size(), 3);
    // Index 1 is Ramsey's first payment, because the export sorts Baker ahead of it.
    const QDomElement first = rows.at(1).toElement();
    EXPECT_EQ(first.firstChildElement(QStringLiteral("Customer")).text(), "Ramsey, Ann");
    // An XML element name cannot contain a space, so the caption "Card Number" is written with an
    // underscore.
    EXPECT_EQ(first.firstChildElement(QStringLiteral("Card_Number")).text(), "xxxxxxxxxxxx1111");
    EXPECT_EQ(first.firstChildElement(QStringLiteral("Amount")).text(), "1234.50");
    EXPECT_EQ(first.firstChildElement(QStringLiteral("Date")).text(), "2026-12-01");
    EXPECT_TRUE(first.firstChildElement(QStringLiteral("Memo")).isNull());
}

TEST(GridExport, TextIsTabSeparatedWithGroupLines)
{
    PaymentsGrid payments;
    // This format quotes nothing. The line break in "two\nlines" becomes a space, since it would
    // otherwise split the payment over two lines.
    EXPECT_EQ(Text(ExportGrid(payments.grid, TGridExportFormat::Text)),
              "Customer\tDate\tReference\tCard Number\tAmount\r\n"
              "Customer: Baker, Bo (1)\r\n"
              "Baker, Bo\t2026-11-30\t1001\t\t80.00\r\n"
              "Customer: Ramsey, Ann (2)\r\n"
              "Ramsey, Ann\t2026-12-01\tsay \"hi\", then\txxxxxxxxxxxx1111\t1234.50\r\n"
              "Ramsey, Ann\t2026-12-02\ttwo lines\txxxx4242\t20.00\r\n");
}

TEST(GridExport, WritesFileAtomicallyUnderItsName)
{
    PaymentsGrid payments;
    const QString folder = test::Folders().root + QStringLiteral("/export");
    QDir().mkpath(folder);
    // Any other extension writes text named "txt".
    const QString written = ExportGridToFile(payments.grid, folder + QStringLiteral("/payments.DAT"));
    EXPECT_EQ(written, folder + QStringLiteral("/payments.txt"));
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("Customer\tDate"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/payments.DAT")));

    // A folder in the way: a clear error, nothing written.
    QDir().mkpath(folder + QStringLiteral("/taken.csv"));
    try {
        ExportGridToFile(payments.grid, folder + QStringLiteral("/taken.csv"));
        // Reached only when the export did not throw, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("taken.csv"))) << error.Message().toStdString();
    }
}

TEST(GridExport, GroupedColumnIsKeptWhenHidden)
{
    PaymentsGrid payments;
    payments.grid.SetColumnVisible(0, false);
    // The literal is split after the byte order mark because a hex escape takes in every hex digit
    // that follows, and the C of "Customer" is one. The D of "Date" below is another.
    EXPECT_TRUE(ExportGrid(payments.grid, TGridExportFormat::Csv).startsWith("\xEF\xBB\xBF" "Customer,Date,"));
    // Grouping alone kept the hidden column in the export; once ungrouped, it is left out like any
    // other hidden one.
    payments.grid.UngroupColumn(0);
    EXPECT_TRUE(ExportGrid(payments.grid, TGridExportFormat::Csv).startsWith("\xEF\xBB\xBF" "Date,"));
}

// The footer's totals end every format, and each group's follow its rows
// when asked for, with the group's own value in its column.
TEST(GridExport, TotalsFollowTheGroupsAndEndTheRows)
{
    PaymentsGrid payments;
    payments.grid.SetSummary(3, SummaryKind::Sum);
    // The formatter adds a thousands separator, as in 1,254.50. Text and HTML totals show its
    // result, while CSV, XML and Excel totals keep the plain 1254.50 for other programs to read.
    payments.grid.SetSummaryFormatter(
        [](int, SummaryKind, double value) { return QLocale(QLocale::English).toString(value, 'f', 2); });
    const QString rows = "Customer,Date,Reference,Card Number,Amount\r\n"
                         "\"Baker, Bo\",2026-11-30,1001,,80.00\r\n"
                         "\"Ramsey, Ann\",2026-12-01,\"say \"\"hi\"\", then\",xxxxxxxxxxxx1111,1234.50\r\n"
                         "\"Ramsey, Ann\",2026-12-02,\"two\nlines\",xxxx4242,20.00\r\n";
    // No footer on the screen, none in the file.
    EXPECT_EQ(Text(ExportGrid(payments.grid, TGridExportFormat::Csv).mid(3)), rows);

    payments.grid.SetFooterVisible(true);
    // 80.00 + 1234.50 + 20.00 = 1334.50, placed under Amount by four empty fields.
    EXPECT_EQ(Text(ExportGrid(payments.grid, TGridExportFormat::Csv).mid(3)), rows + ",,,,1334.50\r\n");
    // The third argument asks for group totals. Ramsey's is 1234.50 + 20.00 = 1254.50, and the
    // customer is repeated in the first field to tell whose total it is.
    EXPECT_EQ(Text(ExportGrid(payments.grid, TGridExportFormat::Csv, true).mid(3)),
              "Customer,Date,Reference,Card Number,Amount\r\n"
              "\"Baker, Bo\",2026-11-30,1001,,80.00\r\n"
              "\"Baker, Bo\",,,,80.00\r\n"
              "\"Ramsey, Ann\",2026-12-01,\"say \"\"hi\"\", then\",xxxxxxxxxxxx1111,1234.50\r\n"
              "\"Ramsey, Ann\",2026-12-02,\"two\nlines\",xxxx4242,20.00\r\n"
              "\"Ramsey, Ann\",,,,1254.50\r\n"
              ",,,,1334.50\r\n");
    EXPECT_TRUE(Text(ExportGrid(payments.grid, TGridExportFormat::Text, true))
                    .endsWith("Ramsey, Ann\t\t\t\t1,254.50\r\n\t\t\t\t1,334.50\r\n"));

    const QString html = Text(ExportGrid(payments.grid, TGridExportFormat::Html, true));
    EXPECT_TRUE(html.contains("<td align=\"right\"><b>1,254.50</b></td></tr>")) << html.toStdString();
    // The closing table tag right after the row shows that the grand total comes last.
    EXPECT_TRUE(html.contains("<td align=\"right\"><b>1,334.50</b></td></tr>\n</table>")) << html.toStdString();

    QDomDocument xml;
    ASSERT_TRUE(xml.setContent(ExportGrid(payments.grid, TGridExportFormat::Xml, true)));
    // Totals have element names of their own, so a reader that collects Row elements does not
    // count them as payments.
    EXPECT_EQ(xml.documentElement().elementsByTagName("Row").size(), 3);
    const QDomNodeList groups = xml.documentElement().elementsByTagName("GroupTotal");
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups.at(1).firstChildElement("Customer").text(), "Ramsey, Ann");
    EXPECT_EQ(groups.at(1).firstChildElement("Amount").text(), "1254.50");
    EXPECT_EQ(xml.documentElement().lastChildElement().tagName(), "Total");
    EXPECT_EQ(xml.documentElement().lastChildElement().firstChildElement("Amount").text(), "1334.50");

    // Exported without group totals: the footer's total depends only on the footer being visible.
    const QString excel = Text(ExportGrid(payments.grid, TGridExportFormat::Excel));
    EXPECT_TRUE(excel.contains(QRegularExpression(
        "<Cell ss:StyleID=\"TotalMoney\">\\s*<Data ss:Type=\"Number\">1334.50</Data>")))
        << excel.toStdString();
}

TEST(GridExport, GridKeepsItsCollapsedGroups)
{
    PaymentsGrid payments;
    // Counted while the groups are collapsed. The export writes the rows of every group, so a
    // different count afterwards would mean it had left groups open in the user's view.
    const int shown = payments.grid.View()->model()->rowCount();
    ExportGrid(payments.grid, TGridExportFormat::Csv);
    EXPECT_EQ(payments.grid.View()->model()->rowCount(), shown);
}

} // namespace

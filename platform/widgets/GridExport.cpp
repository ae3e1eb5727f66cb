/*
 * Turns the rows of a grid into the bytes of a spreadsheet, web page, XML, CSV or text document,
 * and can write them to a file. ReadGrid first copies captions, typed cells, group headings and
 * totals into a Table; then one writer chosen by the format walks that Table without touching the
 * grid again. The data formats spell values through InvariantText, while the web page and the text
 * use ShownText to keep the grid's wording. Progress is asked before each row, and a refusal
 * travels up as an empty optional, so a half-built result is dropped.
 */
#include "GridExport.h"

#include "AtomicFile.h"
#include "DataGrid.h"
#include "Exception.h"
#include "GridGroupingModel.h"
#include "OutputProgress.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QXmlStreamWriter>

#include <functional>
#include <optional>
#include <vector>

namespace korv {

namespace {

enum class CellType { Text, Number, Money, Date, DateTime };

// A Text cell leaves value unset and lives by its text alone; for the other types InvariantText
// reads value and ignores text.
struct Cell {
    CellType type = CellType::Text;
    QString text;      // as the grid shows it; empty for a typed cell the grid shows unformatted
    QVariant value;    // typed cells only
};

// A row of the grid, a group's heading, the totals of a group after its
// rows, or the totals of all rows at the end.
enum class RowKind { Data, Group, GroupTotal, Total };

struct Row {
    RowKind kind = RowKind::Data;
    QString groupText;   // of a group row
    int groupLevel = 0;
    std::vector<Cell> cells;
};

// Cell i of a row belongs to caption i; the XML writer looks up its element names by that index.
struct Table {
    QStringList captions;
    std::vector<Row> rows;
};

// Tests the stored type, not whether the value converts: a string "00123" is no number and keeps
// its zeros, and a bool does not count either.
bool IsNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool IsDate(const QVariant &value)
{
    return value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
}

// Keeps the shown text and the typed value side by side. A price shown as the string "1,234.50"
// with 1234.5 in the value role becomes a money cell holding both; a plain number 7 in the display
// role leaves text empty and holds 7. When neither role gives a number or a valid date, the cell
// stays Text with whatever string was shown.
Cell ReadCell(const QModelIndex &index, int valueRole, bool money)
{
    Cell cell;
    const QVariant shown = index.data(Qt::DisplayRole);
    if (!IsNumber(shown) && !IsDate(shown))
        cell.text = shown.toString();
    // The shown value when it is typed, else the grid's value role.
    QVariant value = shown;
    if (!IsNumber(value) && !IsDate(value) && valueRole != Qt::DisplayRole)
        value = index.data(valueRole);
    if (IsNumber(value)) {
        cell.type = money ? CellType::Money : CellType::Number;
        cell.value = value;
    } else if (value.typeId() == QMetaType::QDate) {
        if (value.toDate().isValid()) {
            cell.type = CellType::Date;
            cell.value = value;
        }
    } else if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime moment = value.toDateTime();
        if (moment.isValid()) {
            // A moment at exactly midnight counts as a bare date, so 00:00:00 is exported without
            // a time while 00:00:01 keeps it.
            cell.type = moment.time() == QTime(0, 0) ? CellType::Date : CellType::DateTime;
            cell.value = cell.type == CellType::Date ? QVariant(moment.date()) : QVariant(moment);
        }
    }
    return cell;
}

// A summary as a cell: typed like the column's cells (a count is a
// number), with the grid's text; empty when there is none.
Cell SummaryCell(const DataGrid &grid, int column, CellType columnType, const QList<int> &proxyRows)
{
    Cell cell;
    const SummaryKind kind = grid.Summary(column);
    const std::optional<double> value = grid.SummaryOfProxyRows(column, proxyRows);
    if (kind == SummaryKind::None || !value)
        return cell;
    cell.text = grid.SummaryTextOfProxyRows(column, proxyRows);
    // Counts and numeric columns get a typed total. Any other summary over a text or date column
    // stays Text and is written with the grid's own wording.
    if (kind == SummaryKind::Count || columnType == CellType::Number || columnType == CellType::Money) {
        cell.type = kind == SummaryKind::Count ? CellType::Number : columnType;
        // The count arrives as a double and is turned into an integer, so InvariantText writes it
        // through toString, digit for digit, rather than with 15 significant digits.
        cell.value = kind == SummaryKind::Count ? QVariant(qint64(*value)) : QVariant(*value);
    }
    return cell;
}

// The grid's rows through a grouping of its own with every group open, so
// the grid's collapsed groups stay as the user left them; with the totals
// the grid's footer shows and, when asked, each group's after its rows.
std::optional<Table> ReadGrid(const DataGrid &grid, bool groupTotals, TOutputProgress *progress)
{
    Table table;
    QAbstractItemModel *source = grid.Proxy();
    const QHeaderView *header = grid.View()->horizontalHeader();
    // Without a model the export still goes on, with no captions and no rows.
    if (!source || !grid.Model())
        return table;
    QList<int> columns;
    QSet<int> moneyColumns;
    // A grouped column stays in the export even while the view hides it.
    const QList<int> grouped = grid.GroupedColumns();
    bool anySummary = false;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical) && !grouped.contains(logical))
            continue;
        columns << logical;
        table.captions << source->headerData(logical, Qt::Horizontal).toString();
        if (source->headerData(logical, Qt::Horizontal, DataGrid::MoneyColumnRole).toBool())
            moneyColumns << logical;
        anySummary = anySummary || grid.Summary(logical) != SummaryKind::None;
    }
    // The type of each column's typed cells, text while it has none.
    std::vector<CellType> columnTypes(size_t(columns.size()), CellType::Text);

    GridGroupingModel rows;
    rows.SetSourceModel(source);
    // Grouped once, every group open.
    rows.BeginChange();
    rows.SetValueRole(grid.ValueRole());
    rows.SetGroupColumns(grouped);
    rows.SetAllExpanded(true);
    rows.EndChange();
    // The groups open at the current row, outermost first: level, the
    // proxy rows under it and its first data row in the table.
    struct OpenGroup {
        int level = 0;
        QList<int> proxyRows;
        // An index, not a pointer, as table.rows moves its elements when it grows; unset until the
        // group has a data row.
        std::optional<size_t> firstRow;
    };
    std::vector<OpenGroup> open;
    // Closes the open groups at this level and deeper, innermost first, writing a totals row for
    // each where wanted. With levels 0, 1 and 2 open, a new heading of level 1 closes 2 and then
    // 1, and leaves 0 collecting rows.
    const auto closeGroups = [&](int level) {
        for (; !open.empty() && open.back().level >= level; open.pop_back()) {
            const OpenGroup &group = open.back();
            // Skipping the totals row still closes the group, because continue runs the loop's
            // pop_back.
            if (!groupTotals || !anySummary || !group.firstRow)
                continue;
            // The group's own values stay in its grouped columns.
            const Row &first = table.rows[*group.firstRow];
            Row total{RowKind::GroupTotal, QString(), group.level, {}};
            for (qsizetype i = 0; i < columns.size(); ++i) {
                const int column = columns.at(i);
                const qsizetype groupedAt = grouped.indexOf(column);
                // Grouped columns up to this group's level are shared by its rows, so the first
                // data row supplies them; deeper grouped columns can vary and are summarised. For
                // columns grouped as A, B, the total of level 0 repeats A and summarises B, while
                // that of level 1 repeats both.
                total.cells.push_back(groupedAt >= 0 && groupedAt <= group.level
                                          ? first.cells[size_t(i)]
                                          : SummaryCell(grid, column, columnTypes[size_t(i)], group.proxyRows));
            }
            // Added only now: growing table.rows could invalidate first.
            table.rows.push_back(std::move(total));
        }
    };
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (!OutputGoesOn(progress, double(row) / rows.rowCount()))
            return std::nullopt;
        Row line;
        if (rows.IsGroupRow(row)) {
            const QModelIndex index = rows.index(row, 0);
            line.kind = RowKind::Group;
            line.groupText = index.data(GridGroupingModel::GroupTextRole).toString();
            line.groupLevel = index.data(GridGroupingModel::GroupLevelRole).toInt();
            // Totals of the finished groups must be in the table before the new heading is added
            // below.
            closeGroups(line.groupLevel);
            open.push_back({line.groupLevel, {}, std::nullopt});
        } else {
            const int proxyRow = rows.SourceRowOf(row);
            for (qsizetype i = 0; i < columns.size(); ++i) {
                const int column = columns.at(i);
                line.cells.push_back(
                    ReadCell(source->index(proxyRow, column), grid.ValueRole(), moneyColumns.contains(column)));
                // The first typed cell settles the column's type and later cells do not change it,
                // so leading blanks are passed over. Totals take this type.
                if (columnTypes[size_t(i)] == CellType::Text)
                    columnTypes[size_t(i)] = line.cells.back().type;
            }
            // Each open group collects the row, so an outer group's totals cover its inner groups
            // as well.
            for (OpenGroup &group : open) {
                group.proxyRows << proxyRow;
                // The line is added after this loop, so the current size is the index it will get.
                if (!group.firstRow)
                    group.firstRow = table.rows.size();
            }
        }
        table.rows.push_back(std::move(line));
    }
    closeGroups(0);
    // The grand total depends on the footer being shown, not on groupTotals, and follows the last
    // group's totals.
    if (anySummary && grid.IsFooterVisible()) {
        QList<int> all;
        for (int row = 0; row < source->rowCount(); ++row)
            all << row;
        Row total{RowKind::Total, QString(), 0, {}};
        for (qsizetype i = 0; i < columns.size(); ++i)
            total.cells.push_back(SummaryCell(grid, columns.at(i), columnTypes[size_t(i)], all));
        table.rows.push_back(std::move(total));
    }
    return table;
}

// A typed value in the invariant form of the data formats: "." for the
// decimal point, no grouping, ISO dates.
QString InvariantText(const Cell &cell)
{
    // Locale plays no part here: money 1234.5 gives "1234.50", and a double such as 0.1 + 0.2
    // gives "0.3", as 15 significant digits hide the binary rounding error. Integers go through
    // toString, so 64-bit values keep all their digits.
    switch (cell.type) {
    case CellType::Text:
        return cell.text;
    case CellType::Money:
        return QString::number(cell.value.toDouble(), 'f', 2);
    case CellType::Number:
        if (cell.value.typeId() == QMetaType::Double || cell.value.typeId() == QMetaType::Float)
            return QString::number(cell.value.toDouble(), 'g', 15);
        return cell.value.toString();
    case CellType::Date:
        return cell.value.toDate().toString(Qt::ISODate);
    case CellType::DateTime:
        return cell.value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    return cell.text;
}

// What the people's formats show: the grid's own text where it formats the
// value, else the invariant form.
QString ShownText(const Cell &cell)
{
    // A money cell shown as "1,234.50" keeps that text here, while InvariantText would give
    // "1234.50"; a typed cell without text falls back to the latter.
    return cell.type == CellType::Text || !cell.text.isEmpty() ? cell.text : InvariantText(cell);
}

// Characters XML 1.0 cannot hold are dropped.
QString XmlSafe(const QString &text)
{
    QString safe;
    safe.reserve(text.size());
    for (QChar c : text) {
        const ushort code = c.unicode();
        // Below 0x20 only tab, line feed and carriage return are allowed by XML 1.0; a single
        // other control character would make a parser reject the whole document.
        if (code >= 0x20 || code == u'\t' || code == u'\n' || code == u'\r')
            safe += c;
    }
    return safe;
}

// Whether the writing goes on at a row of the table.
bool WritingGoesOn(TOutputProgress *progress, const Table &table, const Row &row)
{
    // The row's address gives its index, so row must be a reference into table.rows and never a
    // copy. For the third of four rows this is 2 / 4, or 0.5.
    return OutputGoesOn(progress, double(&row - table.rows.data()) / double(table.rows.size()));
}

// Builds an XML spreadsheet document rather than a binary workbook. The styles come first, since
// cells refer to them by ID, then one worksheet with the captions as its first row.
std::optional<QByteArray> WriteExcel(const Table &table, TOutputProgress *progress)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    const QString ns = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    // A default namespace covers elements but not attributes, so the same namespace also gets a
    // prefix for the attributes. Both declarations must come before the root element to land on
    // it.
    xml.writeNamespace(ns, QStringLiteral("ss"));
    xml.writeDefaultNamespace(ns);
    xml.writeStartElement(ns, QStringLiteral("Workbook"));
    xml.writeStartElement(ns, QStringLiteral("Styles"));
    const auto style = [&](const QString &id, bool bold, const QString &format) {
        xml.writeStartElement(ns, QStringLiteral("Style"));
        xml.writeAttribute(ns, QStringLiteral("ID"), id);
        if (bold) {
            xml.writeStartElement(ns, QStringLiteral("Font"));
            xml.writeAttribute(ns, QStringLiteral("Bold"), QStringLiteral("1"));
            xml.writeEndElement();
        }
        if (!format.isEmpty()) {
            xml.writeStartElement(ns, QStringLiteral("NumberFormat"));
            xml.writeAttribute(ns, QStringLiteral("Format"), format);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    };
    style(QStringLiteral("Caption"), true, QString());
    style(QStringLiteral("Group"), true, QString());
    style(QStringLiteral("Money"), false, QStringLiteral("#,##0.00"));
    style(QStringLiteral("Date"), false, QStringLiteral("Short Date"));
    style(QStringLiteral("DateTime"), false, QStringLiteral("General Date"));
    style(QStringLiteral("Total"), true, QString());
    style(QStringLiteral("TotalMoney"), true, QStringLiteral("#,##0.00"));
    xml.writeEndElement();   // Styles

    xml.writeStartElement(ns, QStringLiteral("Worksheet"));
    xml.writeAttribute(ns, QStringLiteral("Name"), QStringLiteral("Sheet1"));
    xml.writeStartElement(ns, QStringLiteral("Table"));
    const auto cell = [&](const QString &type, const QString &data, const QString &styleId, int mergeAcross) {
        xml.writeStartElement(ns, QStringLiteral("Cell"));
        if (!styleId.isEmpty())
            xml.writeAttribute(ns, QStringLiteral("StyleID"), styleId);
        // MergeAcross counts the extra columns, so 0 is left out and a heading over five columns
        // needs 4.
        if (mergeAcross > 0)
            xml.writeAttribute(ns, QStringLiteral("MergeAcross"), QString::number(mergeAcross));
        xml.writeStartElement(ns, QStringLiteral("Data"));
        xml.writeAttribute(ns, QStringLiteral("Type"), type);
        xml.writeCharacters(XmlSafe(data));
        xml.writeEndElement();
        xml.writeEndElement();
    };
    xml.writeStartElement(ns, QStringLiteral("Row"));
    for (const QString &caption : table.captions)
        cell(QStringLiteral("String"), caption, QStringLiteral("Caption"), 0);
    xml.writeEndElement();
    for (const Row &row : table.rows) {
        if (!WritingGoesOn(progress, table, row))
            return std::nullopt;
        xml.writeStartElement(ns, QStringLiteral("Row"));
        if (row.kind == RowKind::Group) {
            cell(QStringLiteral("String"), row.groupText, QStringLiteral("Group"),
                 int(table.captions.size()) - 1);
        } else {
            const bool total = row.kind != RowKind::Data;
            for (const Cell &c : row.cells) {
                switch (c.type) {
                case CellType::Text:
                    if (c.text.isEmpty()) {   // an empty cell has no data
                        // Cells are placed by their order, so leaving a blank out would shift the
                        // rest of the row to the left.
                        xml.writeEmptyElement(ns, QStringLiteral("Cell"));
                        break;
                    }
                    cell(QStringLiteral("String"), c.text, total ? QStringLiteral("Total") : QString(), 0);
                    break;
                case CellType::Number:
                    cell(QStringLiteral("Number"), InvariantText(c), total ? QStringLiteral("Total") : QString(), 0);
                    break;
                case CellType::Money:
                    cell(QStringLiteral("Number"), InvariantText(c),
                         total ? QStringLiteral("TotalMoney") : QStringLiteral("Money"), 0);
                    break;
                // The DateTime type wants a full timestamp, so a bare date gets midnight appended;
                // the Date style hides the time.
                case CellType::Date:
                    cell(QStringLiteral("DateTime"), InvariantText(c) + QStringLiteral("T00:00:00.000"),
                         QStringLiteral("Date"), 0);
                    break;
                case CellType::DateTime:
                    cell(QStringLiteral("DateTime"), InvariantText(c) + QStringLiteral(".000"),
                         QStringLiteral("DateTime"), 0);
                    break;
                }
            }
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();   // Table
    xml.writeEndElement();   // Worksheet
    xml.writeEndElement();   // Workbook
    xml.writeEndDocument();
    return bytes;
}

std::optional<QByteArray> WriteHtml(const Table &table, TOutputProgress *progress)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"></head>\n<body>\n"
                                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
    for (const QString &caption : table.captions)
        html += QStringLiteral("<th>%1</th>").arg(caption.toHtmlEscaped());
    html += QStringLiteral("</tr>\n");
    for (const Row &row : table.rows) {
        if (!WritingGoesOn(progress, table, row))
            return std::nullopt;
        if (row.kind == RowKind::Group) {
            // The span is at least 1 even with no captions. The number is filled in first, so that
            // a "%2" inside the group's text is not taken for a place marker.
            html += QStringLiteral("<tr><td colspan=\"%1\"><b>%2</b></td></tr>\n")
                        .arg(std::max<qsizetype>(1, table.captions.size()))
                        .arg(row.groupText.toHtmlEscaped());
            continue;
        }
        html += QStringLiteral("<tr>");
        for (const Cell &cell : row.cells) {
            const bool right = cell.type == CellType::Number || cell.type == CellType::Money;
            // Escaping comes first; the other way round the inserted line-break tags would be
            // escaped as well.
            const QString text = ShownText(cell).toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
            html += (right ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>"))
                    + (row.kind != RowKind::Data && !text.isEmpty() ? QStringLiteral("<b>%1</b>").arg(text) : text)
                    + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return html.toUtf8();
}

// An element name made of a caption: letters, digits, "_", "-" and "."
// kept, anything else "_", never starting with a digit, "-", "." or "xml".
QString ElementName(const QString &caption)
{
    // "Net price" becomes "Net_price", "2nd" becomes "_2nd" and an empty caption "_". Letters
    // outside ASCII count as letters for Qt, hence the separate test for codes below 0x80.
    QString name;
    for (QChar c : caption)
        name += (c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.') && c.unicode() < 0x80 ? c : u'_';
    if (name.isEmpty() || !(name.at(0).isLetter() || name.at(0) == u'_')
        || name.startsWith(QStringLiteral("xml"), Qt::CaseInsensitive))
        name.prepend(u'_');
    return name;
}

std::optional<QByteArray> WriteXml(const Table &table, TOutputProgress *progress)
{
    QStringList names;
    for (const QString &caption : table.captions) {
        QString name = ElementName(caption);
        const QString base = name;
        // Numbers are tried until a name is free. Captions "A", "A", "A2" give "A", "A2", "A22":
        // the third finds "A2" taken and gets a suffix of its own.
        for (int n = 2; names.contains(name); ++n)
            name = base + QString::number(n);
        names << name;
    }
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Rows"));
    for (const Row &row : table.rows) {
        if (!WritingGoesOn(progress, table, row))
            return std::nullopt;
        if (row.kind == RowKind::Group)
            continue;
        xml.writeStartElement(row.kind == RowKind::Data         ? QStringLiteral("Row")
                              : row.kind == RowKind::GroupTotal ? QStringLiteral("GroupTotal")
                                                                : QStringLiteral("Total"));
        // A blank cell still gets its element, so the written rows all have the same fields.
        for (size_t i = 0; i < row.cells.size(); ++i)
            xml.writeTextElement(names.at(qsizetype(i)), XmlSafe(InvariantText(row.cells[i])));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

QString CsvField(const QString &text)
{
    // A comma, quote or line break makes quoting necessary. Inner quotes are doubled before the
    // outer ones are added, so the text a"b, c becomes "a""b, c".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Text of one line a row, CR LF after each: the captions, then the rows
// with their fields through `field`; group rows through `group`, or left out
// when it is empty.
std::optional<QString> WriteLines(const Table &table, QChar separator,
                                  const std::function<QString(const QString &)> &field,
                                  const std::function<QString(const Cell &)> &cellText,
                                  const std::function<QString(const Row &)> &group, TOutputProgress *progress)
{
    // The field function has to remove or quote the separator it is paired with, and group has to
    // treat its own text, as its result is not passed through field. A table without columns or
    // rows gives a single empty line.
    QString text;
    QStringList fields;
    for (const QString &caption : table.captions)
        fields << field(caption);
    text += fields.join(separator) + QStringLiteral("\r\n");
    for (const Row &row : table.rows) {
        if (!WritingGoesOn(progress, table, row))
            return std::nullopt;
        if (row.kind == RowKind::Group) {
            if (group)
                text += group(row) + QStringLiteral("\r\n");
            continue;
        }
        fields.clear();
        for (const Cell &cell : row.cells)
            fields << field(cellText(cell));
        text += fields.join(separator) + QStringLiteral("\r\n");
    }
    return text;
}

std::optional<QByteArray> WriteCsv(const Table &table, TOutputProgress *progress)
{
    // The empty group function leaves headings out, so each record has the same number of fields.
    const std::optional<QString> text = WriteLines(table, u',', CsvField, InvariantText, {}, progress);
    if (!text)
        return std::nullopt;
    // The UTF-8 byte order mark lets Excel recognise the encoding; without it, letters outside
    // ASCII may come out wrong.
    return QByteArray("\xEF\xBB\xBF") + text->toUtf8();
}

// Tabs and line breaks inside a cell would split it; they become blanks.
QString TextField(QString text)
{
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

std::optional<QByteArray> WriteText(const Table &table, TOutputProgress *progress)
{
    // Headings are indented by two blanks a level, so level 2 starts after four; the blanks go in
    // front of the text TextField returns.
    const std::optional<QString> text = WriteLines(
        table, u'\t', TextField, ShownText,
        [](const Row &row) { return QString(row.groupLevel * 2, u' ') + TextField(row.groupText); }, progress);
    if (!text)
        return std::nullopt;
    return text->toUtf8();
}

// Reading the grid takes most of the work, writing the format the rest.
std::optional<QByteArray> ExportBytes(const DataGrid &grid, TGridExportFormat format, bool groupTotals,
                                      TOutputProgress *progress)
{
    // The two parts meet at 0.7. They are built even without a progress, but then null is passed
    // on in their place.
    TOutputProgressPart reading(progress, 0, 0.7);
    TOutputProgressPart writing(progress, 0.7, 1);
    const std::optional<Table> table = ReadGrid(grid, groupTotals, progress ? &reading : nullptr);
    if (!table)
        return std::nullopt;
    TOutputProgress *write = progress ? &writing : nullptr;
    switch (format) {
    case TGridExportFormat::Excel:
        return WriteExcel(*table, write);
    case TGridExportFormat::Html:
        return WriteHtml(*table, write);
    case TGridExportFormat::Xml:
        return WriteXml(*table, write);
    case TGridExportFormat::Csv:
        return WriteCsv(*table, write);
    case TGridExportFormat::Text:
        break;
    }
    return WriteText(*table, write);
}

} // namespace

// Only the part after the last dot counts: "sales.old.CSV" is CSV, while "page.htm" does not match
// the web format and falls through to text.
TGridExportFormat GridExportFormatOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"xls")
        return TGridExportFormat::Excel;
    if (suffix == u"html")
        return TGridExportFormat::Html;
    if (suffix == u"xml")
        return TGridExportFormat::Xml;
    if (suffix == u"csv")
        return TGridExportFormat::Csv;
    return TGridExportFormat::Text;
}

// Keeps names whose extension picks a format or is already "txt" in any case. "report" becomes
// "report.txt", and for "report.htm" the 3 letters and the dot are cut from 10 characters, leaving
// "report" before ".txt" is added.
QString GridExportFileName(const QString &fileName)
{
    if (GridExportFormatOf(fileName) != TGridExportFormat::Text)
        return fileName;
    const QFileInfo info(fileName);
    if (info.suffix().toLower() == u"txt")
        return fileName;
    const QString base = info.suffix().isEmpty()
                             ? fileName
                             : fileName.left(fileName.size() - info.suffix().size() - 1);
    return base + QStringLiteral(".txt");
}

// Dereferences without a check, which relies on OutputGoesOn answering true when there is no
// progress.
QByteArray ExportGrid(const DataGrid &grid, TGridExportFormat format, bool groupTotals)
{
    return *ExportBytes(grid, format, groupTotals, nullptr);
}

QString ExportGridToFile(const DataGrid &grid, const QString &fileName, bool groupTotals, TOutputProgress *progress)
{
    const QString target = GridExportFileName(fileName);
    // Declared outside the if so that the window outlives the export that reports to it through
    // progress.
    std::optional<TOutputProgressWindow> window;
    if (!progress)
        progress = &window.emplace(QStringLiteral("Exporting the report"), &grid);
    // The file is written whole once everything is read: a cancelled
    // export leaves no file, and an old one as it was.
    const std::optional<QByteArray> bytes = ExportBytes(grid, GridExportFormatOf(target), groupTotals, progress);
    // Reached only when the progress refused to go on; an export without rows still has bytes.
    if (!bytes)
        return QString();
    QString error;
    if (!WriteFileAtomically(target, *bytes, &error))
        throw Exception(QStringLiteral("The report could not be exported to \"%1\": %2").arg(target, error));
    return target;
}

} // namespace korv

/*
 * Lays out a report's content on pages for a given device and paints those pages with title,
 * header, footer and background. The base class runs the fixed part: PrepareOutput records the
 * device's resolution, reserves room for the title and calls the derived Paginate; PaintPage then
 * draws the page frame and calls the derived PaintContent. Both steps share the stored scale,
 * title height and page count, so a page has to be painted at the resolution it was prepared for.
 * The grid link copies cells, group rows and summaries into lines and page starts while
 * paginating, and paints from those copies. The text link paints from a private clone of the
 * document.
 */
#include "ReportLink.h"

#include "DataGrid.h"
#include "GridGroupingModel.h"
#include "OutputProgress.h"
#include "Registry.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace korv {
namespace {

// Screen widths of grid columns are taken at the usual screen resolution.
constexpr double ScreenDotsPerInch = 96;
// Room around a cell's text and below the report title, in thousandths of an inch.
constexpr double CellPadding = 40;
constexpr double TitleSpacing = 100;

const QColor GridLineColor(0xA0, 0xA0, 0xA0);
const QColor CaptionFill(0xE6, 0xE6, 0xE6);

struct PageValue {
    const char *name;
    int TPrinterPage::*field;
};

// Saving and loading both walk this table, so a field added here is stored and read back without
// further code. The strings are the registry value names: changing one makes settings saved under
// the old name go unread.
const PageValue PageValues[] = {
    {"PageWidth", &TPrinterPage::PageWidth},       {"PageHeight", &TPrinterPage::PageHeight},
    {"MarginLeft", &TPrinterPage::MarginLeft},     {"MarginTop", &TPrinterPage::MarginTop},
    {"MarginRight", &TPrinterPage::MarginRight},   {"MarginBottom", &TPrinterPage::MarginBottom},
    {"Header", &TPrinterPage::Header},             {"Footer", &TPrinterPage::Footer},
};

} // namespace

QString FormatDatePrinted(const QDate &date)
{
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

QString ExpandPageTitle(const QString &text, int page, int pageCount, const QDate &datePrinted)
{
    QString result = text;
    result.replace(QString::fromUtf16(PageOfPagesMacro), QStringLiteral("Page %1 of %2").arg(page).arg(pageCount));
    result.replace(QString::fromUtf16(DatePrintedMacro), FormatDatePrinted(datePrinted));
    // CR LF goes before the lone CR: the other way round, each CR LF would turn into two line
    // breaks.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

TReportLink::TReportLink(const QString &name) : m_name(name), m_creationDate(QDateTime::currentDateTime())
{
    // The application's font family: a font without one cannot be recorded
    // by the preview window.
    m_reportTitleFont.setPointSize(14);
    m_font.setPointSize(9);
}

TReportLink::~TReportLink() = default;

void TReportLink::SetComponent(QObject *component)
{
    // Null passes the check and clears the component. The throw comes before the assignment, so a
    // refused component leaves the former one in place.
    if (component && !AcceptsComponent(component))
        throw EPrintingError(QStringLiteral("The report \"%1\" cannot print a %2.")
                                 .arg(m_name, QString::fromLatin1(component->metaObject()->className())));
    m_component = component;
}

TPrintStyle *TReportLink::CurrentPrintStyle() const
{
    return m_styleManager ? m_styleManager->CurrentStyle() : nullptr;
}

const TPrinterPage &TReportLink::EffectivePage() const
{
    if (const TPrintStyle *style = CurrentPrintStyle())
        return style->Page();
    return m_page;
}

void TReportLink::SaveToRegistry(const QString &keyPath) const
{
    RegistryBatch batch(HKEY_CURRENT_USER);
    TRegistry reg;
    if (!reg.OpenKey(keyPath, true))
        throw EPrintingError(QStringLiteral("The page set-up of the report \"%1\" cannot be saved.").arg(m_name));
    reg.WriteString(QStringLiteral("PaperName"), m_page.PaperName);
    for (const PageValue &value : PageValues)
        reg.WriteInteger(QString::fromLatin1(value.name), m_page.*value.field);
    // Stored as 1 for landscape and 0 for portrait; LoadFromRegistry refuses other numbers, so a
    // further orientation needs a change in both methods.
    reg.WriteInteger(QStringLiteral("Orientation"), m_page.Orientation == TPrintOrientation::Landscape ? 1 : 0);
    batch.Commit();
}

void TReportLink::LoadFromRegistry(const QString &keyPath)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(keyPath))
        return;
    // Values are read into a copy, and m_page is assigned only after the whole set has passed. A
    // throw halfway through therefore leaves the link's page as it was.
    TPrinterPage page = m_page;
    try {
        if (reg.ValueExists(QStringLiteral("PaperName")))
            page.PaperName = reg.ReadString(QStringLiteral("PaperName"));
        for (const PageValue &value : PageValues) {
            const QString name = QString::fromLatin1(value.name);
            if (reg.ValueExists(name))
                page.*value.field = reg.ReadInteger(name);
        }
        if (reg.ValueExists(QStringLiteral("Orientation"))) {
            const int orientation = reg.ReadInteger(QStringLiteral("Orientation"));
            if (orientation != 0 && orientation != 1)
                throw EPrintingError(QStringLiteral("unknown orientation %1").arg(orientation));
            page.Orientation = orientation == 1 ? TPrintOrientation::Landscape : TPrintOrientation::Portrait;
        }
    } catch (const Exception &e) {
        throw EPrintingError(
            QStringLiteral("The page set-up of the report \"%1\" cannot be read: %2").arg(m_name, e.Message()));
    }
    // Checked once at the end, on the complete page, because values kept from the present set-up
    // and values just read have to fit together.
    const QString problem = page.Problem();
    if (!problem.isEmpty())
        throw EPrintingError(
            QStringLiteral("The page set-up of the report \"%1\" cannot be used: %2").arg(m_name, problem));
    m_page = page;
}

// Turns thousandths of an inch into device pixels, with separate scales for the two directions. At
// 600 dots per inch the scale is 0.6, so a margin of 1000 becomes 600 pixels. Until PrepareOutput
// has set the scales they are 0, and the rectangles built here are empty.
QRectF TReportLink::ToDevice(double left, double top, double right, double bottom) const
{
    return QRectF(QPointF(left * m_dotsX, top * m_dotsY), QPointF(right * m_dotsX, bottom * m_dotsY));
}

QRectF TReportLink::PageRect() const
{
    const TPrinterPage &page = EffectivePage();
    return ToDevice(0, 0, page.OrientedWidth(), page.OrientedHeight());
}

QRectF TReportLink::HeaderRect() const
{
    const TPrinterPage &page = EffectivePage();
    // Header is a distance from the paper's top edge, so the header fills the strip between it and
    // the top margin. With Header 500 and MarginTop 1000 it lies from 500 to 1000.
    return ToDevice(page.MarginLeft, page.Header, page.OrientedWidth() - page.MarginRight, page.MarginTop);
}

QRectF TReportLink::FooterRect() const
{
    const TPrinterPage &page = EffectivePage();
    const int height = page.OrientedHeight();
    // Footer is measured from the paper's bottom edge. On a page 11000 high with MarginBottom 1000
    // and Footer 500, the strip runs from 10000 down to 10500.
    return ToDevice(page.MarginLeft, height - page.MarginBottom, page.OrientedWidth() - page.MarginRight,
                    height - page.Footer);
}

QRectF TReportLink::ContentRect() const
{
    const TPrinterPage &page = EffectivePage();
    return ToDevice(page.MarginLeft, page.MarginTop, page.OrientedWidth() - page.MarginRight,
                    page.OrientedHeight() - page.MarginBottom);
}

int TReportLink::PrepareOutput(QPaintDevice *device, TOutputProgress *progress)
{
    // The page is checked here as well as on loading, since it may come from a style or have been
    // changed through PrinterPage.
    const QString problem = EffectivePage().Problem();
    if (!problem.isEmpty())
        throw EPrintingError(QStringLiteral("The report \"%1\" cannot be output: %2").arg(m_name, problem));
    // The scales must be set before anything below: the title spacing, ContentRect and the derived
    // Paginate all use them.
    m_dotsX = device->logicalDpiX() / 1000.0;
    m_dotsY = device->logicalDpiY() / 1000.0;
    // Taken once per preparation, so the pages of one output carry the same date even when
    // painting runs past midnight.
    m_datePrinted = QDate::currentDate();
    m_titleHeight = 0;
    if (!m_reportTitle.isEmpty()) {
        const QFontMetricsF metrics(m_reportTitleFont, device);
        // One line of text for each line break plus one, then the spacing below. A title with one
        // break, at a line height of 20 pixels and 96 dots per inch, takes 2 * 20 + 100 * 0.096 =
        // 49.6 pixels. The title is painted without word wrap, so a long line adds no height.
        m_titleHeight = metrics.height() * (m_reportTitle.count(u'\n') + 1) + TitleSpacing * m_dotsY;
    }
    QSizeF content = ContentRect().size();
    // PaintPage moves the content down by the same title height, so the size given to Paginate
    // matches the rectangle later given to PaintContent. The lower bound keeps a tall title from
    // producing a zero or negative height.
    content.setHeight(std::max(1.0, content.height() - m_titleHeight));
    m_progress = progress;
    m_cancelled = false;
    const int pages = Paginate(device, content);
    m_progress = nullptr;
    // Content without pages still counts as one, so the paper with its header and footer can be
    // output; 0 is kept for a cancelled run.
    m_pageCount = m_cancelled ? 0 : std::max(1, pages);
    return m_pageCount;
}

bool TReportLink::PaginationGoesOn(double done)
{
    // Cancelling sticks: once m_cancelled is set, the progress is not asked again and further
    // calls return false. PrepareOutput clears it for the next run.
    m_cancelled = m_cancelled || !OutputGoesOn(m_progress, done);
    return !m_cancelled;
}

void TReportLink::PaintTitle(QPainter &painter, const TPageTitle &title, const QRectF &rect, int index)
{
    painter.setFont(title.Font);
    painter.setPen(Qt::black);
    const int flags = Qt::AlignVCenter | Qt::TextWordWrap;
    // The three texts share the full width of the rectangle and differ only in alignment, so long
    // neighbours can overlap. The macros are expanded at painting time because the page count is
    // known only after pagination.
    const std::pair<const QString *, int> texts[] = {
        {&title.LeftText, Qt::AlignLeft}, {&title.CenterText, Qt::AlignHCenter}, {&title.RightText, Qt::AlignRight}};
    for (const auto &[text, alignment] : texts) {
        if (!text->isEmpty())
            painter.drawText(rect, flags | alignment, ExpandPageTitle(*text, index + 1, m_pageCount, m_datePrinted));
    }
}

void TReportLink::PaintPage(QPainter &painter, int index)
{
    painter.save();
    const TPrintStyle *style = CurrentPrintStyle();
    QRectF content = ContentRect();
    if (style && style->BackgroundMode() == TBackgroundMode::Picture && !style->BackgroundPicture().isNull()) {
        // Centred on the content, shrunk to fit it.
        const QImage picture = style->BackgroundPicture();
        // The picture's pixels count as screen pixels at 96 to the inch: 960 pixels are 10 inches,
        // which is 6000 device pixels at 600 dots per inch. A picture larger than the content is
        // scaled down in proportion; a smaller one is not enlarged.
        QSizeF size = QSizeF(picture.size()) * (m_dotsX * 1000 / ScreenDotsPerInch);
        if (size.width() > content.width() || size.height() > content.height())
            size.scale(content.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(content.center());
        painter.drawImage(target, picture);
    }
    if (style) {
        painter.setClipRect(PageRect());
        PaintTitle(painter, style->PageHeader(), HeaderRect(), index);
        PaintTitle(painter, style->PageFooter(), FooterRect(), index);
    }
    if (!m_reportTitle.isEmpty()) {
        painter.setFont(m_reportTitleFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(content.left(), content.top(), content.width(), m_titleHeight),
                         Qt::AlignHCenter | Qt::AlignTop, m_reportTitle);
        // The content starts below the title, and the clip set next uses the reduced rectangle.
        // Grid columns wider than the page are cut off there instead of running into the margin.
        content.setTop(content.top() + m_titleHeight);
    }
    painter.setClipRect(content);
    PaintContent(painter, index, content);
    painter.restore();
}

QImage TReportLink::RenderPage(int index, int dotsPerInch)
{
    const TPrinterPage &page = EffectivePage();
    // The paper's size at the wanted resolution: 8500 thousandths of an inch at 96 dots per inch
    // give 816 pixels. At least one pixel each way keeps the image valid.
    QImage image(std::max(1, qRound(page.OrientedWidth() * dotsPerInch / 1000.0)),
                 std::max(1, qRound(page.OrientedHeight() * dotsPerInch / 1000.0)), QImage::Format_RGB32);
    // PrepareOutput reads the resolution back from the image, so it has to be set before that
    // call. 96 dots per inch become 3780 per metre, which Qt turns back into 96.
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    PrepareOutput(&image);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // An index outside the report shows the nearest page: with 3 pages, 7 gives the last one and
    // -1 the first.
    PaintPage(painter, std::clamp(index, 0, m_pageCount - 1));
    return image;
}

TGridReportLink::TGridReportLink(const QString &name, DataGrid *grid) : TReportLink(name)
{
    // Done in this constructor's body, because the check is virtual and the override is reached
    // only once the base part is built. A class derived from this one would not have its own
    // override called here.
    SetComponent(grid);
}

DataGrid *TGridReportLink::Grid() const
{
    // The base holds the component in a QPointer, so this returns null after the grid has been
    // destroyed, not only when none was set.
    return qobject_cast<DataGrid *>(Component());
}

bool TGridReportLink::AcceptsComponent(QObject *component) const
{
    return qobject_cast<DataGrid *>(component) != nullptr;
}

int TGridReportLink::Paginate(QPaintDevice *device, const QSizeF &contentSize)
{
    const DataGrid *grid = Grid();
    if (!grid)
        throw EPrintingError(QStringLiteral("The report \"%1\" has no grid to print.").arg(Name()));
    const QTableView *view = grid->View();
    const QHeaderView *header = view->horizontalHeader();
    QAbstractItemModel *model = grid->Model() ? grid->Proxy() : nullptr;

    // Every row prints, those of collapsed groups too: through a grouping
    // of its own with every group open, in the grid's order.
    GridGroupingModel rows;
    if (model) {
        rows.SetSourceModel(model);
        // Grouped once, every group open.
        rows.BeginChange();
        rows.SetValueRole(grid->ValueRole());
        rows.SetGroupColumns(grid->GroupedColumns());
        rows.SetAllExpanded(true);
        rows.EndChange();
    }
    m_columns.clear();
    m_rowCount = model ? rows.rowCount() : 0;
    // Group rows print as the grid shows them: one line across the page.
    m_groupRows.assign(size_t(m_rowCount), GroupRow{});
    // Links each printed row to its row in the grid's proxy. The grouping object is local to this
    // method, so whatever is needed from it later has to be copied out here.
    m_proxyRows.assign(size_t(m_rowCount), -1);
    for (int row = 0; row < m_rowCount; ++row) {
        if (rows.IsGroupRow(row)) {
            const QModelIndex index = rows.index(row, 0);
            m_groupRows[size_t(row)] = {index.data(GridGroupingModel::GroupTextRole).toString(),
                                        index.data(GridGroupingModel::GroupLevelRole).toInt()};
        } else {
            m_proxyRows[size_t(row)] = rows.SourceRowOf(row);
        }
    }
    // Screen pixels to device pixels: a section 120 pixels wide on screen is 1.25 inches, or 750
    // pixels at 600 dots per inch.
    const double screenToDevice = DotsX() * 1000 / ScreenDotsPerInch;
    // Runs in visual order, so columns the user has moved print where they are seen, while the
    // logical index fetches the data. Without a model there are no columns.
    for (int visual = 0; model && visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        Column column;
        column.logical = logical;
        column.caption = model->headerData(logical, Qt::Horizontal).toString();
        // The minimum of one pixel keeps the total width above zero for the division in the
        // AutoWidth step.
        column.width = std::max(1, header->sectionSize(logical)) * screenToDevice;
        for (int row = 0; row < m_rowCount; ++row) {
            // Progress counts columns, with the rows as fractions of one: in the second of four
            // columns, at row 50 of 100, it is (1 + 0.5) / 4 = 0.375. Hidden columns count in the
            // divisor, so the value can jump.
            if (!PaginationGoesOn((double(visual) + double(row) / m_rowCount) / header->count()))
                return 0;
            const int proxyRow = m_proxyRows[size_t(row)];
            // Group rows get an empty cell, so that cells and alignments stay indexed by printed
            // row.
            if (proxyRow < 0) {
                column.cells.emplace_back();
                column.alignments.push_back(int(Qt::AlignLeft));
                continue;
            }
            // The cell as the grid shows it.
            const QModelIndex index = model->index(proxyRow, logical);
            column.cells.push_back(grid->CellText(proxyRow, logical));
            const QVariant alignment = index.data(Qt::TextAlignmentRole);
            column.alignments.push_back(alignment.isValid() ? alignment.toInt() : int(Qt::AlignLeft));
            // The first data row that gives an alignment decides for the column's summaries; later
            // rows do not change it. The mask drops the vertical part, which is added when
            // painting.
            if (alignment.isValid() && !IsGroupRow(row) && column.summaryAlignment < 0)
                column.summaryAlignment = alignment.toInt() & Qt::AlignHorizontal_Mask;
        }
        if (column.summaryAlignment < 0)
            column.summaryAlignment = Qt::AlignLeft;
        m_columns.push_back(std::move(column));
    }
    if (m_autoWidth && !m_columns.empty()) {
        double total = 0;
        for (const Column &column : m_columns)
            total += column.width;
        // Scales the widths to fill the content exactly, up or down: 100 and 300 on a content
        // width of 800 become 200 and 600.
        for (Column &column : m_columns)
            column.width = column.width * contentSize.width() / total;
    }

    m_previews.clear();
    if (grid->PreviewColumn() >= 0) {
        for (int row = 0; row < m_rowCount; ++row) {
            const int proxyRow = m_proxyRows[size_t(row)];
            m_previews.push_back(proxyRow < 0 ? QString() : grid->CellText(proxyRow, grid->PreviewColumn()));
        }
    }

    // Needs the finished m_columns, m_groupRows and m_proxyRows, since it reads the summaries
    // column by column and collects proxy rows for each group.
    BuildLines(*grid);

    const QFontMetricsF metrics(Font(), device);
    m_lineHeight = metrics.height() + CellPadding * DotsY();
    m_rowHeight = m_previews.empty() ? m_lineHeight : 2 * m_lineHeight;
    // One line is set aside for the captions. With 900 pixels and lines of 20, (900 - 20) / 20 =
    // 44 rows fit, or 22 when preview lines double the row height. At least one row per page keeps
    // pagination moving on a very small page.
    m_rowsPerPage = std::max(1, int(std::floor((contentSize.height() - m_lineHeight) / m_rowHeight)));
    // Every line takes a row's height; a page ends when full, or before a
    // top-level group when each of those starts a page. Group headings go
    // to the page of their first row.
    m_pageStarts.assign(1, 0);
    int onPage = 0;
    for (int line = 0; line < int(m_lines.size()); ++line) {
        const Line &current = m_lines[size_t(line)];
        const bool newGroup = m_topGroupStartsPage && current.kind == LineKind::Group && current.level == 0;
        bool headingsLeftAlone = false;
        // Only the first heading of a run is examined, and it counts the headings that follow
        // directly, so nested headings move together.
        if (current.kind == LineKind::Group && (line == 0 || m_lines[size_t(line) - 1].kind != LineKind::Group)) {
            int headings = 1;
            while (line + headings < int(m_lines.size()) && m_lines[size_t(line + headings)].kind == LineKind::Group)
                ++headings;
            // True when the headings would leave no line for the first row. With 10 rows per page
            // and 2 headings, 8 lines used give 10 >= 10 and break the page, while 7 used still
            // leave room. A run that fills a whole page is exempt, since a new page would not
            // help.
            headingsLeftAlone = onPage + headings >= m_rowsPerPage && headings < m_rowsPerPage;
        }
        // The onPage > 0 tests prevent an empty page when a group already stands at the top, as
        // the very first one does.
        if (onPage == m_rowsPerPage || (newGroup && onPage > 0) || (headingsLeftAlone && onPage > 0)) {
            m_pageStarts.push_back(line);
            onPage = 0;
        }
        ++onPage;
    }
    // The closing entry gives the last page its end, so page i covers the lines from entry i up to
    // entry i + 1. A grid without lines has the entries 0 and 0: one page with captions only.
    m_pageStarts.push_back(int(m_lines.size()));
    return int(m_pageStarts.size()) - 1;
}

void TGridReportLink::BuildLines(const DataGrid &grid)
{
    m_lines.clear();
    // The groups open at the current row, outermost first, with their rows.
    struct OpenGroup {
        int level = 0;
        QList<int> rows;
    };
    std::vector<OpenGroup> open;
    // Closes groups from the innermost outwards down to the given level. With levels 0, 1 and 2
    // open, a new group of level 1 closes 2 and then 1, adding their footers in that order, and
    // leaves 0 open.
    const auto closeGroups = [&](int level) {
        while (!open.empty() && open.back().level >= level) {
            if (m_groupFooters) {
                Line footer{LineKind::GroupFooter, -1, open.back().level, {}};
                for (const Column &column : m_columns)
                    footer.cells.push_back(grid.SummaryTextOfProxyRows(column.logical, open.back().rows));
                m_lines.push_back(std::move(footer));
            }
            open.pop_back();
        }
    };
    for (int row = 0; row < m_rowCount; ++row) {
        if (IsGroupRow(row)) {
            const int level = m_groupRows[size_t(row)].level;
            closeGroups(level);
            m_lines.push_back({LineKind::Group, row, level, {}});
            open.push_back({level, {}});
            continue;
        }
        m_lines.push_back({LineKind::Data, row, 0, {}});
        // Each data row goes to every open group, not just the innermost, so an outer group's
        // footer also sums the rows of its subgroups.
        for (OpenGroup &group : open)
            group.rows << m_proxyRows[size_t(row)];
    }
    // No further group row follows to close the remaining groups, so this does it, before the
    // footer is added.
    closeGroups(0);
    if (m_footer) {
        Line footer{LineKind::Footer, -1, 0, {}};
        bool any = false;
        for (const Column &column : m_columns) {
            footer.cells.push_back(grid.SummaryText(column.logical));
            any = any || grid.Summary(column.logical) != SummaryKind::None;
        }
        if (any)
            m_lines.push_back(std::move(footer));
    }
}

bool TGridReportLink::IsGroupRow(int row) const
{
    // Tells the two kinds of row apart by a null text, which is not the same as an empty one: data
    // rows keep the default null string.
    return !m_groupRows[size_t(row)].text.isNull();
}

QStringList TGridReportLink::PageLines(int index) const
{
    QStringList lines;
    // Also covers a link that has not been prepared yet, whose m_pageStarts is empty.
    if (index < 0 || index + 1 >= int(m_pageStarts.size()))
        return lines;
    for (int line = m_pageStarts[size_t(index)]; line < m_pageStarts[size_t(index) + 1]; ++line) {
        const Line &current = m_lines[size_t(line)];
        if (current.kind == LineKind::Group) {
            lines << m_groupRows[size_t(current.row)].text;
            continue;
        }
        QStringList cells;
        for (size_t c = 0; c < m_columns.size(); ++c)
            cells << (current.kind == LineKind::Data ? m_columns[c].cells[size_t(current.row)] : current.cells[c]);
        lines << cells.join(u'\t');
    }
    return lines;
}

void TGridReportLink::PaintContent(QPainter &painter, int index, const QRectF &rect)
{
    if (index < 0 || index + 1 >= int(m_pageStarts.size()))
        return;
    const int first = m_pageStarts[size_t(index)];
    const int last = m_pageStarts[size_t(index) + 1];
    const double padding = CellPadding * DotsX();
    // The captions take one line, every line below them m_rowHeight.
    const auto lineTop = [&](int line) { return rect.top() + m_lineHeight + (line - first) * m_rowHeight; };
    const auto kindOf = [&](int line) { return m_lines[size_t(line)].kind; };
    QFont captionFont = Font();
    captionFont.setBold(true);

    double x = rect.left();
    // Works column by column: caption first, then the cells below it. Group rows are left out
    // because they span the columns and need the right edge, which is known only after this loop.
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const Column &column = m_columns[c];
        QRectF cell(x, rect.top(), column.width, m_lineHeight);
        painter.fillRect(cell, CaptionFill);
        painter.setFont(captionFont);
        painter.setPen(Qt::black);
        const QFontMetricsF captionMetrics(painter.font(), painter.device());
        painter.drawText(cell.adjusted(padding, 0, -padding, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         captionMetrics.elidedText(column.caption, Qt::ElideRight, cell.width() - 2 * padding));
        const QFontMetricsF metrics(Font(), painter.device());
        const QFontMetricsF boldMetrics(captionFont, painter.device());
        for (int line = first; line < last; ++line) {
            const Line &current = m_lines[size_t(line)];
            if (current.kind == LineKind::Group)
                continue;
            // Moves the cell but keeps its height of one line, so in rows of double height the
            // lower half stays free for the preview.
            cell.moveTop(lineTop(line));
            if (current.kind == LineKind::Data) {
                const int row = current.row;
                painter.setFont(Font());
                const int alignment =
                    (column.alignments[size_t(row)] & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
                painter.drawText(cell.adjusted(padding, 0, -padding, 0), alignment,
                                 metrics.elidedText(column.cells[size_t(row)], Qt::ElideRight,
                                                    cell.width() - 2 * padding));
                continue;
            }
            // Summaries line up as the column's cells do.
            const int alignment = column.summaryAlignment;
            painter.setFont(captionFont);
            painter.drawText(cell.adjusted(padding, 0, -padding, 0), alignment | Qt::AlignVCenter,
                             boldMetrics.elidedText(current.cells[c], Qt::ElideRight, cell.width() - 2 * padding));
        }
        // Puts back the content font after the bold captions and summaries; the preview pass takes
        // its metrics from the painter's font.
        painter.setFont(Font());
        x += column.width;
    }

    const double right = x;
    if (!m_previews.empty()) {
        const QFontMetricsF metrics(painter.font(), painter.device());
        for (int line = first; line < last; ++line) {
            if (kindOf(line) != LineKind::Data)
                continue;
            const int row = m_lines[size_t(line)].row;
            const QRectF area(rect.left(), lineTop(line) + m_lineHeight, right - rect.left(), m_lineHeight);
            const QRectF text = area.adjusted(padding * 3, 0, -padding, 0);
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(m_previews[size_t(row)], Qt::ElideRight, text.width()));
        }
    }
    QFont groupFont = Font();
    groupFont.setBold(true);
    painter.setFont(groupFont);
    const QFontMetricsF groupMetrics(groupFont, painter.device());
    for (int line = first; line < last; ++line) {
        if (kindOf(line) != LineKind::Group)
            continue;
        const GroupRow &group = m_groupRows[size_t(m_lines[size_t(line)].row)];
        const QRectF area(rect.left(), lineTop(line), right - rect.left(), m_rowHeight);
        painter.fillRect(area, CaptionFill);
        // The indent grows by three paddings per level: 1, 4 and 7 paddings for levels 0, 1 and 2.
        const QRectF text = area.adjusted(padding * (1 + 3 * group.level), 0, -padding, 0);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         groupMetrics.elidedText(group.text, Qt::ElideRight, text.width()));
    }
    painter.setFont(Font());

    // The grid lines over the cells; column lines stop at group rows and
    // above preview lines.
    QPen pen(GridLineColor);
    // Five thousandths of an inch, but at least one pixel: 3 pixels at 600 dots per inch, while
    // 0.48 at 96 is raised to 1.
    pen.setWidthF(std::max(1.0, 5 * DotsX()));
    painter.setPen(pen);
    const double bottom = lineTop(last);
    painter.drawLine(QPointF(rect.left(), rect.top()), QPointF(rect.left(), bottom));
    painter.drawLine(QPointF(right, rect.top()), QPointF(right, bottom));
    for (int step = 0; step <= last - first; ++step) {
        const int line = first + step - 1;
        if (line >= first && kindOf(line) == LineKind::Group)
            continue;
        // Step 0 stands for the caption line. It cannot use lineTop, which would go back a whole
        // row height: with lines of 20 and rows of 40 it would start 20 pixels above the content.
        const double top = line < first ? rect.top() : lineTop(line);
        x = rect.left();
        // Written as column + 1 < size, because size - 1 would wrap round to a huge number when
        // there are no columns. The last column is left out, as its right edge is already drawn.
        for (size_t column = 0; column + 1 < m_columns.size(); ++column) {
            x += m_columns[column].width;
            painter.drawLine(QPointF(x, top), QPointF(x, top + m_lineHeight));
        }
    }
    painter.drawLine(QPointF(rect.left(), rect.top()), QPointF(right, rect.top()));
    for (int line = first; line <= last; ++line) {
        const double y = lineTop(line);
        painter.drawLine(QPointF(rect.left(), y), QPointF(right, y));
    }
}

TTextReportLink::TTextReportLink(const QString &name, QTextDocument *document) : TReportLink(name)
{
    SetComponent(document);
}

// Defined here, where QTextDocument is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete the copy.
TTextReportLink::~TTextReportLink() = default;

QTextDocument *TTextReportLink::Document() const
{
    return qobject_cast<QTextDocument *>(Component());
}

bool TTextReportLink::AcceptsComponent(QObject *component) const
{
    return qobject_cast<QTextDocument *>(component) != nullptr;
}

int TTextReportLink::Paginate(QPaintDevice *device, const QSizeF &contentSize)
{
    const QTextDocument *document = Document();
    if (!document)
        throw EPrintingError(QStringLiteral("The report \"%1\" has no document to print.").arg(Name()));
    // The font, page size and paint device are set on a clone, so the user's document keeps its
    // own layout. Painting uses the clone alone and does not see edits made after this point.
    m_layout.reset(document->clone());
    m_layout->documentLayout()->setPaintDevice(device);
    m_layout->setDefaultFont(Font());
    m_layout->setPageSize(contentSize);
    return m_layout->pageCount();
}

void TTextReportLink::PaintContent(QPainter &painter, int index, const QRectF &rect)
{
    if (!m_layout)
        return;
    painter.save();
    // The layout stacks its pages in one tall column, so the wanted page is shifted up into the
    // rectangle. With a height of 900, index 2 and a top of 100, the offset is 100 - 1800 = -1700,
    // and document position 1800 lands at 100. This relies on the height being the one given to
    // Paginate.
    painter.translate(rect.left(), rect.top() - index * rect.height());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, index * rect.height(), rect.width(), rect.height());
    // Text without a colour of its own takes the palette's, which may be light under a dark
    // desktop theme and would be hard to read on white paper.
    context.palette.setColor(QPalette::Text, Qt::black);
    m_layout->documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace korv

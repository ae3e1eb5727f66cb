#pragma once

#include "PrintStyle.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;
class QTextDocument;

namespace korv {

class DataGrid;
class TComponentPrinter;
class TOutputProgress;

// The texts that stand for the page number and the print date in page titles.
inline constexpr char16_t PageOfPagesMacro[] = u"[Page # of Pages #]";
inline constexpr char16_t DatePrintedMacro[] = u"[Date Printed]";

// "[Date Printed]" as it is printed: the system's short date.
QString FormatDatePrinted(const QDate &date);
// A page title text with its macros replaced; a CR LF or CR line break
// becomes a plain line break.
QString ExpandPageTitle(const QString &text, int page, int pageCount, const QDate &datePrinted);

// A report: the link between a component (a grid, a document) and the
// printed pages. The page comes from the style manager's current style when
// the link has one, else from the link's own page; the style also gives the
// page header, page footer and background. The report title, when set, heads
// the content of every page.
//
// Output runs in two steps on the device that receives it: PrepareOutput
// lays the content out on pages, then PaintPage paints each page whole, in
// the device's pixels with the origin at the paper's corner. Printers, PDF
// files and images all go through these two.
class TReportLink {
public:
    explicit TReportLink(const QString &name);
    virtual ~TReportLink();
    TReportLink(const TReportLink &) = delete;
    TReportLink &operator=(const TReportLink &) = delete;

    // Names the link's key below the printing settings.
    QString Name() const { return m_name; }

    QObject *Component() const { return m_component; }
    // Raises EPrintingError for a component the link cannot print.
    void SetComponent(QObject *component);

    TComponentPrinter *ComponentPrinter() const { return m_componentPrinter; }
    void SetComponentPrinter(TComponentPrinter *printer) { m_componentPrinter = printer; }
    TPrintStyleManager *StyleManager() const { return m_styleManager; }
    void SetStyleManager(TPrintStyleManager *manager) { m_styleManager = manager; }
    // The style manager's current style; null without one.
    TPrintStyle *CurrentPrintStyle() const;

    // The link's own page set-up.
    TPrinterPage &PrinterPage() { return m_page; }
    const TPrinterPage &PrinterPage() const { return m_page; }
    // The page the output uses: the current style's, else the link's own.
    const TPrinterPage &EffectivePage() const;

    QString ReportTitle() const { return m_reportTitle; }
    void SetReportTitle(const QString &title) { m_reportTitle = title; }
    // What the output is called as a document (the print job, the preview's
    // title, the name offered for a saved file) where no title is printed:
    // "Invoice 1042". Empty: the report title, else the link's name.
    QString DocumentCaption() const { return m_documentCaption; }
    void SetDocumentCaption(const QString &caption) { m_documentCaption = caption; }
    QFont ReportTitleFont() const { return m_reportTitleFont; }
    void SetReportTitleFont(const QFont &font) { m_reportTitleFont = font; }
    // The font of the content.
    QFont Font() const { return m_font; }
    void SetFont(const QFont &font) { m_font = font; }
    // When the report document was made.
    QDateTime CreationDate() const { return m_creationDate; }
    void SetCreationDate(const QDateTime &date) { m_creationDate = date; }

    // The page set-up in a registry key of HKEY_CURRENT_USER (a path from
    // the root). A missing key loads nothing; a value that is missing keeps
    // its setting; one of the wrong type, or values that make no usable
    // page, raise EPrintingError and change nothing.
    void SaveToRegistry(const QString &keyPath) const;
    void LoadFromRegistry(const QString &keyPath);

    // Lays the content out for the device; returns the number of pages (at
    // least 1), or 0 when the progress was cancelled. "[Date Printed]"
    // becomes today's date.
    int PrepareOutput(QPaintDevice *device, TOutputProgress *progress = nullptr);
    int PageCount() const { return m_pageCount; }
    QDate DatePrinted() const { return m_datePrinted; }
    // Paints one page (0-based) of the prepared output: background when the
    // style asks for it, page header, report title, content, page footer.
    void PaintPage(QPainter &painter, int index);
    // Prepares and paints one page into an image of the paper at the given
    // resolution, through the same code as every other output.
    QImage RenderPage(int index, int dotsPerInch);

    // The rectangles of the prepared output, in device pixels.
    QRectF PageRect() const;
    QRectF HeaderRect() const;
    QRectF FooterRect() const;
    QRectF ContentRect() const;

protected:
    virtual bool AcceptsComponent(QObject *component) const = 0;
    // Lays the component's content out on pages of the given size (device
    // pixels) and returns their number.
    virtual int Paginate(QPaintDevice *device, const QSizeF &contentSize) = 0;
    virtual void PaintContent(QPainter &painter, int index, const QRectF &rect) = 0;
    // For a long Paginate: the part of it done (0 to 1); false once the
    // output is cancelled, when Paginate gives up.
    bool PaginationGoesOn(double done);

    double DotsX() const { return m_dotsX; }
    double DotsY() const { return m_dotsY; }

private:
    QRectF ToDevice(double left, double top, double right, double bottom) const;
    void PaintTitle(QPainter &painter, const TPageTitle &title, const QRectF &rect, int index);

    QString m_name;
    QPointer<QObject> m_component;
    TComponentPrinter *m_componentPrinter = nullptr;
    TPrintStyleManager *m_styleManager = nullptr;
    TPrinterPage m_page;
    QString m_reportTitle;
    QString m_documentCaption;
    QFont m_reportTitleFont;
    QFont m_font;
    QDateTime m_creationDate;

    double m_titleHeight = 0;   // device pixels, 0 without a title
    double m_dotsX = 0;   // device pixels per thousandth of an inch
    double m_dotsY = 0;
    int m_pageCount = 0;
    QDate m_datePrinted;
    TOutputProgress *m_progress = nullptr;   // while PrepareOutput runs
    bool m_cancelled = false;
};

// Prints a data grid: its visible columns in their order with their
// captions, and its rows in the order shown, each with its preview line;
// cells as the grid shows them, and the rows of collapsed groups too.
// Columns keep their proportions
// and, while AutoWidth is on, share the page width; the column captions head
// every page.
class TGridReportLink : public TReportLink {
public:
    explicit TGridReportLink(const QString &name, DataGrid *grid = nullptr);

    DataGrid *Grid() const;
    bool AutoWidth() const { return m_autoWidth; }
    void SetAutoWidth(bool autoWidth) { m_autoWidth = autoWidth; }

    // Each top-level group begins a new page.
    bool TopGroupStartsPage() const { return m_topGroupStartsPage; }
    void SetTopGroupStartsPage(bool starts) { m_topGroupStartsPage = starts; }
    // A line after each group with the grid's summaries over its rows.
    bool GroupFooters() const { return m_groupFooters; }
    void SetGroupFooters(bool footers) { m_groupFooters = footers; }
    // A line after the last row with the grid's footer summaries (when the
    // grid has any).
    bool PrintFooter() const { return m_footer; }
    void SetPrintFooter(bool footer) { m_footer = footer; }

    // Of the last prepared output: the rows on each page.
    int RowsPerPage() const { return m_rowsPerPage; }
    // The printed lines of each page: the grid's rows, group footers and
    // footer as text (a row's cells joined by tabs, a group row its text).
    QStringList PageLines(int index) const;

protected:
    bool AcceptsComponent(QObject *component) const override;
    int Paginate(QPaintDevice *device, const QSizeF &contentSize) override;
    void PaintContent(QPainter &painter, int index, const QRectF &rect) override;

private:
    bool IsGroupRow(int row) const;
    void BuildLines(const DataGrid &grid);

    struct Column {
        int logical = 0;
        QString caption;
        double width = 0;   // device pixels
        std::vector<QString> cells;
        std::vector<int> alignments;
        int summaryAlignment = -1;   // that of the column's first data row
    };
    bool m_autoWidth = false;
    bool m_topGroupStartsPage = false;
    bool m_groupFooters = false;
    bool m_footer = false;
    std::vector<Column> m_columns;
    // Rows of a grouped grid: the text and level of each group row; a data
    // row has a null text.
    struct GroupRow {
        QString text;
        int level = 0;
    };
    std::vector<GroupRow> m_groupRows;
    // The proxy row of each printed row; -1 for a group row.
    std::vector<int> m_proxyRows;
    // What is printed, line by line: a row of the grid (data or group), a
    // group's footer or the footer, with the summaries of each column.
    enum class LineKind { Data, Group, GroupFooter, Footer };
    struct Line {
        LineKind kind = LineKind::Data;
        int row = -1;
        int level = 0;
        std::vector<QString> cells;
    };
    std::vector<Line> m_lines;
    std::vector<int> m_pageStarts;   // first line of each page, then the end
    int m_rowCount = 0;
    int m_rowsPerPage = 1;
    double m_lineHeight = 0;
    double m_rowHeight = 0;   // a line, two with a preview line under each row
    // The grid's preview line of each row, when it has one.
    std::vector<QString> m_previews;
};

// Prints a text document (plain or rich text) flowed over the pages.
class TTextReportLink : public TReportLink {
public:
    explicit TTextReportLink(const QString &name, QTextDocument *document = nullptr);
    ~TTextReportLink() override;

    QTextDocument *Document() const;

protected:
    bool AcceptsComponent(QObject *component) const override;
    int Paginate(QPaintDevice *device, const QSizeF &contentSize) override;
    void PaintContent(QPainter &painter, int index, const QRectF &rect) override;

private:
    std::unique_ptr<QTextDocument> m_layout;   // a copy laid out for the device
};

} // namespace korv

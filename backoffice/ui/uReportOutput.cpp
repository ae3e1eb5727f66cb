/*
 * Holds what report windows share for output: choosing an export file, previewing or printing a
 * link, naming and sizing the printed document, and the radio buttons for a report's date span.
 * Output goes through the application services when there are any and otherwise through a local
 * TComponentPrinter. The replaceable file chooser and the last export folder are function statics,
 * shared by all callers for the length of the run.
 */
#include "uReportOutput.h"

#include "uApplicationServices.h"
#include "widgets/PrintingSystem.h"
#include "widgets/ReportLink.h"

#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStandardPaths>

namespace korv {

namespace {
TReportExportFileChooser &Chooser()
{
    static TReportExportFileChooser chooser;
    return chooser;
}
} // namespace

// An empty chooser brings the file dialog back, since ChooseReportExportFile tests it before each
// use.
void SetReportExportFileChooser(TReportExportFileChooser chooser)
{
    Chooser() = std::move(chooser);
}

namespace {

// The filters of the export dialog with the extension each writes.
struct TExportType {
    const char *filter;
    const char *suffix;
};
// The first entry is the dialog's initial type and also the fallback of SuffixOfFilter.
constexpr TExportType ExportTypes[] = {
    {"Excel Spreadsheet (*.xls)", "xls"},
    {"Webpage (*.html)", "html"},
    {"XML Document (*.xml)", "xml"},
    {"Comma Delimited (*.csv)", "csv"},
};

// The filter must equal a table entry in full; any other text, an empty one included, gives "xls".
QString SuffixOfFilter(const QString &filter)
{
    for (const TExportType &type : ExportTypes)
        if (filter == QLatin1StringView(type.filter))
            return QLatin1StringView(type.suffix);
    return QLatin1StringView(ExportTypes[0].suffix);
}

// The folder of the last export in this run, else the user's documents.
QString &LastExportFolder()
{
    static QString folder;
    return folder;
}

QString ExportFolder()
{
    // Checked again each time, as the folder may have been removed or its drive unplugged since
    // the last export.
    if (!LastExportFolder().isEmpty() && QFileInfo(LastExportFolder()).isDir())
        return LastExportFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

QString ChooseReportExportFile(QWidget *parent)
{
    // A chooser that was set replaces the whole dialog: its answer is returned as it is, and the
    // last export folder is not updated.
    if (Chooser())
        return Chooser()(parent);
    QFileDialog dialog(parent, QStringLiteral("Export report to file"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(ExportFolder());
    QStringList filters;
    for (const TExportType &type : ExportTypes)
        filters << QLatin1StringView(type.filter);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(SuffixOfFilter(filters.constFirst()));
    // A name typed without an extension takes that of the chosen type.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString &filter) { dialog.setDefaultSuffix(SuffixOfFilter(filter)); });
    // An empty name tells the caller that the user cancelled; the remembered folder then stays as
    // it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    QString fileName = dialog.selectedFiles().constFirst();
    // Catches a name that still has no extension: "report" with the web page filter becomes
    // "report.html".
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += u'.' + SuffixOfFilter(dialog.selectedNameFilter());
    LastExportFolder() = QFileInfo(fileName).absolutePath();
    return fileName;
}

void PreviewReportLink(TReportLink &link, QWidget *parent, bool withHeaderFooter, bool withBackground,
                       TOutputProgressWindow *progress)
{
    // The header, footer and background choices reach only the application's preview; the local
    // printer is called without them.
    if (IApplicationServices *app = ApplicationServices()) {
        app->PreviewReport(&link, withHeaderFooter, withBackground, progress);
        return;
    }
    TComponentPrinter printer;
    printer.Preview(link, parent, progress);
}

void PreviewOrPrintPlainReportLink(TReportLink &link, bool preview, QWidget *parent)
{
    // Plain means that both flags, header with footer and background, are passed as false.
    if (IApplicationServices *application = ApplicationServices()) {
        if (preview)
            application->PreviewReport(&link, false, false);
        else
            application->PrintReport(&link, false, false);
        return;
    }
    TComponentPrinter printer;
    if (preview)
        printer.Preview(link, parent);
    else
        printer.Print(link, true, parent);
}

QString PrintDocumentCaption(const QString &kind, const QString &number)
{
    // A blank number leaves the kind alone, without a trailing space.
    QString caption = number.trimmed().isEmpty() ? kind : kind + u' ' + number.trimmed();
    // The caption becomes a file name when the output is saved.
    for (QChar &c : caption) {
        // Characters that Windows refuses in file names, and control characters, each become a
        // dash: kind "Work Order" with number " 12/5 " gives "Work Order 12-5".
        if (QStringView(u"\\/:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = u'-';
    }
    return caption;
}

// Left and top margins are not touched and keep the values the page came with.
void SetReportPage(TPrinterPage &page)
{
    page.PageWidth = 8500;
    page.PageHeight = 11000;
    page.MarginRight = 500;
    page.MarginBottom = 500;
    page.Header = 200;
    page.Footer = 200;
}

TReportSpanChoices::TReportSpanChoices(QWidget *parent, const std::array<const char *, 3> &buttonNames,
                                       const std::array<const char *, 3> &labelNames)
    : m_layout(new QGridLayout), m_from(new TTypedDateEdit(parent)), m_to(new TTypedDateEdit(parent)),
      m_fromLabel(new QLabel(QStringLiteral("From:"), parent)), m_toLabel(new QLabel(QStringLiteral("To:"), parent))
{
    m_layout->setColumnMinimumWidth(0, 20);
    // Choice i takes two grid rows: its button in row 2 * i across both columns, its label below
    // in column 1, indented by the 20 wide column 0. The third choice fills rows 4 and 5, so the
    // date edits go in row 6.
    for (int i = 0; i < 3; ++i) {
        m_buttons[size_t(i)] = new QRadioButton(parent);
        m_buttons[size_t(i)]->setObjectName(QLatin1StringView(buttonNames[size_t(i)]));
        m_labels[size_t(i)] = new QLabel(parent);
        m_labels[size_t(i)]->setObjectName(QLatin1StringView(labelNames[size_t(i)]));
        m_labels[size_t(i)]->setWordWrap(true);
        m_layout->addWidget(m_buttons[size_t(i)], 2 * i, 0, 1, 2);
        m_layout->addWidget(m_labels[size_t(i)], 2 * i + 1, 1);
    }
    // Only the custom choice has a fixed caption; the texts of the first two buttons and of the
    // labels are not set here.
    m_buttons[2]->setText(QStringLiteral("Custom date span"));
    m_fromLabel->setObjectName(QStringLiteral("FromLabel"));
    m_toLabel->setObjectName(QStringLiteral("ToLabel"));
    m_from->setObjectName(QStringLiteral("FromEdit"));
    m_to->setObjectName(QStringLiteral("ToEdit"));
    m_from->setCalendarPopup(true);
    m_to->setCalendarPopup(true);
    auto *span = new QHBoxLayout;
    span->addWidget(m_fromLabel);
    span->addWidget(m_from, 1);
    span->addSpacing(12);
    span->addWidget(m_toLabel);
    span->addWidget(m_to, 1);
    m_layout->addLayout(span, 6, 1);
}

bool TReportSpanChoices::TakeTypedDates()
{
    // Stops at the first date that is not taken: if From fails, To is not tried.
    return m_from->TakeTypedDate() && m_to->TakeTypedDate();
}

// A span means a preset choice: its dates are shown in the edits, which are then disabled. Without
// one the edits keep their dates and open for typing. The radio buttons themselves are not checked
// here.
void TReportSpanChoices::Choose(int index, const std::optional<std::pair<QDate, QDate>> &span)
{
    if (span) {
        m_from->setDate(span->first);
        m_to->setDate(span->second);
    }
    // Only the chosen option's label stays enabled; an index outside 0 to 2 would grey out all
    // three.
    for (int i = 0; i < 3; ++i)
        m_labels[size_t(i)]->setEnabled(i == index);
    for (QWidget *widget : std::initializer_list<QWidget *>{m_fromLabel, m_toLabel, m_from, m_to})
        widget->setEnabled(!span);
}

} // namespace korv

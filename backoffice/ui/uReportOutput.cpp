#include "uReportOutput.h"

#include "dmApplication.h"
#include "widgets/PrintingSystem.h"
#include "widgets/ReportLink.h"

#include <QFileDialog>

namespace korv {

namespace {
TReportExportFileChooser &Chooser()
{
    static TReportExportFileChooser chooser;
    return chooser;
}
} // namespace

void SetReportExportFileChooser(TReportExportFileChooser chooser)
{
    Chooser() = std::move(chooser);
}

QString ChooseReportExportFile(QWidget *parent)
{
    if (Chooser())
        return Chooser()(parent);
    QFileDialog dialog(parent, QStringLiteral("Export report to file"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    dialog.setNameFilters({QStringLiteral("Excel Spreadsheet (*.xls)"), QStringLiteral("Webpage (*.html)"),
                           QStringLiteral("XML Document (*.xml)"), QStringLiteral("Comma Delimited (*.csv)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void PreviewReportLink(TReportLink &link, QWidget *parent)
{
    if (TApplicationData *app = ApplicationData()) {
        app->PreviewReport(&link, true, true);
        return;
    }
    TComponentPrinter printer;
    printer.Preview(link, parent);
}

} // namespace korv

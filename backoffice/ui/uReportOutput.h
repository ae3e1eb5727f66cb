#pragma once

// What the reports share: the file an export writes (the save dialog) and
// the print preview of a report link.

#include <QString>

#include <functional>

class QWidget;

namespace korv {

class TReportLink;

// The save dialog "Export report to file" (".xls" by default; spreadsheet,
// web page, XML and CSV filters; asks before overwriting): the chosen file,
// empty when cancelled.
QString ChooseReportExportFile(QWidget *parent);
// Tests answer the dialog themselves; an empty function brings it back.
using TReportExportFileChooser = std::function<QString(QWidget *parent)>;
void SetReportExportFileChooser(TReportExportFileChooser chooser);

// The print preview of the program (page header, footer and background
// picture), or of a plain component printer while the program's data module
// is not there.
void PreviewReportLink(TReportLink &link, QWidget *parent);

} // namespace korv

#pragma once

#include <QByteArray>
#include <QString>

namespace korv {

class DataGrid;
class TOutputProgress;

// The file formats a grid exports to, chosen by the file's extension.
enum class TGridExportFormat { Excel, Html, Xml, Csv, Text };

// By extension, case ignored: ".xls", ".html", ".xml", ".csv"; anything else
// is tab-separated text.
TGridExportFormat GridExportFormatOf(const QString &fileName);
// The name the export writes: a text export takes the extension "txt".
QString GridExportFileName(const QString &fileName);

// The whole grid as the format's bytes: every row the grid holds (its filter
// applied) with all groups expanded, the visible columns in view order under
// their captions, the grouped columns among them (even when hidden). Strings are the cells as
// the grid shows them (so masked card numbers stay masked); numbers, money
// and dates keep their type where the format has types. Group rows appear
// as lines of their own in the spreadsheet, web page and text, and not in
// the data formats (CSV and XML). While the grid shows its footer, a last
// row holds its summaries ("Total" in XML); with groupTotals each group is
// followed by a row of its summaries and its grouped values ("GroupTotal" in
// XML), as a printed report's group footers.
QByteArray ExportGrid(const DataGrid &grid, TGridExportFormat format, bool groupTotals = false);

// Writes the export atomically to GridExportFileName(fileName) and answers
// that name; raises Exception when the file cannot be written (an old file
// stays as it was). A long export shows its progress (a window of its own
// without one given); cancelled, it writes nothing and answers "".
QString ExportGridToFile(const DataGrid &grid, const QString &fileName, bool groupTotals = false,
                         TOutputProgress *progress = nullptr);

} // namespace korv

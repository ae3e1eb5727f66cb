#pragma once

// What the reports share: the file an export writes (the save dialog) and
// the print preview of a report link.

#include "widgets/TypedDateEdit.h"

#include <QDate>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <utility>

class QGridLayout;
class QLabel;
class QRadioButton;
class QWidget;

namespace korv {

class TOutputProgressWindow;
class TReportLink;
struct TPrinterPage;

// The save dialog "Export report to file" (spreadsheet, web page, XML and
// CSV filters; asks before overwriting): the chosen file, empty when
// cancelled. A name without an extension takes that of the chosen type. The
// dialog opens in the folder of the last export, else in the documents.
QString ChooseReportExportFile(QWidget *parent);
// Tests answer the dialog themselves; an empty function brings it back.
using TReportExportFileChooser = std::function<QString(QWidget *parent)>;
void SetReportExportFileChooser(TReportExportFileChooser chooser);

// The print preview of the program (by default with its page header, footer
// and background picture), or of a plain component printer while the
// program's data module is not there; prepared under the progress window of
// the work before it, when given.
void PreviewReportLink(TReportLink &link, QWidget *parent, bool withHeaderFooter = true, bool withBackground = true,
                       TOutputProgressWindow *progress = nullptr);
// The preview, or printing without one, without page texts or background
// picture (a plain component printer's without the data module).
void PreviewOrPrintPlainReportLink(TReportLink &link, bool preview, QWidget *parent);

// The name of a printed form as a document: its kind and its number
// ("Invoice 1042"), with the characters a file name cannot hold replaced.
QString PrintDocumentCaption(const QString &kind, const QString &number);

// The reports' paper: letter, right and bottom margins of half an inch,
// header and footer of a fifth.
void SetReportPage(TPrinterPage &page);

// The date span of a report's settings: two spans and the custom one, each
// a radio button with its sentence under it, and the custom span's From and
// To dates at the bottom. Choosing one enables its sentence only; From and
// To open for the custom span alone.
class TReportSpanChoices {
public:
    // The buttons and labels are named as given; the last is the custom span.
    TReportSpanChoices(QWidget *parent, const std::array<const char *, 3> &buttonNames,
                       const std::array<const char *, 3> &labelNames);

    QGridLayout *Layout() const { return m_layout; }
    QRadioButton *Button(int index) const { return m_buttons[size_t(index)]; }
    QLabel *Label(int index) const { return m_labels[size_t(index)]; }
    TTypedDateEdit *FromEdit() const { return m_from; }
    TTypedDateEdit *ToEdit() const { return m_to; }
    QLabel *FromLabel() const { return m_fromLabel; }
    QLabel *ToLabel() const { return m_toLabel; }

    // The span's dates go into the edits; none keeps them (the custom span).
    void Choose(int index, const std::optional<std::pair<QDate, QDate>> &span);
    // Takes dates typed into From and To; false, after saying why, when one
    // names no date.
    bool TakeTypedDates();

private:
    QGridLayout *m_layout;
    std::array<QRadioButton *, 3> m_buttons{};
    std::array<QLabel *, 3> m_labels{};
    TTypedDateEdit *m_from;
    TTypedDateEdit *m_to;
    QLabel *m_fromLabel;
    QLabel *m_toLabel;
};

} // namespace korv

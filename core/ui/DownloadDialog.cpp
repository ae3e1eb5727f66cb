/*
 * Shows download progress in a task dialog and remembers whether the user ended it. The dialog is
 * set up once in the constructor and can be shown again. Its Closed signal marks the download as
 * cancelled, except while Close() itself is taking the dialog down.
 */
#include "DownloadDialog.h"

#include "widgets/TaskDialog.h"

#include <QApplication>

namespace korv {

TDownloadDialog::TDownloadDialog() : m_dialog(std::make_unique<TaskDialog>())
{
    TaskDialog &dialog = *m_dialog;
    dialog.setObjectName(QStringLiteral("DownloadDialog"));
    dialog.SetTitle(QStringLiteral("Downloading"));
    dialog.SetInstruction(QStringLiteral("Downloading document"));
    dialog.SetContent(QStringLiteral("Your selected document is being downloaded."), Qt::PlainText);
    dialog.SetMainIcon(TaskDialogIcon::Information);
    dialog.SetProgressBar(true);
    dialog.SetProgressRange(0, 100);
    dialog.SetTopMost(true);
    dialog.SetExpandCaptions(QStringLiteral("More information"), QStringLiteral("Less information"));
    dialog.SetExpanded(true);
    dialog.SetCommonButtons(TaskDialogButton::Cancel);
    dialog.SetCancelResult(mrCancel);
    dialog.SetWidth(385);
    // Cancel, Escape and the close box all end the download.
    QObject::connect(&dialog, &TaskDialog::Closed, [this] {
        if (!m_closing)
            m_cancelled = true;
    });
}

TDownloadDialog::~TDownloadDialog() = default;

void TDownloadDialog::Show()
{
    // Clears the mark of an earlier download, since the same object may be shown again.
    m_cancelled = false;
    QWidget *parent = QApplication::activeWindow();
    m_dialog->Show(parent);
}

void TDownloadDialog::SetDetail(const QString &text)
{
    m_dialog->SetExpandedText(text);
}

// A negative percent means the progress is unknown: -1 gives the range 0 to 0 and sets no
// position, while 40 gives 0 to 100 and position 40.
void TDownloadDialog::SetProgress(int percent)
{
    // An empty range makes the bar run without a position.
    m_dialog->SetProgressRange(0, percent < 0 ? 0 : 100);
    if (percent >= 0)
        m_dialog->SetProgress(percent);
}

void TDownloadDialog::Close()
{
    // Keeps the Closed handler from taking the program's own closing for a cancel.
    m_closing = true;
    if (m_dialog->IsShowing())
        m_dialog->Close();
    m_closing = false;
}

} // namespace korv

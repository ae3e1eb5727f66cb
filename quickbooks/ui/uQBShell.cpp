/*
 * Opens links and picks files for the QuickBooks dialogs, with a replaceable function behind each
 * of the two. When a replacement is set it is used instead of the desktop or the Qt file dialog.
 * Choosing a company file builds on the general file picker and first makes sure that QuickBooks
 * is installed and, where needed, started.
 */
#include "qelMiscFuncs.h"
#include "uQBShell.h"

#include "uQBSchedulingServices.h"
#include "uUnopenedLink.h"
#include "widgets/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QUrl>

#include <utility>

namespace korv {
namespace {

// Created on first use and kept for the life of the process. While it tests false, QBOpenUrl uses
// the desktop.
TQBUrlOpener &UrlOpener()
{
    static TQBUrlOpener opener;
    return opener;
}

TQBFileBrowser &FileBrowser()
{
    static TQBFileBrowser browser;
    return browser;
}

} // namespace

bool QBOpenUrl(const QString &url, QWidget *parent)
{
    // A replacement that returns false is final: the desktop is not tried as well, and the user
    // gets the message.
    if (UrlOpener() ? UrlOpener()(url) : OpenWithDesktop(QUrl(url)))
        return true;
    ShowMessageBox(MessageKind::Information, UnopenedLinkMessage(QUrl(url)), parent);
    return false;
}

// Returns the previous opener, so a caller can put it back afterwards.
TQBUrlOpener SetQBUrlOpener(TQBUrlOpener opener)
{
    return std::exchange(UrlOpener(), std::move(opener));
}

QString QBBrowseForFile(QWidget *parent, const QString &defaultSuffix, const QString &filter, const QString &start)
{
    // A replacement gets just the filter and the start path, and its result is returned unchanged.
    if (FileBrowser())
        return FileBrowser()(filter, start);
    QFileDialog dialog(parent, QStringLiteral("Open"), start, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

TQBFileBrowser SetQBFileBrowser(TQBFileBrowser browser)
{
    return std::exchange(FileBrowser(), std::move(browser));
}

QString QBCompanyFileStartFolder()
{
    IQBSchedulingData *data = QBSchedulingData();
    const QString folder = data ? data->GetCompanyFileFolder() : QString();
    // The empty test is needed because QDir takes an empty path as the working directory, which
    // would pass as existing.
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

QString QBBrowseCompanyFile(QWidget *parent, const QString &current, const QString &startFolder,
                            const QString &notInstalled)
{
    IQBSchedulingData &data = RequireQBSchedulingData();
    if (!data.IsQuickBooksInstalled()) {
        ShowMessageBox(MessageKind::Warning, notInstalled, parent);
        return QString();
    }
    // A file that has since been moved counts as missing, so the question below may appear and
    // browsing begins in startFolder.
    const bool exists = !current.isEmpty() && QFileInfo(current).isFile();
    if (!exists && !data.IsQuickBooksRunning()) {
        const int answer = AskMessageBox(
            MessageKind::Confirmation,
            QStringLiteral("QuickBooks must be running the first time the company file is setup. Would you like to "
                           "launch QuickBooks now? Note: you must have the company file you would like to share open "
                           "in QuickBooks before selecting the company file here."),
            TaskDialogButtons(TaskDialogButton::Yes) | TaskDialogButton::No, mrYes, parent);
        // Declining ends the selection with an empty result, the same as cancelling the file
        // dialog.
        if (answer != mrYes)
            return QString();
        data.StartQuickBooks();
    }
    const QString file = QBBrowseForFile(parent, QStringLiteral("qbw"),
                                         QStringLiteral("QuickBooks Company Files (*.qbw)"),
                                         exists ? current : startFolder);
    // On Windows this turns "C:/Books/a.qbw" into "C:\Books\a.qbw".
    return file.isEmpty() ? QString() : QDir::toNativeSeparators(file);
}

} // namespace korv

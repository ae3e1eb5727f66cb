#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace korv {

// The shell and file dialogs of the QuickBooks windows, each with a seam
// that tests answer instead of a desktop.

// Asks the desktop to open a web page; when it cannot (no web browser),
// tells the user and shows the address to copy. False then.
bool QBOpenUrl(const QString &url, QWidget *parent);
// Answers whether the page opened.
using TQBUrlOpener = std::function<bool(const QString &url)>;
TQBUrlOpener SetQBUrlOpener(TQBUrlOpener opener);

// The "Open" dialog for an existing file; start is a file or a folder.
// Empty when cancelled.
QString QBBrowseForFile(QWidget *parent, const QString &defaultSuffix, const QString &filter, const QString &start);
using TQBFileBrowser = std::function<QString(const QString &filter, const QString &start)>;
TQBFileBrowser SetQBFileBrowser(TQBFileBrowser browser);

// Where a company-file browse starts: the scheduling data's folder when it
// exists, else nowhere in particular.
QString QBCompanyFileStartFolder();
// The company-file browse of the wizard and the options: QuickBooks must
// be installed (else notInstalled is shown) and, for a first file, running
// (the user may start it). The chosen file, or empty.
QString QBBrowseCompanyFile(QWidget *parent, const QString &current, const QString &startFolder,
                            const QString &notInstalled);

} // namespace korv

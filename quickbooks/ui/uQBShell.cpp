#include "uQBShell.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include <utility>

namespace korv {
namespace {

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

void QBOpenUrl(const QString &url)
{
    if (UrlOpener())
        UrlOpener()(url);
    else
        QDesktopServices::openUrl(QUrl(url));
}

TQBUrlOpener SetQBUrlOpener(TQBUrlOpener opener)
{
    return std::exchange(UrlOpener(), std::move(opener));
}

QString QBBrowseForFile(QWidget *parent, const QString &defaultSuffix, const QString &filter, const QString &start)
{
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

} // namespace korv

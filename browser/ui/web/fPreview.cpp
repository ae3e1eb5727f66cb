#include "qelMiscFuncs.h"
#include "fPreview.h"

#include "RunnableFile.h"
#include "fMain.h"
#include "uUnopenedLink.h"
#include "uWebBrowserEx.h"
#include "widgets/DesktopOpen.h"
#include <QDir>

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageRenderer>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

namespace korv {
namespace {

bool IsWebAddress(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QString LocalPath(const QString &address)
{
    const QUrl url(address);
    return url.isLocalFile() ? url.toLocalFile() : address;
}

// The PDF view renders on a thread of its own, which its renderer stops but
// never deletes; back on one thread, the renderer deletes it itself.
void DeletePdfView(QPdfView *view)
{
    if (!view)
        return;
    if (auto *renderer = view->findChild<QPdfPageRenderer *>())
        renderer->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
    delete view;
}

// A file named as a picture of a format that can be read here, whose
// content is no picture of any format (the name is taken from the server).
bool IsUnreadablePicture(const QString &path, const QMimeType &type)
{
    if (!type.name().startsWith(QLatin1String("image/")))
        return false;
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (!QImageReader::supportedImageFormats().contains(format))
        return false;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return !reader.canRead();
}

} // namespace

TPreviewKind PreviewKindOf(const QString &address)
{
    if (IsWebAddress(address))
        return TPreviewKind::Browser;
    const QFileInfo file(LocalPath(address));
    if (!file.isFile())
        return TPreviewKind::Missing;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    if (type.inherits(QStringLiteral("application/pdf")))
        return TPreviewKind::Pdf;
    static const char *shown[] = {"text/html", "application/xhtml+xml", "text/plain", "image/png", "image/jpeg",
                                  "image/gif", "image/bmp", "image/webp", "image/svg+xml"};
    for (const char *name : shown) {
        if (type.inherits(QString::fromLatin1(name)))
            return IsUnreadablePicture(file.filePath(), type) ? TPreviewKind::BadPicture : TPreviewKind::Browser;
    }
    return TPreviewKind::Desktop;
}

std::function<void(const QUrl &url)> &TPreviewPage::OpenWithDesktop()
{
    static std::function<void(const QUrl &url)> seam;
    return seam;
}

TPreviewPage::TPreviewPage(QWidget *owner) : TBasePage(owner)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_holderPanel = new QWidget(this);
    m_holderPanel->setObjectName(QStringLiteral("HolderPanel"));
    auto *holderLayout = new QVBoxLayout(m_holderPanel);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_notice = new QLabel(m_holderPanel);
    m_notice->setObjectName(QStringLiteral("NoticeLabel"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->hide();
    holderLayout->addWidget(m_notice);
    layout->addWidget(m_holderPanel);
}

TPreviewPage::~TPreviewPage()
{
    ClearView();
}

void TPreviewPage::ClearView()
{
    delete m_webBrowser;
    m_webBrowser = nullptr;
    DeletePdfView(m_pdfView);
    m_pdfView = nullptr;
    delete m_pdfDocument;
    m_pdfDocument = nullptr;
    m_notice->hide();
}

void TPreviewPage::ShowUrl(const QString &address)
{
    ClearView();
    m_address = address;
    const QString path = LocalPath(address);
    switch (PreviewKindOf(address)) {
    case TPreviewKind::Browser:
        m_webBrowser = new TWebBrowserEx(m_holderPanel);
        m_webBrowser->setObjectName(QStringLiteral("WebBrowser"));
        m_webBrowser->SetShow3DBorder(false);
        m_webBrowser->SetShowContextMenu(false);
        m_holderPanel->layout()->addWidget(m_webBrowser);
        m_webBrowser->Navigate(IsWebAddress(address) ? QUrl(address) : QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
        if (isVisible())
            m_webBrowser->View();
        break;
    case TPreviewKind::Pdf:
        ShowPdf(path);
        break;
    case TPreviewKind::Desktop:
        m_notice->setText(OpenWithDesktopProgram(path).Notice);
        m_notice->show();
        break;
    case TPreviewKind::Missing:
        m_notice->setText(QStringLiteral("The file \"%1\" was not found.").arg(QDir::toNativeSeparators(path)));
        m_notice->show();
        break;
    case TPreviewKind::BadPicture:
        m_notice->setText(QStringLiteral("The picture \"%1\" cannot be shown: its content is not a picture this "
                                         "program can read.")
                              .arg(QFileInfo(path).fileName()));
        m_notice->show();
        break;
    }
}

void TPreviewPage::ShowPdf(const QString &fileName)
{
    m_pdfDocument = new QPdfDocument(this);
    m_pdfView = new QPdfView(m_holderPanel);
    m_pdfView->setObjectName(QStringLiteral("PdfView"));
    m_pdfView->setPageMode(QPdfView::PageMode::MultiPage);
    m_pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_pdfView->setDocument(m_pdfDocument);
    m_holderPanel->layout()->addWidget(m_pdfView);
    if (m_pdfDocument->load(fileName) != QPdfDocument::Error::None) {
        DeletePdfView(m_pdfView);
        m_pdfView = nullptr;
        delete m_pdfDocument;
        m_pdfDocument = nullptr;
        m_notice->setText(QStringLiteral("The file \"%1\" could not be read as a PDF document.")
                              .arg(QDir::toNativeSeparators(fileName)));
        m_notice->show();
    }
}

void TPreviewPage::Print()
{
    TBasePage::Print();
    if (m_webBrowser) {
        m_webBrowser->Print();
        return;
    }
    if (!m_pdfDocument)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const QRect area = painter.viewport();
    for (int page = 0; page < m_pdfDocument->pageCount(); ++page) {
        if (page > 0)
            printer.newPage();
        const QSize size = m_pdfDocument->pagePointSize(page).scaled(area.size(), Qt::KeepAspectRatio).toSize();
        painter.drawImage(QRect(area.topLeft(), size), m_pdfDocument->render(page, size));
    }
    painter.end();
}

bool TPreviewPage::CanPrint()
{
    return m_webBrowser || m_pdfDocument;
}

void TPreviewPage::RefreshPage()
{
    TBasePage::RefreshPage();
    if (m_webBrowser)
        m_webBrowser->Refresh();
    else if (m_pdfDocument)
        ShowUrl(m_address);
}

bool TPreviewPage::CanRefresh()
{
    return m_webBrowser || m_pdfDocument;
}

void TPreviewPage::SelectAllText()
{
    TBasePage::SelectAllText();
    if (m_webBrowser)
        m_webBrowser->SelectAll();
}

bool TPreviewPage::CanSelectAll()
{
    return m_webBrowser != nullptr;
}

TDesktopHandover OpenWithDesktopProgram(const QString &path)
{
    const QFileInfo file(path);
    // Whether a program took it (the seam takes everything).
    const auto open = [](const QString &local) {
        const QUrl url = QUrl::fromLocalFile(local);
        if (const auto &seam = TPreviewPage::OpenWithDesktop()) {
            seam(url);
            return true;
        }
        return OpenWithDesktop(url);
    };
    // Documents come from the content server: one that could run as a program
    // is left to the user to look at in its folder.
    if (const QString reason = RunnableFileReason(file.absoluteFilePath()); !reason.isEmpty()) {
        const QString kept = QStringLiteral("\"%1\" was not opened because %2, and opening it could run it. "
                                            "It is kept in the folder \"%3\"")
                                 .arg(file.fileName(), reason, QDir::toNativeSeparators(file.absolutePath()));
        if (!open(file.absolutePath()))
            return {false, kept + QStringLiteral(".\n") + UnopenedLinkMessage(QUrl::fromLocalFile(file.absolutePath()))};
        return {false, kept + QStringLiteral(", which was opened.")};
    }
    if (!open(file.absoluteFilePath()))
        return {false, UnopenedLinkMessage(QUrl::fromLocalFile(file.absoluteFilePath()))};
    return {true, QStringLiteral("\"%1\" was opened with the program your desktop uses for this kind of file.")
                      .arg(file.fileName())};
}

void PreviewDocument(const QString &address)
{
    if (TMainForm *form = MainForm()) {
        if (auto *page = qobject_cast<TPreviewPage *>(form->OpenPage(&TPreviewPage::staticMetaObject)))
            page->ShowUrl(address);
    }
}

} // namespace korv

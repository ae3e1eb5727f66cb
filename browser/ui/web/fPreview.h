#pragma once

#include "fBase.h"

#include <QUrl>

#include <functional>

class QLabel;
class QPdfDocument;
class QPdfView;

namespace korv {

class TWebBrowserEx;

// How the preview page shows an address.
enum class TPreviewKind {
    Browser,  // web addresses, and local HTML, text and pictures
    Pdf,      // local PDF files, in the PDF view
    Desktop,  // any other local file: the desktop's program opens it
    Missing,  // a local file that does not exist
    BadPicture, // a local file named as a picture whose content is none
};
TPreviewKind PreviewKindOf(const QString &address);

// The "Document Preview" page: one document, picture or link at a time,
// each ShowUrl replacing what was shown.
class TPreviewPage : public TBasePage {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TPreviewPage(QWidget *owner);
    ~TPreviewPage() override;

    // A file path or an http or https address.
    void ShowUrl(const QString &address);

    TWebBrowserEx *WebBrowser() const { return m_webBrowser; }
    QPdfView *PdfView() const { return m_pdfView; }
    // The line that says what happened to a file the page does not show.
    QLabel *NoticeLabel() const { return m_notice; }

    void Print() override;
    bool CanPrint() override;
    void RefreshPage() override;
    bool CanRefresh() override;
    void SelectAllText() override;
    bool CanSelectAll() override;

    // Instead of handing a file to the desktop, for tests.
    static std::function<void(const QUrl &url)> &OpenWithDesktop();

private:
    void ClearView();
    void ShowPdf(const QString &fileName);

    QWidget *m_holderPanel = nullptr;
    TWebBrowserEx *m_webBrowser = nullptr;
    QPdfView *m_pdfView = nullptr;
    QPdfDocument *m_pdfDocument = nullptr;
    QLabel *m_notice = nullptr;
    QString m_address;
};

// Hands a local file to the desktop's program for its type (through
// TPreviewPage::OpenWithDesktop when set). A file that could run as a
// program (RunnableFileReason) is not handed over: it stays where it is and
// its folder is opened instead. Notice is the line that tells the user which
// happened, with the address to copy when no program took it.
struct TDesktopHandover {
    bool HandedOver = false;
    QString Notice;
};
TDesktopHandover OpenWithDesktopProgram(const QString &path);

// The preview page, opened or brought forward, shows the address.
void PreviewDocument(const QString &address);

} // namespace korv

#pragma once

#include <QFrame>
#include <QString>
#include <QUrl>

#include <functional>

namespace korv {

// An embedded web view. The program shows web content through this
// interface only, so that pages and their tests do not need the web engine:
// the engine's view registers its factory when it is linked in (korv, and
// the tests that load real pages); tests of the pages register a fake.
//
// Every view shows only http, https and local file addresses (plus the
// blank page and HTML handed to SetHtml), runs no scripts or plugins and
// opens no new windows. Each navigation that the content asks for passes
// BeforeNavigate first, which may cancel it.
class IWebView : public QFrame {
public:
    using QFrame::QFrame;

    virtual void Navigate(const QUrl &url) = 0;
    // Shows an HTML text held in memory; links resolve against `baseUrl`.
    virtual void SetHtml(const QString &html, const QUrl &baseUrl = QUrl()) = 0;
    // A style sheet every document of the view gets; empty removes it. A
    // list item left with nothing shown goes with its bullet.
    virtual void SetUserCss(const QString &css) = 0;
    virtual void SetContextMenuEnabled(bool enabled) = 0;
    virtual void SetScrollBarsVisible(bool visible) = 0;
    void SetBorderVisible(bool visible) { setFrameShape(visible ? QFrame::StyledPanel : QFrame::NoFrame); }
    // Prints the document after the print dialog.
    virtual void Print() = 0;
    virtual void SelectAll() = 0;
    virtual void Refresh() = 0;
    virtual bool IsLoading() const = 0;
    virtual QUrl Url() const = 0;

    // Called for every navigation the content asks for (a link, a
    // redirect, a form); true cancels it. Navigations through Navigate,
    // SetHtml and Refresh are the program's own and do not pass here.
    std::function<bool(const QUrl &url)> BeforeNavigate;
    // When a load ends, with whether it succeeded.
    std::function<void(bool ok)> LoadFinished;
};

using WebViewFactory = std::function<IWebView *(QWidget *parent)>;

// The factory views come from; returns the previous one. None is set until
// the web engine's view (or a test's fake) registers one.
WebViewFactory SetWebViewFactory(WebViewFactory factory);
bool HasWebViewFactory();
// A new view, or null when no factory is registered.
IWebView *CreateWebView(QWidget *parent);

// Whether a view may load the address: http and https, local files, and
// the blank page.
bool IsLoadableWebAddress(const QUrl &url);

} // namespace korv

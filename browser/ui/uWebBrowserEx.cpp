/*
 * Wraps a web view that is created late: on the first show, or when printing, selecting or
 * refreshing needs it. Until then the members hold the settings, the style sheet and the last page
 * asked for. View() creates the view and hands these over in one go. Once it exists, the setters
 * and loaders pass their values straight on.
 */
#include "uWebBrowserEx.h"

#include "widgets/WebView.h"

#include <QVBoxLayout>

namespace korv {

TWebBrowserEx::TWebBrowserEx(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TWebBrowserEx::~TWebBrowserEx() = default;

void TWebBrowserEx::SetShow3DBorder(bool show)
{
    if (show == m_show3DBorder)
        return;
    m_show3DBorder = show;
    ApplyHostSettings();
}

void TWebBrowserEx::SetShowContextMenu(bool show)
{
    if (show == m_showContextMenu)
        return;
    m_showContextMenu = show;
    ApplyHostSettings();
}

void TWebBrowserEx::SetShowScrollBars(bool show)
{
    if (show == m_showScrollBars)
        return;
    m_showScrollBars = show;
    ApplyHostSettings();
}

void TWebBrowserEx::SetCSS(const QString &css)
{
    if (css == m_css)
        return;
    m_css = css;
    if (m_view)
        m_view->SetUserCss(m_css);
}

void TWebBrowserEx::ApplyHostSettings()
{
    if (!m_view)
        return;
    m_view->SetBorderVisible(m_show3DBorder);
    m_view->SetContextMenuEnabled(m_showContextMenu);
    m_view->SetScrollBarsVisible(m_showScrollBars);
}

void TWebBrowserEx::Navigate(const QUrl &url)
{
    m_address = url;
    // The last request wins: an HTML text still waiting for the view is given up here, as
    // LoadFromString gives up a waiting address.
    m_pendingHtml = false;
    if (m_view)
        m_view->Navigate(url);
    else
        m_pendingNavigation = true;
}

void TWebBrowserEx::LoadFromString(const QString &html)
{
    m_address = QUrl();
    m_html = html;
    m_pendingNavigation = false;
    if (m_view)
        m_view->SetHtml(html);
    else
        m_pendingHtml = true;
}

void TWebBrowserEx::Print()
{
    if (IWebView *view = View())
        view->Print();
}

void TWebBrowserEx::SelectAll()
{
    if (IWebView *view = View())
        view->SelectAll();
}

void TWebBrowserEx::Refresh()
{
    if (IWebView *view = View())
        view->Refresh();
}

IWebView *TWebBrowserEx::View()
{
    if (m_view)
        return m_view;
    m_view = CreateWebView(this);
    if (!m_view)
        return nullptr;
    m_view->setObjectName(QStringLiteral("WebView"));
    layout()->addWidget(m_view);
    // The handler is looked up at the time of the call, so it may be set or replaced after the
    // view exists; with none set the answer is false.
    m_view->BeforeNavigate = [this](const QUrl &url) { return BeforeNavigate && BeforeNavigate(url); };
    ApplyHostSettings();
    if (!m_css.isEmpty())
        m_view->SetUserCss(m_css);
    if (m_pendingNavigation)
        m_view->Navigate(m_address);
    else if (m_pendingHtml)
        m_view->SetHtml(m_html);
    // What was waiting has been handed over; later loads go directly to the view.
    m_pendingNavigation = m_pendingHtml = false;
    return m_view;
}

void TWebBrowserEx::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    View();
}

} // namespace korv

/*
 * Delays creating the web view and remembers what is asked of it until then. Settings, style text
 * and the last requested page are kept in members, and View() replays them on the view it creates.
 * The placeholder's first paint schedules that creation, while Print, SelectAll and Refresh bring
 * it about at once. The stacked layout then switches from the placeholder to the view when a load
 * ends, or straight away if no page was waiting.
 */
#include "uWebBrowserEx.h"

#include "widgets/WebView.h"

#include <QEvent>
#include <QStackedLayout>
#include <QTimer>

namespace korv {

TWebBrowserEx::TWebBrowserEx(QWidget *parent) : QWidget(parent)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_placeholder = new QWidget(this);
    m_placeholder->setObjectName(QStringLiteral("WebPlaceholder"));
    m_placeholder->setBackgroundRole(QPalette::Base);
    m_placeholder->setAutoFillBackground(true);
    m_placeholder->installEventFilter(this);
    m_stack->addWidget(m_placeholder);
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
    // The latest request wins: a waiting HTML text is dropped here, as LoadFromString drops a
    // waiting address.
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
    // Without a view the pending flags stay set, so a later call tries again and still has the
    // page to load.
    if (!m_view)
        return nullptr;
    m_view->setObjectName(QStringLiteral("WebView"));
    m_stack->addWidget(m_view);
    // The handler is looked up at each navigation, so an owner may set it after the view exists;
    // with none set, nothing is cancelled.
    m_view->BeforeNavigate = [this](const QUrl &url) { return BeforeNavigate && BeforeNavigate(url); };
    // The success flag is ignored: a failed load must also uncover the view, or the placeholder
    // would stay.
    m_view->LoadFinished = [this](bool) { ShowView(); };
    ApplyHostSettings();
    if (!m_css.isEmpty())
        m_view->SetUserCss(m_css);
    const bool loads = m_pendingNavigation || m_pendingHtml;
    if (m_pendingNavigation)
        m_view->Navigate(m_address);
    else if (m_pendingHtml)
        m_view->SetHtml(m_html);
    m_pendingNavigation = m_pendingHtml = false;
    // Nothing to wait for: the view's own (blank) page replaces the
    // placeholder at once.
    if (!loads)
        ShowView();
    return m_view;
}

bool TWebBrowserEx::ShowsPlaceholder() const
{
    return m_stack->currentWidget() == m_placeholder;
}

void TWebBrowserEx::ShowView()
{
    if (m_view)
        m_stack->setCurrentWidget(m_view);
}

bool TWebBrowserEx::eventFilter(QObject *watched, QEvent *event)
{
    // The view comes once the placeholder has painted: the window is on
    // the screen by then, and the engine starts behind it.
    if (watched == m_placeholder && event->type() == QEvent::Paint && !m_view && !m_viewScheduled) {
        // Set before the timer fires, so that further paints in the meantime do not queue a second
        // creation.
        m_viewScheduled = true;
        QTimer::singleShot(0, this, [this] { View(); });
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korv

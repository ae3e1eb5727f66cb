#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace korv {

class IWebView;

// The embedded browser of the home and preview pages. It holds an
// IWebView, which it creates only after its window has first painted, so
// that starting the web engine never holds up a window's first showing;
// until its first load ends, a quiet placeholder fills its area. What is
// asked of it before then is applied at that moment. Its settings reach
// the view directly: nothing waits for a blank page.
class TWebBrowserEx : public QWidget {
    Q_OBJECT

public:
    explicit TWebBrowserEx(QWidget *parent = nullptr);
    ~TWebBrowserEx() override;

    bool Show3DBorder() const { return m_show3DBorder; }
    void SetShow3DBorder(bool show);
    bool ShowContextMenu() const { return m_showContextMenu; }
    void SetShowContextMenu(bool show);
    bool ShowScrollBars() const { return m_showScrollBars; }
    void SetShowScrollBars(bool show);
    const QString &CSS() const { return m_css; }
    // A changed text (exact comparison) goes to the view; the same text
    // does nothing.
    void SetCSS(const QString &css);

    void Navigate(const QUrl &url);
    void LoadFromString(const QString &html);
    // The address last asked for.
    QUrl Address() const { return m_address; }

    void Print();
    void SelectAll();
    void Refresh();

    // The view, created now when it was not yet; null when no web view is
    // available (no engine linked and no test view).
    IWebView *View();
    // The view if it exists, without creating it.
    IWebView *ExistingView() const { return m_view; }
    // Whether the placeholder still stands in for the view.
    bool ShowsPlaceholder() const;

    // Each navigation the content asks for; true cancels it.
    std::function<bool(const QUrl &url)> BeforeNavigate;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ApplyHostSettings();
    void ShowView();

    QStackedLayout *m_stack = nullptr;
    QWidget *m_placeholder = nullptr;
    IWebView *m_view = nullptr;
    bool m_viewScheduled = false;
    bool m_show3DBorder = true;
    bool m_showContextMenu = true;
    bool m_showScrollBars = true;
    QString m_css;
    QUrl m_address;
    QString m_html;
    bool m_pendingHtml = false;
    bool m_pendingNavigation = false;
};

} // namespace korv

// The web view on QtWebEngine. korv loads it as a module on the first web
// view (WebEngineModule.h); the tests of real web pages link it and register
// it as they start (WebEngineRegistration.cpp).

#include "WebEngineView.h"
#include "WebView.h"

#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace korv {
namespace {

const QString CssScriptName = QStringLiteral("korv-user-css");

bool IsProgramNavigation(QWebEnginePage::NavigationType type)
{
    return type == QWebEnginePage::NavigationTypeTyped || type == QWebEnginePage::NavigationTypeReload;
}

// Sub-resources (pictures, style sheets) come only from the schemes a page
// may show, and from data addresses inside them.
class TSchemeInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (!IsLoadableWebAddress(url) && url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0)
            info.block(true);
    }
};

class TWebEnginePage : public QWebEnginePage {
public:
    TWebEnginePage(IWebView *owner, QObject *parent) : QWebEnginePage(parent), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // HTML from memory arrives as a data address, loaded by the program.
        const bool data = url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0;
        if (IsProgramNavigation(type) && isMainFrame)
            return IsLoadableWebAddress(url) || data;
        if (!IsLoadableWebAddress(url))
            return false;
        if (m_owner->BeforeNavigate && m_owner->BeforeNavigate(url))
            return false;
        return true;
    }

    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

private:
    IWebView *m_owner;
};

class TWebEngineView : public IWebView {
public:
    explicit TWebEngineView(QWidget *parent) : IWebView(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new QWebEngineView(this);
        m_view->setObjectName(QStringLiteral("WebEngineView"));
        m_page = new TWebEnginePage(this, m_view);
        m_page->setUrlRequestInterceptor(new TSchemeInterceptor(m_page));
        QWebEngineSettings *settings = m_page->settings();
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        m_view->setPage(m_page);
        layout->addWidget(m_view);
        connect(m_page, &QWebEnginePage::loadStarted, this, [this] { m_loading = true; });
        connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            m_loading = false;
            if (LoadFinished)
                LoadFinished(ok);
        });
        SetBorderVisible(true);
    }

    void Navigate(const QUrl &url) override
    {
        if (IsLoadableWebAddress(url))
            m_page->load(url);
    }

    void SetHtml(const QString &html, const QUrl &baseUrl) override { m_page->setHtml(html, baseUrl); }

    void SetUserCss(const QString &css) override
    {
        // The style goes in with a script of the program's own world, which
        // runs while the pages' scripts stay off; the open document gets it
        // at once, without a reload.
        QWebEngineScriptCollection &scripts = m_page->scripts();
        for (const QWebEngineScript &old : scripts.find(CssScriptName))
            scripts.remove(old);
        const QString code = StyleScript(css);
        if (!css.isEmpty()) {
            QWebEngineScript script;
            script.setName(CssScriptName);
            script.setInjectionPoint(QWebEngineScript::DocumentReady);
            script.setWorldId(QWebEngineScript::ApplicationWorld);
            script.setRunsOnSubFrames(false);
            script.setSourceCode(code);
            scripts.insert(script);
        }
        m_page->runJavaScript(code, QWebEngineScript::ApplicationWorld);
    }

    void SetContextMenuEnabled(bool enabled) override
    {
        m_view->setContextMenuPolicy(enabled ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    }

    void SetScrollBarsVisible(bool visible) override
    {
        m_page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, visible);
    }

    void Print() override
    {
        if (m_printer)
            return;  // one print at a time
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dialog(printer.get(), this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        m_printer = std::move(printer);
        QPointer<TWebEngineView> self(this);
        connect(m_view, &QWebEngineView::printFinished, this, [self](bool) {
            if (self)
                self->m_printer.reset();
        }, Qt::SingleShotConnection);
        m_view->print(m_printer.get());
    }

    void SelectAll() override { m_page->triggerAction(QWebEnginePage::SelectAll); }
    void Refresh() override { m_page->triggerAction(QWebEnginePage::Reload); }
    bool IsLoading() const override { return m_loading; }
    QUrl Url() const override { return m_page->url(); }

private:
    // Puts the style in; then a list item whose every element the style
    // hides, with no text of its own, goes too, or its bullet would stay
    // alone (list items it hid before are looked at again).
    static QString StyleScript(const QString &css)
    {
        QString literal = css;
        literal.replace(u'\\', QLatin1String("\\\\")).replace(u'`', QLatin1String("\\`")).replace(u'$', QLatin1String("\\$"));
        return QStringLiteral("(function(){var id='%1';var s=document.getElementById(id);"
                              "if(!s){s=document.createElement('style');s.id=id;"
                              "(document.head||document.documentElement).appendChild(s);}"
                              "s.textContent=`%2`;"
                              "var m='data-korv-emptied';"
                              "document.querySelectorAll('li['+m+']').forEach(function(li){"
                              "li.style.removeProperty('display');li.removeAttribute(m);});"
                              "document.querySelectorAll('li').forEach(function(li){var any=false,shown=false;"
                              "li.childNodes.forEach(function(n){"
                              "if(n.nodeType===3){if(n.textContent.trim())shown=true;}"
                              "else if(n.nodeType===1){any=true;if(getComputedStyle(n).display!=='none')shown=true;}});"
                              "if(any&&!shown){li.style.setProperty('display','none','important');li.setAttribute(m,'');}});"
                              "})();")
            .arg(CssScriptName, literal);
    }

    QWebEngineView *m_view;
    TWebEnginePage *m_page;
    bool m_loading = false;
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace

IWebView *CreateWebEngineView(QWidget *parent)
{
    return new TWebEngineView(parent);
}

} // namespace korv

/*
 * Keeps the one factory that web views come from, which SetWebViewFactory swaps and CreateWebView
 * calls, and decides which addresses a view may load.
 */
#include "WebView.h"

namespace korv {
namespace {

WebViewFactory &Factory()
{
    // Built on first use, so a factory can be registered even from another file's static
    // initialiser, whatever the order.
    static WebViewFactory factory;
    return factory;
}

} // namespace

WebViewFactory SetWebViewFactory(WebViewFactory factory)
{
    WebViewFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

bool HasWebViewFactory()
{
    return bool(Factory());
}

IWebView *CreateWebView(QWidget *parent)
{
    return Factory() ? Factory()(parent) : nullptr;
}

bool IsLoadableWebAddress(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("file"))
        return url.isLocalFile() && url.host().isEmpty();
    return scheme == QLatin1String("about") && url.path() == QLatin1String("blank");
}

} // namespace korv

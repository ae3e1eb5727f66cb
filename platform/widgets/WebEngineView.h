#pragma once

class QWidget;

namespace korv {

class IWebView;

// A web view on QtWebEngine. Only the web engine's module has it;
// everything else makes views through CreateWebView (WebView.h).
IWebView *CreateWebEngineView(QWidget *parent);

} // namespace korv

// The entry point of the web engine's module (korv-webengine.so).

#include "WebEngineView.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT korv::IWebView *korvCreateWebEngineView(QWidget *parent)
{
    return korv::CreateWebEngineView(parent);
}

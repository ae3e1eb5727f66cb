/*
 * Puts off loading the web engine's library until the registered factory is first asked for a
 * view, then makes views through the function found in it. The state shared with the factory keeps
 * the outcome of that first attempt for later views.
 */
#include "WebEngineModule.h"

#include "WebView.h"

#include <QCoreApplication>
#include <QLibrary>

#include <memory>
#include <unistd.h>

namespace korv {
namespace {

using CreateViewFunction = IWebView *(*)(QWidget *parent);

struct TWebEngineModule {
    QString fileName;
    bool tried = false;
    CreateViewFunction create = nullptr;

    void Load()
    {
        // Set before the attempt, so a failed load is neither repeated nor logged again.
        tried = true;
        // Never unloaded: the engine keeps threads and a helper process
        // until the program ends.
        QLibrary library(fileName);
        if (!library.load()) {
            qWarning("korv: web pages cannot be shown: %s", qUtf8Printable(library.errorString()));
            return;
        }
        create = reinterpret_cast<CreateViewFunction>(library.resolve(WebEngineModuleEntry));
        if (!create)
            qWarning("korv: web pages cannot be shown: \"%s\" is not the web engine's module", qUtf8Printable(fileName));
    }
};

} // namespace

QString WebEngineModuleFileName()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/korv-webengine.so");
}

void PrepareWebEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A value already in the environment, even "0", is left alone.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void UseWebEngineModule(const QString &fileName)
{
    // The factory's copy of this pointer keeps the state alive after this function returns.
    auto module = std::make_shared<TWebEngineModule>();
    module->fileName = fileName;
    SetWebViewFactory([module](QWidget *parent) -> IWebView * {
        if (!module->tried)
            module->Load();
        return module->create ? module->create(parent) : nullptr;
    });
}

} // namespace korv

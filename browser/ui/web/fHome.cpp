#include "fHome.h"

#include "MachineSettings.h"
#include "fMain.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "qelMiscFuncs.h"
#include "uApplicationServices.h"
#include "uHomePage.h"
#include "uWebBrowserEx.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QVBoxLayout>

namespace korv {
namespace {

void ShowNotImplemented(QWidget *parent)
{
    ShowMessageBox(MessageKind::Information, QStringLiteral("Internal link not yet implemented."), parent);
}

bool RunAction(const QString &name)
{
    return THomePage::ActionRunner()(name);
}

} // namespace

THomePage::THomePage(QWidget *owner) : TBasePage(owner)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("HolderPanel"));
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(holder);
    m_webBrowser = new TWebBrowserEx(holder);
    m_webBrowser->setObjectName(QStringLiteral("WebBrowser"));
    m_webBrowser->SetShowContextMenu(false);
    m_webBrowser->SetShow3DBorder(false);
    m_webBrowser->BeforeNavigate = [this](const QUrl &url) { return WebBrowserBeforeNavigate2(url); };
    holderLayout->addWidget(m_webBrowser);
    HideLinksNotOffered();
    const QString address = Address();
    m_webBrowser->Navigate(address.startsWith(QLatin1String("http")) ? QUrl(address) : QUrl::fromLocalFile(address));
}

std::function<bool(const QString &action)> &THomePage::ActionRunner()
{
    static std::function<bool(const QString &action)> runner = [](const QString &name) {
        TMainForm *form = MainForm();
        QAction *action = form ? form->Action(name) : nullptr;
        if (!action || !action->isVisible() || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    };
    return runner;
}

std::function<bool(const QString &action)> &THomePage::ActionOffered()
{
    static std::function<bool(const QString &action)> offered = [](const QString &name) {
        TMainForm *form = MainForm();
        const QAction *action = form ? form->Action(name) : nullptr;
        return action && action->isVisible();
    };
    return offered;
}

// Help without its file and live chat without its program are not offered:
// the content's links to them would lead nowhere.
void THomePage::HideLinksNotOffered()
{
    QStringList hidden;
    for (const QString &action : ExecuteAllowList()) {
        if (!ActionOffered()(action))
            hidden << action;
    }
    m_webBrowser->SetCSS(HiddenCommandLinksCss(hidden));
}

QString THomePage::Address()
{
    IApplicationServices *data = ApplicationServices();
    const bool local = data && data->CommandLineFlags().testFlag(TCommandLineFlag::LocalHomepage);
    QString folder;
    if (data) {
        if (const kxLoginResult19 *login = data->GetSessionManager()->LoginResult())
            folder = login->HomepagePath;
    }
    return HomePageAddress(local, GetAppDir(), folder, GetContentHost());
}

void THomePage::PageActivated()
{
    TBasePage::PageActivated();
    // The chat program may have come or gone since.
    HideLinksNotOffered();
}

void THomePage::Print()
{
    TBasePage::Print();
    m_webBrowser->Print();
}

void THomePage::RefreshPage()
{
    TBasePage::RefreshPage();
    m_webBrowser->Refresh();
}

void THomePage::SelectAllText()
{
    TBasePage::SelectAllText();
    m_webBrowser->SelectAll();
}

bool THomePage::WebBrowserBeforeNavigate2(const QUrl &url)
{
    const TInternalLink link = ClassifyInternalLink(url.toString());
    if (link.Kind == TInternalLinkKind::None)
        return false;
    // The command runs once the engine is done asking: a dialog it opens
    // must not nest inside the engine's navigation.
    QMetaObject::invokeMethod(this, [this, link] { RunInternalLink(link); }, Qt::QueuedConnection);
    return true;
}

void THomePage::RunInternalLink(const TInternalLink &link)
{
    switch (link.Kind) {
    case TInternalLinkKind::None:
        break;
    case TInternalLinkKind::VehicleSelection:
        if (!RunAction(QStringLiteral("SelectVehicleAction")))
            ShowNotImplemented(this);
        break;
    case TInternalLinkKind::AutoUpdate:
        if (!RunAction(QStringLiteral("UpdatesAction")))
            ShowNotImplemented(this);
        break;
    case TInternalLinkKind::Execute:
        if (!RunAction(link.Action))
            ShowNotImplemented(this);
        break;
    case TInternalLinkKind::NotImplemented:
        ShowNotImplemented(this);
        break;
    }
}

} // namespace korv

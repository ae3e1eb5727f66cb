#pragma once

#include "fBase.h"

#include <QUrl>

#include <functional>

namespace korv {

class TWebBrowserEx;
struct TInternalLink;

// The first page of the main window: the user's client home page from the
// content server (or the local one with "/LocalHomepage"). Its special
// links run commands of the program (uHomePage.h).
class THomePage : public TBasePage {
    Q_OBJECT

public:
    Q_INVOKABLE explicit THomePage(QWidget *owner);

    TWebBrowserEx *WebBrowser() const { return m_webBrowser; }

    void PageActivated() override;
    void Print() override;
    bool CanPrint() override { return true; }
    void RefreshPage() override;
    bool CanRefresh() override { return true; }
    void SelectAllText() override;
    bool CanSelectAll() override { return true; }

    // The home page's address by the command line and the login result.
    static QString Address();

    // Runs a main window action by name; false when the window has no such
    // action or it is hidden or disabled. Tests set their own.
    static std::function<bool(const QString &action)> &ActionRunner();
    // Whether the main window offers the action (it has it and shows it);
    // the page hides its links to commands that are not offered. Tests set
    // their own.
    static std::function<bool(const QString &action)> &ActionOffered();

    // The internal-link rules for one navigation; true cancels it, and the
    // link's command runs right after.
    bool WebBrowserBeforeNavigate2(const QUrl &url);

private:
    void RunInternalLink(const TInternalLink &link);
    void HideLinksNotOffered();

    TWebBrowserEx *m_webBrowser = nullptr;
};

} // namespace korv
